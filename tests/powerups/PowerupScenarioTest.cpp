// The power-ups as a player meets them in the running game: the buttons that slide in once a
// wave has landed, the coins they take, and what the gun, the stone, the mines and the barrage
// do on the battlefield, all through presses on the screen.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../scene/GameSceneHarness.h"
#include "army/BulletControllerMG.h"
#include "army/Forces/MachineGunController.h"
#include "army/SoldierController.h"
#include "effects/ProjectileNeeds.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemySensor.h"
#include "enemies/FormationManager.h"
#include "enemies/HealthControllerEnemy.h"
#include "launch/CatapultController.h"
#include "platform/physics/Physics.h"
#include "platform/render/CameraShake.h"
#include "powerups/AirArrow.h"
#include "powerups/AirStone.h"
#include "powerups/MinePlaceFinder.h"
#include "powerups/MinePowerup.h"
#include "powerups/PlayerRocket.h"
#include "scene/Layers.h"

namespace {

class PowerupScenario : public GameSceneHarness {
 protected:
  static constexpr int kShieldPair = 0;
  static constexpr int kSpearLine = 8;

  // Level `level` with card type `type`'s upgrade level raised to `upgrade` in the store, up to
  // the moment its first wave has landed and the power-up panel has slid in.
  void LandAWave(int level, int type = 0, int upgrade = 1, Vector2 aim = {-200, -40}) {
    for (int i = 0; i < 9; ++i) store->SetInt("upgradeLevels" + std::to_string(i), 1);
    if (type > 0) store->SetInt("upgradeLevels" + std::to_string(type - 1), upgrade);
    StartAt(level);
    Tap(Find("PlayButton"));
    Seconds(0.8f);
    cm().possibleCards = {cm().totalCard1[kShieldPair], cm().totalCard1[kSpearLine]};
    gm().ChangeCoin(200);
    Tap(Find("RerollButton"));
    ASSERT_NE(HandCardOf(kShieldPair), nullptr);
    DropHandCard(*HandCardOf(kShieldPair), 13);
    ASSERT_EQ(gm().currentCards.size(), 1u);
    Tap(Find("BattleButton"));
    ASSERT_TRUE(Until([&] { return !gm().catapultController->threw; }, 15));
    const Vector2 from{360, 640};
    script.Press(from);
    for (int i = 1; i <= 10; ++i) script.MoveTo(from + aim * (i / 10.0f));
    script.Wait(40).Release();
    RunScript();
    ASSERT_TRUE(Until([&] { return gm().oneLanded; }, 8));
    // The panel's slide, and the camera settling over the landing.
    Seconds(3);
  }

  bool Until(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  void SetCoins(int coins) { gm().ChangeCoin(coins - gm().coinCount); }
  Camera& camera() { return *cm().mainCamera; }
  // The ground point under a screen point.
  Vector3 GroundAt(Vector2 screen) {
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(camera().ScreenPointToRay(screen), 400,
                                 Layers::Bit(Layers::kGround), hit));
    return {hit.point.x, 0, hit.point.z};
  }
  // A sturdy enemy standing still on the ground at `at`.
  HealthControllerEnemy& Target(Vector3 at) {
    GameObject& e =
        scene().Instantiate(gm().allEnemies[0], at + Vector3(0, 1, 0), Quaternion::identity());
    auto* health = e.GetComponent<HealthControllerEnemy>();
    health->maxHealth = 1e6f;  // before its first frame sets its health
    return *health;
  }
  static float Lost(const HealthControllerEnemy& e) { return e.maxHealth - e.currentHealth; }
  GameObject& PanelButton(const char* name) { return Find(name); }
  // The upgraded damage of a card type, as the designer data and the upgrade steps give it.
  float Upgraded(int type, int level) {
    const GameData::UnitType& u = data().unitTypes[type - 1];
    return u.damage + u.upgradeAmount * static_cast<float>(level - 1);
  }
};

TEST_F(PowerupScenario, TheGunSpendsItsPriceFiresWhileHeldHurtsWithTheUpgradedDamageAndRunsOut) {
  LandAWave(2, /*type*/ 3, /*upgrade*/ 3);
  const float damage = Upgraded(3, 3);
  ASSERT_GT(damage, data().unitTypes[2].damage);
  GameObject& button = Find("AirArrowButton");
  ASSERT_TRUE(button.activeInHierarchy());
  SetCoins(30);
  Tap(button);
  EXPECT_EQ(gm().coinCount, 0);
  EXPECT_TRUE(gm().playerGun->activeSelf());
  EXPECT_TRUE(gm().gunCrosshair->activeSelf());
  EXPECT_TRUE(gm().bulletHolder->activeSelf());
  EXPECT_FALSE(button.activeSelf());
  AirArrow& gun = *gm().playerGun->GetComponent<AirArrow>();
  EXPECT_EQ(gun.remainTimeText->text(), "9s");

  // The pool fills one shot a frame; then a finger held on an enemy.
  Seconds(1.2f);
  const Vector2 at{360, 700};
  HealthControllerEnemy& enemy = Target(GroundAt(at));
  Frame();
  const Vector2 onEnemy = ScreenOf(enemy.transform().position() + Vector3(0, 0.3f, 0));
  const int before = gun.bulletIndex;
  CameraShake& shake = *camera().GetComponent<CameraShake>();
  script.Press(onEnemy);
  script.Wait(1);
  RunScript();
  EXPECT_EQ(gun.bulletIndex, before + 1) << "the first shot leaves at once";
  EXPECT_GT(shake.trauma(), 0.1f);
  EXPECT_EQ(gun.crosshairRect->transform().position().x, onEnemy.x);
  // One second held in all, the finger kept on the enemy while the camera follows the fight.
  for (int i = 0; i < 57; ++i) {
    script.MoveTo(ScreenOf(enemy.transform().position() + Vector3(0, 0.3f, 0)));
    while (!script.Done()) Frame();
  }
  Frames(2);
  script.Release().Wait(30);
  RunScript();
  const int shots = gun.bulletIndex - before;
  const int expected = 1 + static_cast<int>(1.0f / gun.shootTime);
  EXPECT_GE(shots, expected - 1);
  EXPECT_LE(shots, expected + 1);
  // Every shot that arrived dealt the upgraded damage, and nothing else hurt it.
  ASSERT_GT(Lost(enemy), 0);
  EXPECT_NEAR(std::remainder(Lost(enemy), damage), 0, 1e-2f);
  EXPECT_GE(std::lround(Lost(enemy) / damage), shots - 1);
  // Released: no more shots.
  const int afterRelease = gun.bulletIndex;
  Seconds(0.5f);
  EXPECT_EQ(gun.bulletIndex, afterRelease);

  // The seconds run down; at the end the gun is gone and its button is back.
  EXPECT_TRUE(gm().playerGun->activeSelf());
  EXPECT_EQ(gun.remainTimeText->text(), std::to_string(static_cast<int>(gun.remainTime)) + "s");
  ASSERT_TRUE(Until([&] { return !gm().playerGun->activeSelf(); }, 9));
  EXPECT_LT(gun.remainTime, 0.1f);
  EXPECT_GT(gun.remainTime, 0.0f);
  EXPECT_FALSE(gm().gunCrosshair->activeSelf());
  EXPECT_TRUE(button.activeSelf());
}

TEST_F(PowerupScenario, WithTooFewCoinsTheButtonsTakeNothingAndWarn) {
  LandAWave(4);
  struct Case {
    const char* button;
    int coins;
  } cases[] = {{"AirArrowButton", 29}, {"AirStoneButton", 39}, {"MineButton", 19}};
  for (const Case& c : cases) {
    gm().warnings[0]->SetActive(false);
    SetCoins(c.coins);
    Tap(Find(c.button));
    EXPECT_EQ(gm().coinCount, c.coins) << c.button;
    EXPECT_TRUE(gm().warnings[0]->activeSelf()) << c.button;
    EXPECT_TRUE(Find(c.button).activeSelf()) << c.button;
  }
  EXPECT_FALSE(gm().playerGun->activeSelf());
  EXPECT_FALSE(gm().airStone->activeSelf());
  EXPECT_EQ(scene().FindObjectOfType<MinePowerup>(true)->shownMarkers(), 0);
}

TEST_F(PowerupScenario, TheGunsBarrelPointsAtTheCrosshairWhereverTheFingerGoes) {
  LandAWave(2);
  SetCoins(30);
  Tap(Find("AirArrowButton"));
  ASSERT_TRUE(gm().playerGun->activeSelf());
  // The barrel is a cylinder along its own y.
  Transform* barrel = gm().playerGun->transform().Find("GunModel/Barrel");
  ASSERT_NE(barrel, nullptr);
  for (Vector2 finger : {Vector2{150, 800}, Vector2{600, 760}, Vector2{360, 520}}) {
    script.MoveTo(finger).Wait(3);
    RunScript();
    // Along the barrel, as far as the aimed point: on screen, the crosshair.
    const Vector3 aim = AirArrow::AimPoint(
        camera(), finger,
        Layers::Bit(Layers::kGround) | Layers::Bit(Layers::kEnemy) | Layers::Bit(Layers::kProp));
    const Vector3 from = barrel->position();
    const Vector3 along = from + barrel->up() * (aim - from).magnitude();
    const Vector2 seen = ScreenOf(along);
    EXPECT_NEAR(seen.x, finger.x, 12) << finger.x << ", " << finger.y;
    EXPECT_NEAR(seen.y, finger.y, 12) << finger.x << ", " << finger.y;
    // The barrel itself shows on the screen, below the crosshair.
    const Vector2 tip = ScreenOf(from);
    EXPECT_GT(tip.x, 0);
    EXPECT_LT(tip.x, 720);
    EXPECT_GT(tip.y, 0);
    EXPECT_LT(tip.y, finger.y);
  }
}

TEST_F(PowerupScenario, TheWaveEndSwitchesTheGunOffWithoutRefund) {
  LandAWave(2);
  SetCoins(45);
  Tap(Find("AirArrowButton"));
  ASSERT_TRUE(gm().playerGun->activeSelf());
  gm().WaveIsDone();
  EXPECT_FALSE(gm().playerGun->activeSelf());
  EXPECT_FALSE(gm().gunCrosshair->activeSelf());
  EXPECT_EQ(gm().coinCount, 15);
  EXPECT_TRUE(Find("AirArrowButton").activeSelf());
}

TEST_F(PowerupScenario, TheStoneFollowsTheDragFliesItsCurveAndHitsOnceWhereItWasAimed) {
  LandAWave(4, /*type*/ 6, /*upgrade*/ 2);
  const float damage = Upgraded(6, 2);
  GameObject& button = Find("AirStoneButton");
  SetCoins(40);
  Tap(button);
  EXPECT_EQ(gm().coinCount, 0);
  ASSERT_TRUE(gm().airStone->activeSelf());
  ASSERT_TRUE(gm().airStoneRange->activeSelf());
  EXPECT_FALSE(button.activeSelf());

  const Vector3 aim = GroundAt({360, 720});
  HealthControllerEnemy& near1 = Target(aim + Vector3(1, 0, 0));
  HealthControllerEnemy& near2 = Target(aim + Vector3(-1.5f, 0, 1));
  const float radius = data().powerups.stone.impactRadius;
  HealthControllerEnemy& far = Target(aim + Vector3(radius + 6, 0, 0));
  Frame();
  // Drag from elsewhere onto the aim point: the marker follows the finger over the ground.
  script.Press({200, 500});
  for (int i = 1; i <= 10; ++i) script.MoveTo(Vector2::Lerp({200, 500}, ScreenOf(aim), i / 10.0f));
  script.Wait(5);
  RunScript();
  const Vector3 marker = gm().airStoneRange->transform().position();
  EXPECT_NEAR(marker.x, aim.x, 0.3f);
  EXPECT_NEAR(marker.z, aim.z, 0.3f);
  EXPECT_FALSE(
      gm().airStone->GetComponentInChildren<AirStone>(true)->gameObject().activeInHierarchy());

  script.Release();
  RunScript();
  AirStone& stone = *scene().FindObjectOfType<AirStone>(true);
  ASSERT_TRUE(stone.gameObject().activeSelf()) << "the release throws the stone";
  EXPECT_FALSE(gm().airStone->activeSelf());
  EXPECT_FALSE(gm().airStoneRange->activeSelf());
  EXPECT_TRUE(button.activeSelf());
  EXPECT_EQ(stone.projectileNeeds->damage, damage);
  // There is one stone: while it falls, its button sells nothing.
  SetCoins(40);
  Tap(button);
  EXPECT_EQ(gm().coinCount, 40);
  EXPECT_FALSE(gm().airStoneRange->activeSelf());
  // In flight it rides above the straight line from where it was thrown.
  const Vector3 from = stone.startPos;
  Seconds(0.5f / stone.speed);
  ASSERT_TRUE(stone.gameObject().activeSelf());
  const Vector3 p = stone.transform().position();
  const float along = stone.t;
  const Vector3 chord = Vector3::Lerp(from, marker, along);
  EXPECT_GT(p.y, chord.y + 1);

  ASSERT_TRUE(Until([&] { return !stone.gameObject().activeSelf(); }, 2.0f / stone.speed));
  EXPECT_LT(Vector3::Distance(stone.transform().position(), marker), 3.5f);
  Seconds(1.5f);
  EXPECT_FLOAT_EQ(Lost(near1), damage);
  EXPECT_FLOAT_EQ(Lost(near2), damage);
  EXPECT_EQ(Lost(far), 0);
  EXPECT_EQ(stone.transform().parent(), &gm().airStone->transform());
}

TEST_F(PowerupScenario, AWaveEndEndsAnAimedStrikeWithoutAThrowOrARefund) {
  LandAWave(4);
  SetCoins(50);
  Tap(Find("AirStoneButton"));
  ASSERT_TRUE(gm().airStoneRange->activeSelf());
  gm().WaveIsDone();
  EXPECT_FALSE(gm().airStoneRange->activeSelf());
  EXPECT_FALSE(gm().airStone->activeSelf());
  EXPECT_FALSE(scene().FindObjectOfType<AirStone>(true)->gameObject().activeSelf());
  EXPECT_EQ(gm().coinCount, 10);
}

TEST_F(PowerupScenario, TheGunAndTheStoneNeverRunTogetherWhicheverComesFirst) {
  LandAWave(4);
  struct Case {
    const char* first;
    const char* second;
  } cases[] = {{"AirArrowButton", "AirStoneButton"}, {"AirStoneButton", "AirArrowButton"}};
  for (const Case& c : cases) {
    gm().WaveIsDone();  // both off
    SetCoins(100);
    Tap(Find(c.first));
    const int left = gm().coinCount;
    ASSERT_LT(left, 100) << c.first;
    // The second press happens on its button; the strike may take the release as its throw.
    Tap(Find(c.second));
    EXPECT_EQ(gm().coinCount, left) << c.second;
    EXPECT_FALSE(gm().playerGun->activeSelf() && gm().airStone->activeSelf());
    EXPECT_TRUE(Find(c.second).activeSelf()) << c.second << " stays offered";
  }
}

TEST_F(PowerupScenario, AMineIsLaidOnATappedMarkerAndTheFirstEnemyToTouchItSetsItOff) {
  LandAWave(3, /*type*/ 8, /*upgrade*/ 2, {120, 60});
  const float damage = Upgraded(8, 2);
  MinePowerup& mines = *scene().FindObjectOfType<MinePowerup>(true);
  const std::vector<Vector3>& places = data().levels[2].minePlaces;
  ASSERT_GE(places.size(), 2u);
  SetCoins(40);
  Tap(Find("MineButton"));
  Tap(Find("MineButton"));
  EXPECT_EQ(gm().coinCount, 0);
  ASSERT_EQ(mines.shownMarkers(), static_cast<int>(places.size()));
  for (size_t i = 0; i < places.size(); ++i)
    EXPECT_LT(
        Vector3::Distance(mines.mineParticles[i]->position(), places[i] + Vector3(0, 0.5f, 0)),
        1e-4f);

  // A tap beside the markers lays nothing.
  Tap({650, 1100});
  EXPECT_EQ(mines.shownMarkers(), static_cast<int>(places.size()));
  // The wave came down right of the middle: the rightmost marker is in view.
  const size_t pick = places.size() - 1;
  const Vector3 marker = mines.mineParticles[pick]->position();
  const Vector2 onMarker = ScreenOf(marker);
  ASSERT_TRUE(onMarker.x > 0 && onMarker.x < 720 && onMarker.y > 0 && onMarker.y < 1280);
  Tap(onMarker);
  EXPECT_EQ(mines.shownMarkers(), 0);
  std::vector<GameObject*> laid;
  for (Transform* t : scene().FindObjectsOfType<Transform>(true))
    if (!t->parent() && t->gameObject().name() == "Mine") laid.push_back(&t->gameObject());
  ASSERT_EQ(laid.size(), 1u);
  GameObject& mine = *laid[0];
  EXPECT_LT(Vector3::Distance(mine.transform().position(), places[pick] + Vector3(0, 0.5f, 0)),
            1e-4f);

  // Two enemies stand by it, one far; one walks onto it.
  const Vector3 ground = places[pick];
  HealthControllerEnemy& bystander = Target(ground + Vector3(3, 0, 0));
  HealthControllerEnemy& far =
      Target(ground + Vector3(data().powerups.mines.blastRadius + 6, 0, 0));
  HealthControllerEnemy& walker = Target(ground + Vector3(-8, 0, 0));
  Frame();
  walker.transform().SetPosition(ground + Vector3(0, 1, 0));
  Seconds(0.5f);
  EXPECT_FALSE(mine.activeSelf()) << "used up";
  EXPECT_FLOAT_EQ(Lost(walker), damage);
  EXPECT_FLOAT_EQ(Lost(bystander), damage);
  EXPECT_EQ(Lost(far), 0);
  // Walking off and on again sets off nothing more.
  walker.transform().SetPosition(ground + Vector3(-8, 1, 0));
  Seconds(0.3f);
  walker.transform().SetPosition(ground + Vector3(0, 1, 0));
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Lost(walker), damage);
}

TEST_F(PowerupScenario, TheBarrageFiresAlongItsFacingForTenSecondsShakingTheCamera) {
  LandAWave(6);
  GameObject& button = Find("BarrageButton");
  ASSERT_TRUE(button.activeInHierarchy());
  const int coins = gm().coinCount;
  Tap(button);
  PlayerRocket& battery = *scene().FindObjectOfType<PlayerRocket>(true);
  ASSERT_TRUE(battery.gameObject().activeSelf());
  EXPECT_TRUE(battery.isShooting);
  EXPECT_EQ(gm().coinCount, coins);
  EXPECT_FALSE(button.activeSelf()) << "one barrage a level";
  // The rockets are made one a frame; the launches come every shootTime from then on.
  Seconds(1.0f);
  const int before = battery.bulletIndex;
  CameraShake& shake = *camera().GetComponent<CameraShake>();
  Seconds(battery.shootTime * 4 + 0.05f);
  const int launched = battery.bulletIndex - before;
  EXPECT_GE(launched, 4);
  EXPECT_LE(launched, 5);
  // Every launch knocks the camera.
  shake.SetTrauma(0);
  const int next = battery.bulletIndex;
  ASSERT_TRUE(Until([&] { return battery.bulletIndex != next; }, battery.shootTime + 0.1f));
  EXPECT_GT(shake.trauma(), 0.15f);
  // A flying rocket heads where the battery faced when it left.
  GameObject& rocket = *battery.bullets[battery.bulletIndex - 1];
  EXPECT_TRUE(rocket.activeSelf());
  EXPECT_GT(Vector3::Dot(rocket.transform().forward(), battery.transform().forward()), 0.95f);
  ASSERT_TRUE(Until([&] { return !battery.gameObject().activeSelf(); }, 10));
  EXPECT_FALSE(button.activeSelf());
}

TEST_F(PowerupScenario, EachPowerupButtonShowsFromItsOwnLevelAndAWaveEndKeepsLockedOnesHidden) {
  struct Case {
    int level;
    bool gun, stone, mine, barrage;
  } cases[] = {{2, true, false, false, false},
               {3, true, false, true, false},
               {4, true, true, true, false},
               {6, true, true, true, true}};
  for (const Case& c : cases) {
    StartAt(c.level);
    Tap(Find("PlayButton"));
    Seconds(0.5f);
    gm().WaveIsDone();  // switches the gun and the stone off, which shows their buttons
    Frame();
    EXPECT_EQ(Find("AirArrowButton").activeSelf(), c.gun) << c.level;
    EXPECT_EQ(Find("AirStoneButton").activeSelf(), c.stone) << c.level;
    EXPECT_EQ(Find("MineButton").activeSelf(), c.mine) << c.level;
    EXPECT_EQ(Find("BarrageButton").activeSelf(), c.barrage) << c.level;
  }
}

}  // namespace

namespace {

// A blast that kills an enemy still waiting in the ring must not waste the call it makes: the
// call goes to a living member, or the soldiers are left standing with nobody coming.
TEST_F(PowerupScenario, AnEnemyKilledInTheRingBeforeItsCallPassesTheCallToALivingOne) {
  LandAWave(2);
  Seconds(1.5f);  // the ring forms and calls its first enemies out
  FormationManager& ring = *gm().formationManager;
  ASSERT_GE(ring.formEnemies.size(), 2u);
  GameObject& waiting = *ring.formEnemies[0];
  GameObject& next = *ring.formEnemies[1];
  EnemyController& nextEnemy = *next.GetComponent<EnemyController>();
  ASSERT_FALSE(nextEnemy.sensor->gameObject().activeSelf());
  // A mine's blast, say: an explosion that calls the next enemy.
  HealthControllerEnemy& health = *waiting.GetComponent<HealthControllerEnemy>();
  health.ReduceHealth(health.currentHealth + 1, nullptr, true, true);
  EXPECT_TRUE(health.isDead);
  EXPECT_TRUE(nextEnemy.sensor->gameObject().activeSelf()) << "the call went to the corpse";
  for (const Ref<GameObject>& m : ring.formEnemies) EXPECT_NE(m.get(), &waiting);
}

}  // namespace

namespace {

// A machine gun's kills call nobody out of the ring: the guns stand beside the battlefield and
// would otherwise keep pulling the waiting army onto the soldiers, one kill after another.
TEST_F(PowerupScenario, AnEnemyTheMachineGunKillsCallsNoOtherOutOfTheRing) {
  LandAWave(8);
  Seconds(1.5f);  // the ring forms and calls its first enemies out
  auto* gun = scene().FindObjectOfType<MachineGunController>(false);
  ASSERT_TRUE(gun) << "design 8 sets a machine gun";
  ASSERT_TRUE(gun->engaged && gun->shootingTarget) << "the gun fires at the field by now";
  // The enemy under its fire is one round from death.
  HealthControllerEnemy& victim = *gun->shootingTarget->GetComponent<HealthControllerEnemy>();
  victim.currentHealth = 1;
  FormationManager& ring = *gm().formationManager;
  GameObject* waiting = nullptr;
  for (const Ref<GameObject>& m : ring.formEnemies)
    if (m.get() != &victim.gameObject() && m->CompareTag("Enemy")) {
      waiting = m.get();
      break;
    }
  ASSERT_TRUE(waiting) << "someone waits in the ring";
  EnemySensor& waitingSensor = *waiting->GetComponent<EnemyController>()->sensor;
  ASSERT_FALSE(waitingSensor.gameObject().activeSelf());
  for (int i = 0; i < 60 && !victim.isDead; ++i) Frame();
  ASSERT_TRUE(victim.isDead);
  ASSERT_TRUE(victim.attacker && victim.attacker->GetComponent<BulletControllerMG>())
      << "a machine-gun round killed it";
  EXPECT_FALSE(waitingSensor.gameObject().activeSelf()) << "the kill called the ring's front";
}

}  // namespace
