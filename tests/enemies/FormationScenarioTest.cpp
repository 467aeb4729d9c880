#include <algorithm>
#include <string>
#include <vector>

#include "enemies/EnemyController.h"
#include "enemies/EnemySensor.h"
#include "enemies/FormationManager.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/anim/Animator.h"
#include "scene/GameSceneHarness.h"

namespace {

// Level 7 of the real game scene: a wedge of sixteen with eight in reserve.
class FormationScenario : public GameSceneHarness {
 protected:
  static constexpr int kLevel = 7;

  void SetUp() override {
    GameSceneHarness::SetUp();
    StartAt(kLevel);
    Tap(Find("PlayButton"));
    Seconds(0.5f);
  }
  const GameData::LevelDesign& Design() { return data().levels[kLevel - 1]; }
  FormationManager& Ring() { return *gm().formationManager; }
  static EnemyController& Enemy(const Ref<GameObject>& e) {
    return *e->GetComponent<EnemyController>();
  }
  static HealthControllerEnemy& Health(const Ref<GameObject>& e) {
    return *e->GetComponent<HealthControllerEnemy>();
  }
  // The foot soldiers among the living enemies, in roster order (the design's cars stand apart).
  std::vector<Ref<GameObject>> Infantry() {
    std::vector<Ref<GameObject>> out;
    for (const Ref<GameObject>& e : gm().currentEnemies)
      if (e && e->GetComponent<EnemyController>()) out.push_back(e);
    return out;
  }
  int Cars() { return static_cast<int>(Design().vehicles.size()); }
  // Stands for landed soldiers: the ring calls one enemy per soldier on the field.
  void Soldiers(int n) {
    for (int i = 0; i < n; ++i) gm().currentSoldiers.emplace_back(scene().CreateObject("Stand-in"));
  }
};

TEST_F(FormationScenario, EveryEnemyStandsOnItsSlotAsTheKindOfItsRank) {
  const GameData::LevelDesign& d = Design();
  const size_t slots = d.formationSlots.size();
  const std::vector<Ref<GameObject>> infantry = Infantry();
  ASSERT_EQ(infantry.size(), slots);
  // The design's cars are living enemies too, and count on the label.
  EXPECT_GT(Cars(), 0);
  EXPECT_EQ(gm().currentEnemies.size(), slots + Cars());
  EXPECT_EQ(gm().hiddenEnemiesCount, d.enemiesNeeded - static_cast<int>(slots));
  EXPECT_GT(gm().hiddenEnemiesCount, 0);
  EXPECT_EQ(gm().enemyCountText->text(), std::to_string(d.enemiesNeeded + Cars()));
  const Transform& formation = gm().formations[kLevel - 1]->transform();
  ASSERT_TRUE(formation.gameObject().activeInHierarchy());
  const GameData::EnemyKind kinds[] = {data().enemyKinds[gm().thisLevelEnemyType1],
                                       data().enemyKinds[gm().thisLevelEnemyType2]};
  for (size_t k = 0; k < slots; ++k) {
    SCOPED_TRACE(k);
    const Ref<GameObject>& e = infantry[k];
    EXPECT_EQ(e->name(), "Enemy" + std::to_string(k + 1));
    EXPECT_EQ(e->transform().parent(), formation.GetChild(static_cast<int>(k)));
    EXPECT_LT(Vector3::Distance(e->transform().position(), d.formationSlots[k]), 1e-3f);
    EXPECT_NEAR(e->transform().eulerAngles().y, 180, 0.01f);
    // The front rank is the level's first kind, the back rank its second.
    EXPECT_EQ(Health(e).enemyValue, kinds[d.slotKinds[k] - 1].coins);
    EXPECT_EQ(Enemy(e).moveSpeed1, kinds[d.slotKinds[k] - 1].chaseSpeed);
  }
}

TEST_F(FormationScenario, TheFirstLandingGathersARingAndKillsBringTheReserveIn) {
  // Two soldiers come down in front of the wedge's tip.
  Soldiers(2);
  const Vector3 landing{0, 1, Design().formationSlots[0].z - 10};
  gm().DirtLandEffect(landing);
  std::vector<const GameObject*> near;
  for (const Ref<GameObject>& e : Infantry())
    if (Vector3::Distance(e->transform().position(), landing) < 13.5f) near.push_back(e.get());
  ASSERT_FALSE(near.empty());
  Seconds(0.3f);
  // The volume took everyone standing near the landing, the roster ten more.
  for (const GameObject* e : near) EXPECT_TRUE(Ring().IsMember(e)) << e->name();
  const size_t ring = Ring().formEnemies.size();
  EXPECT_EQ(ring, near.size() + 10);

  // Everyone runs to a place on the circle and faces the middle; then one per soldier is called.
  Seconds(3.2f);
  int called = 0;
  for (const Ref<GameObject>& e : Infantry()) {
    EnemyController& c = Enemy(e);
    if (c.formedOnce) {
      ++called;
      EXPECT_TRUE(c.sensor->gameObject().activeSelf());
      continue;
    }
    if (!Ring().IsMember(e.get())) continue;
    const Vector3 p = e->transform().position();
    EXPECT_NEAR(Vector3::Distance({p.x, landing.y, p.z}, landing), Ring().radius, 1.1f)
        << e->name();
    Vector3 toMiddle = landing - p;
    toMiddle.y = 0;
    EXPECT_GT(Vector3::Dot(e->transform().forward(), toMiddle.normalized()), 0.95f) << e->name();
  }
  EXPECT_EQ(called, 2);
  EXPECT_EQ(Ring().formEnemies.size(), ring - 2);

  // Killing the called fighters calls the next; once the ring runs short the reserve marches in
  // from behind the lines and takes a slot a fallen enemy left.
  const int hidden = gm().hiddenEnemiesCount;
  const int total = gm().totalEnemiesCount;
  std::vector<Transform*> freed;
  int kills = 0;
  while (gm().hiddenEnemiesCount == hidden && kills < 6) {
    auto it = std::find_if(gm().currentEnemies.begin(), gm().currentEnemies.end(),
                           [](const Ref<GameObject>& e) {
                             auto* c = e->GetComponent<EnemyController>();
                             return c && c->formedOnce;
                           });
    ASSERT_NE(it, gm().currentEnemies.end()) << "nobody was called";
    freed.push_back(it->get()->transform().parent());
    Health(*it).ReduceHealth(1e6f, nullptr, false, true);
    ++kills;
    Frames(3);
  }
  ASSERT_EQ(gm().hiddenEnemiesCount, hidden - 1) << "no reserve after " << kills << " kills";
  EXPECT_EQ(gm().totalEnemiesCount, total - kills);
  EXPECT_EQ(gm().enemyCountText->text(), std::to_string(total - kills));
  const Ref<GameObject>& reserve = gm().currentEnemies.back();
  EXPECT_EQ(reserve->name(), "Enemy" + std::to_string(Design().formationSlots.size() + 1));
  EXPECT_TRUE(Ring().IsMember(reserve.get()));
  EXPECT_NE(std::find(freed.begin(), freed.end(), reserve->transform().parent()), freed.end());
  EXPECT_GT(reserve->transform().position().z,
            Design().formationSlots.back().z);  // still on its way in
  EXPECT_TRUE(Enemy(reserve).thisAnimator->GetBool("isRunning"));
}

}  // namespace
