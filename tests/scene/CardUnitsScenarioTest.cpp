// The units that shoot, in the real game scene: placed cards carry them, their reach takes in
// the near battlefield but never the waiting formation, and archers fight with real arrows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GameSceneHarness.h"
#include "army/BulletManagerSoldier.h"
#include "army/EmplacementSet.h"
#include "army/Forces/AntitankController.h"
#include "army/Forces/FlameDamager.h"
#include "army/Forces/FlameThrower.h"
#include "army/Forces/FlameguyController.h"
#include "army/Forces/MachineGunController.h"
#include "army/Forces/RiflemanController.h"
#include "army/Forces/RocketLauncher.h"
#include "army/Forces/RocketmanController.h"
#include "army/SoldierController.h"
#include "effects/ProjectileNeeds.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/HummerControllerEnemy.h"
#include "platform/anim/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "scene/CardFactory.h"
#include "scene/SoldierTemplates.h"

namespace {

class CardUnitsScenario : public GameSceneHarness {
 protected:
  // The match of `level` under way, its formation standing.
  void StartMatch(int level) {
    StartAt(level);
    gm().PlayBtn();
    Seconds(4);
    ASSERT_FALSE(gm().currentEnemies.empty());
  }
  // A placed card of `design` standing on board cell `cell`, as the board leaves it.
  CardController& Place(int design, int cell) {
    GameObject& card = scene().Instantiate(CardFactory::PlacedCard(data(), design, {&gm(), &cm()}));
    card.transform().SetPosition(Cell(cell).transform().position());
    Frame();
    return *card.GetComponent<CardController>();
  }
  static int DesignOfType(const GameData& d, int type) {
    for (size_t i = 0; i < d.designs.size(); ++i)
      if (d.designs[i].cardType == type) return static_cast<int>(i);
    return -1;
  }
  // The i-th foot soldier of the match (cars stand in the same list).
  HealthControllerEnemy& EnemyHealth(int i) {
    for (const Ref<GameObject>& e : gm().currentEnemies)
      if (!e->GetComponent<HummerControllerEnemy>() && i-- == 0)
        return *e->GetComponent<HealthControllerEnemy>();
    ADD_FAILURE() << "no such foot soldier";
    return *gm().currentEnemies[0]->GetComponent<HealthControllerEnemy>();
  }
  void ExpectBurnsOnlyInsideTheFlame(const ParticleSystem& jet, HealthControllerEnemy& aimed,
                                     HealthControllerEnemy& inside, HealthControllerEnemy& beyond,
                                     float pulses);
  HummerControllerEnemy* Car() {
    for (const Ref<GameObject>& e : gm().currentEnemies)
      if (auto* car = e->GetComponent<HummerControllerEnemy>()) return car;
    return nullptr;
  }
};

TEST_F(CardUnitsScenario, EveryUnitTypeFiresAtAnEnemyInTheNearFieldButNotAtTheWaitingFormation) {
  StartMatch(8);
  const int types[] = {1, 2, 3, 5, 6};
  std::vector<CardController*> cards;
  int cell = 1;
  for (int type : types) {
    const int design = DesignOfType(data(), type);
    ASSERT_GE(design, 0) << "type " << type;
    // One cell apart on the back row: the card farthest from the battlefield.
    cards.push_back(&Place(design, cell));
    cell += 1;
  }
  // The player sets up for a while: the formation waits unhurt (the design's machine gun too).
  Seconds(10);
  for (const Ref<GameObject>& e : gm().currentEnemies) {
    const auto* h = e->GetComponent<HealthControllerEnemy>();
    EXPECT_FLOAT_EQ(h->currentHealth, h->maxHealth) << e->name();
  }
  // An enemy comes to where a short throw lands the soldiers.
  HealthControllerEnemy& target = EnemyHealth(0);
  target.maxHealth = target.currentHealth = 1e7f;
  target.transform().SetPosition({2, 1, 48});
  Seconds(8);
  EXPECT_LT(target.currentHealth, target.maxHealth);
  auto unit = [&](int k, auto* sample) {
    return cards[k]->GetComponentInChildren<std::remove_pointer_t<decltype(sample)>>(true);
  };
  auto* rifleman = unit(0, static_cast<RiflemanController*>(nullptr));
  auto* rocketman = unit(1, static_cast<RocketmanController*>(nullptr));
  auto* launcher = unit(2, static_cast<RocketLauncher*>(nullptr));
  auto* antitank = unit(3, static_cast<AntitankController*>(nullptr));
  auto* flame = unit(4, static_cast<FlameguyController*>(nullptr));
  ASSERT_TRUE(rifleman && rocketman && launcher && antitank && flame);
  // A pool's first round carries damage once it has been fired; a rocket once it has flown.
  auto fired = [](BulletManagerSoldier* pool) {
    return pool && !pool->bullets.empty() &&
           pool->bullets[0]->GetComponent<ProjectileNeeds>()->damage > 0;
  };
  EXPECT_TRUE(fired(rifleman->bulletManager.get()));
  EXPECT_TRUE(fired(rocketman->bulletManager.get()));
  EXPECT_TRUE(fired(antitank->bulletManager.get()));
  EXPECT_GT(launcher->realRockets[0]->GetComponent<ProjectileNeeds>()->damage, 0);
  EXPECT_TRUE(flame->flameIsOn);
  // Each aims at the one enemy its sensor lists.
  EXPECT_EQ(rifleman->shootingTarget.get(), &target.transform());
  EXPECT_EQ(flame->shootingTarget.get(), &target.transform());
}

TEST_F(CardUnitsScenario, AMergedCardsUnitsLookTheNextLevelAndHitHarder) {
  StartMatch(8);
  CardController& card = Place(DesignOfType(data(), 1), 13);
  auto pedestals = std::vector<MeshRenderer*>{};
  for (auto* r : card.GetComponentsInChildren<MeshRenderer>(true))
    if (r->gameObject().name() == "Pedestal") pedestals.push_back(r);
  ASSERT_EQ(pedestals.size(), 2u);  // two riflemen
  card.MergeThisCard();
  for (auto* p : pedestals) EXPECT_EQ(p->material, card.mergeMats[0]);
  HealthControllerEnemy& target = EnemyHealth(0);
  target.maxHealth = target.currentHealth = 1e7f;
  target.transform().SetPosition({0, 1, 45});
  auto* rifleman = card.GetComponentInChildren<RiflemanController>(true);
  for (int i = 0; i < 600 && rifleman->bulletManager->bulletIndex == 0; ++i) Frame();
  ASSERT_GT(rifleman->bulletManager->bulletIndex, 0);
  const float typeDamage = gm().cardDamages[0];
  EXPECT_FLOAT_EQ(rifleman->bulletManager->bullets[0]->GetComponent<ProjectileNeeds>()->damage,
                  typeDamage * 2);
}

// A rifleman takes its aim pose before the first round: even an enemy straight ahead, already
// in its sights, is fired at only once the first-shot delay has run from the engagement.
TEST_F(CardUnitsScenario, ARiflemansFirstRoundLeavesOnlyAfterTheFirstShotDelay) {
  StartMatch(8);
  CardController& card = Place(DesignOfType(data(), 1), 13);
  auto* rifleman = card.GetComponentInChildren<RiflemanController>(true);
  ASSERT_TRUE(rifleman);
  Seconds(1);
  ASSERT_FALSE(rifleman->engaged);
  ASSERT_EQ(rifleman->bulletManager->bulletIndex, 0);
  HealthControllerEnemy& target = EnemyHealth(0);
  target.maxHealth = target.currentHealth = 1e7f;
  const Vector3 at = rifleman->transform().position();
  target.transform().SetPosition({at.x, 1, 45});
  int frame = 0;
  int engagedAt = -1;
  for (; frame < 120 && rifleman->bulletManager->bulletIndex == 0; ++frame) {
    Frame();
    if (engagedAt < 0 && rifleman->engaged) engagedAt = frame;
  }
  ASSERT_GE(engagedAt, 0) << "the enemy never came into reach";
  ASSERT_GT(rifleman->bulletManager->bulletIndex, 0) << "no round within two seconds";
  const float waited = static_cast<float>(frame - engagedAt) * kFrame;
  EXPECT_GE(waited, RiflemanController::kFirstShotDelay);
  // Facing it all along, it fires the moment the delay is over.
  EXPECT_LT(waited, RiflemanController::kFirstShotDelay + 0.1f);
}

// What a flame burns lies inside the flame the player sees. `jet` burns at `aimed`, close in
// front of it; the flame is measured from its particles in play (the length it shows in every
// frame, and the farthest any of it ever shows), then an enemy stands on the flame's line just
// inside it and another just beyond it. Only the flame may hurt them.
void CardUnitsScenario::ExpectBurnsOnlyInsideTheFlame(const ParticleSystem& jet,
                                                      HealthControllerEnemy& aimed,
                                                      HealthControllerEnemy& inside,
                                                      HealthControllerEnemy& beyond, float pulses) {
  const Vector3 tip = jet.transform().position();
  const Vector3 dir = jet.transform().forward();  // the nozzle's line, settled on `aimed`
  float shown = 1e9f;  // the shortest of the frames' farthest visible flame
  float farthest = 0;  // the farthest visible edge of any frame
  for (int i = 0; i < 120; ++i) {
    Frame();
    float frameFar = 0;
    for (const ParticleSystem::Particle& p : jet.particles()) {
      if (jet.ColorAt(p).a < FlameDamager::kVisibleAlpha) continue;
      const float along = Vector3::Dot(jet.WorldPosition(p) - tip, dir);
      frameFar = std::max(frameFar, along);
      farthest = std::max(farthest, along + jet.SizeAt(p) * 0.5f);
    }
    shown = std::min(shown, frameFar);
  }
  ASSERT_GT(shown, Vector3::Distance(tip, aimed.transform().position()))
      << "the flame reaches the enemy it aims at";
  const float margin = 2.0f;  // past an enemy's body
  inside.transform().SetPosition(tip + dir * (shown - margin) - Vector3::up());
  beyond.transform().SetPosition(tip + dir * (farthest + margin) - Vector3::up());
  const float before = aimed.currentHealth;
  Seconds(pulses);
  EXPECT_LT(aimed.currentHealth, before);
  EXPECT_LT(inside.currentHealth, inside.maxHealth);
  EXPECT_FLOAT_EQ(beyond.currentHealth, beyond.maxHealth);
}

TEST_F(CardUnitsScenario, AFlameUnitBurnsAnEnemyInsideItsVisibleFlameAndNoneJustBeyondIt) {
  StartMatch(4);  // no emplacements: nothing else hurts the enemies
  ASSERT_TRUE(data().levels[3].emplacements.empty());
  CardController& card = Place(DesignOfType(data(), 6), 13);
  auto* unit = card.GetComponentInChildren<FlameguyController>(true);
  ASSERT_TRUE(unit && unit->flameParticle);
  const ParticleSystem& jet = *unit->flameParticle;
  HealthControllerEnemy& aimed = EnemyHealth(0);
  for (int i = 0; i < 3; ++i) EnemyHealth(i).maxHealth = EnemyHealth(i).currentHealth = 1e7f;
  const Vector3 tip = jet.transform().position();
  aimed.transform().SetPosition({tip.x, 1, tip.z + 12});
  Seconds(2);
  ASSERT_TRUE(unit->flameIsOn);
  ExpectBurnsOnlyInsideTheFlame(jet, aimed, EnemyHealth(1), EnemyHealth(2), 3 * unit->shootTime);
  // The first enemy in stays its target: the others only stood in the flame's way.
  EXPECT_EQ(unit->shootingTarget.get(), &aimed.transform());
}

TEST_F(CardUnitsScenario, AFlameEmplacementBurnsAnEnemyInsideItsVisibleFlameAndNoneJustBeyondIt) {
  StartMatch(17);
  auto* thrower = scene().FindObjectOfType<FlameThrower>(false);
  ASSERT_TRUE(thrower && thrower->flameParticle) << "design 17 sets a flame thrower";
  // The machine guns beside it stand down: only the flame may hurt.
  for (auto* gun : scene().FindObjectsOfType<MachineGunController>(false))
    gun->gameObject().SetActive(false);
  const ParticleSystem& jet = *thrower->flameParticle;
  HealthControllerEnemy& aimed = EnemyHealth(0);
  for (int i = 0; i < 3; ++i) EnemyHealth(i).maxHealth = EnemyHealth(i).currentHealth = 1e7f;
  const Vector3 tip = jet.transform().position();
  aimed.transform().SetPosition({tip.x, 0, tip.z - 4});
  Seconds(1);
  ASSERT_TRUE(thrower->flameisOn);
  ExpectBurnsOnlyInsideTheFlame(jet, aimed, EnemyHealth(1), EnemyHealth(2), 1);
}

TEST_F(CardUnitsScenario, OnlyTheDesignsOwnEmplacementsStandAndTheyFireAtTheNearField) {
  StartMatch(8);
  const auto& placed = data().levels[7].emplacements;
  ASSERT_FALSE(placed.empty());
  std::vector<MachineGunController*> guns;
  for (auto* g : scene().FindObjectsOfType<MachineGunController>(false)) guns.push_back(g);
  EXPECT_EQ(guns.size(),
            static_cast<size_t>(std::count_if(placed.begin(), placed.end(), [](const auto& e) {
              return e.kind == "machineGun";
            })));
  ASSERT_FALSE(guns.empty());
  HealthControllerEnemy& target = EnemyHealth(0);
  target.maxHealth = target.currentHealth = 1e7f;
  target.transform().SetPosition(guns[0]->transform().position() + Vector3(3, 1, 6));
  Seconds(2);
  EXPECT_GT(guns[0]->bulletManager->bulletIndex, 5);
  EXPECT_LT(target.currentHealth, target.maxHealth);
}

// Cars are enemies like any other: a car that drives into the near field is fired at by the
// card units and by the design's emplacements, and loses health to them.
TEST_F(CardUnitsScenario, ACarInTheNearFieldIsShotByTheCardUnitsAndTheEmplacements) {
  StartMatch(8);
  HummerControllerEnemy* car = Car();
  ASSERT_TRUE(car) << "design 8 fields a car";
  auto& health = *car->GetComponent<HealthControllerEnemy>();
  // Waiting beyond every reach while the player sets up: nothing hurts it.
  Seconds(6);
  EXPECT_FLOAT_EQ(health.currentHealth, health.maxHealth);
  Place(DesignOfType(data(), 1), 13);  // two riflemen
  health.maxHealth = health.currentHealth = 1e7f;
  car->transform().SetPosition({-8, 1, 52});  // inside the design's machine gun's reach too
  Seconds(6);
  EXPECT_LT(health.currentHealth, health.maxHealth);
  auto* gun = scene().FindObjectOfType<MachineGunController>(false);
  ASSERT_TRUE(gun);
  EXPECT_GT(gun->bulletManager->bulletIndex, 0);
}

TEST_F(CardUnitsScenario, AnArcherKillsAnEnemyWithArrowsAlone) {
  StartMatch(2);
  HealthControllerEnemy& target = EnemyHealth(0);
  const Vector3 at = target.transform().position();
  GameObject& g =
      scene().Instantiate(gm().allFreeSoldiers[0], at + Vector3(0, 0, -8), Quaternion::identity());
  SoldierController& archer = *g.GetComponent<SoldierController>();
  archer.armyType = 9;
  archer.armyLevel = 12;  // a few arrows are enough
  archer.attackDis *= 4;
  archer.weapons[8]->SetActive(true);
  archer.thisAnimator->SetController(SoldierTemplates::AnimationSet(9));
  archer.Land();
  archer.SetAttackTarget(&target.transform());
  const float health = target.currentHealth;
  Seconds(1.5f);
  EXPECT_LT(target.currentHealth, health);  // hurt from a distance
  for (int i = 0; i < 60 * 20 && !target.isDead; ++i) Frame();
  EXPECT_TRUE(target.isDead);
  // It stood its ground: eight units away all along.
  EXPECT_GT(Vector3::Distance(archer.transform().position(), at), 6.0f);
}

}  // namespace
