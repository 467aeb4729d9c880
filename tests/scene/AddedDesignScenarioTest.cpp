// A level design added the way README.md says: one more file in data/levels/, nothing else. The
// real game scene loads it as a design of its own and plays it to the end.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "GameSceneHarness.h"
#include "army/Forces/FlameThrower.h"
#include "army/Forces/MachineGunController.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/VehicleSquad.h"

namespace fs = std::filesystem;

namespace {

class AddedDesignScenario : public GameSceneHarness {
 protected:
  void SetUp() override {
    GameSceneHarness::SetUp();
    std::string pattern = (fs::temp_directory_path() / "legion-design31-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = fs::path(pattern) / "data";
    fs::copy(GameData::DefaultDirectory(), dir, fs::copy_options::recursive);
    // The one step: the new design's file beside the shipped ones, under the next number.
    fs::copy_file(fs::path(LEGION_SOURCE_DIR) / "tests/scene/files/31.json",
                  dir / "levels" / "31.json");
    std::string error;
    ASSERT_TRUE(GameData::Use(dir.string(), &error)) << error;
  }
  void TearDown() override {
    GameSceneHarness::TearDown();
    std::string error;
    EXPECT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
    fs::remove_all(dir.parent_path());
  }
  fs::path dir;
};

TEST_F(AddedDesignScenario, LevelThirtyOnePlaysTheNewDesignAndIsWon) {
  ASSERT_EQ(data().levels.size(), 31u);
  const GameData::LevelDesign& design = data().levels[30];
  StartAt(31);
  Tap(Find("PlayButton"));
  Seconds(1);
  GameManager& g = gm();
  // Its own design, not one of the last ten that levels past the end cycle through.
  EXPECT_EQ(g.shadowLevel, 31);
  EXPECT_EQ(g.coinCount, 777);
  EXPECT_EQ(g.waveText->text(), "2/2");
  // Its formation, its car and its base, where its file puts them.
  VehicleSquad& squad = *g.vehicleSquad;
  ASSERT_EQ(squad.vehicles().size(), 1u);
  // A second in, the car has set off on its patrol from there, at walking pace.
  EXPECT_LT(Vector3::Distance(squad.vehicles()[0]->transform().position(), {36, 1, 62}), 6.0f);
  ASSERT_TRUE(squad.playerBase->activeInHierarchy());
  EXPECT_LT(Vector3::Distance(squad.playerBase->transform().position(), {20, 0, 30}), 1e-3f);
  EXPECT_EQ(g.currentEnemies.size(), design.formationSlots.size() + 1);
  EXPECT_EQ(g.totalEnemiesCount, 14 + 1);
  // Its one flame thrower stands, and no machine gun of another design.
  EXPECT_EQ(scene().FindObjectsOfType<FlameThrower>(false).size(), 1u);
  EXPECT_TRUE(scene().FindObjectsOfType<MachineGunController>(false).empty());
  EXPECT_EQ(Find("MinePlaces 31").transform().childCount(), 2);

  // Every enemy struck down: a kill pays at the design's rate of two, and the level is won.
  const int coins = g.coinCount;
  GameObject& car = *squad.vehicles()[0];
  car.GetComponent<HealthControllerEnemy>()->ReduceHealth(1e7f, nullptr, true, true);
  EXPECT_EQ(g.coinCount, coins + data().vehicles.vehicle.coins * 2);
  const std::vector<Ref<GameObject>> enemies = g.currentEnemies;
  for (const Ref<GameObject>& e : enemies) {
    if (!e || e.get() == &car) continue;
    HealthControllerEnemy& health = *e->GetComponent<HealthControllerEnemy>();
    if (!health.isDead) health.ReduceHealth(health.currentHealth + 1, nullptr, false, true);
    Frame();
  }
  Seconds(2);
  EXPECT_FALSE(g.gameIsRunning);
  EXPECT_TRUE(g.winPanel->activeInHierarchy());
  EXPECT_EQ(store->GetInt("currentLevel"), 32);
}

}  // namespace
