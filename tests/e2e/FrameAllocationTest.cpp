// Frames of a real battle allocate nothing: level designs played by the built-in bot, in
// process, with the allocation counter read around every frame of the fight (the largest
// design, one whose reserve marches in mid-fight, one between). A count of allocations is a
// pure function of the run (seeded, fixed frame time), so the test may hold it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "match/BattleCensus.h"
#include "match/GameManager.h"
#include "platform/core/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "scene/BootScene.h"
#include "scene/GameData.h"
#include "scene/GameScene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class FrameAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
    Time::Reset();
    Input::Reset();
    Screen::SetSize(720, 1280);
    store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
    engine = std::make_unique<Engine>(7);
    engine->RegisterScene(0, BuildBootScene);
    engine->RegisterScene(1, BuildGameScene);
  }
  void TearDown() override {
    engine.reset();
    PlayerPrefs::SetStore(nullptr);
    Input::Reset();
    Time::Reset();
    RenderSettings::Reset();
  }
  GameManager* Manager() const {
    Scene* s = engine->scene();
    return s ? s->FindObjectOfType<GameManager>() : nullptr;
  }
  void Frame(AutoplayBot& bot) {
    Input::BeginFrame();
    bot.Step(*engine);
    engine->Frame(kFrame);
  }

  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<Engine> engine;
};

// One battle to play and count.
struct Battle {
  const char* name;
  int level;  // 0: the largest design
  // Whether reserve enemies must march in while the frames are counted: they wake from the
  // reserve built with the formation instead of being built mid-fight.
  bool reserveMarchesIn;
  // The horde's first wave, opened from the menu of `level`, instead of the level itself:
  // squads thrown together and the whole army charging them.
  bool horde = false;
};

class FrameAllocationOfBattle : public FrameAllocationTest,
                                public ::testing::WithParamInterface<Battle> {};

TEST_P(FrameAllocationOfBattle, AFightingWaveAllocatesNothing) {
  const int level =
      GetParam().level > 0 ? GetParam().level : static_cast<int>(GameData::Current().levels.size());
  const bool horde = GetParam().horde;
  AutoplayBot::Options options;
  options.levelFrom = level;
  options.horde = horde;
  options.frameTime = kFrame;
  AutoplayBot bot(options);
  engine->LoadScene(0);
  auto landed = [&] {
    GameManager* gm = Manager();
    return gm && gm->currentLevel == level && gm->horde == horde && gm->oneLanded;
  };
  int guard = 0;
  while (!landed() && ++guard < 60 * 60 * 10) Frame(bot);
  ASSERT_TRUE(landed()) << "the bot never reached the battle of level " << level;
  const int wave = Manager()->waveNumber;
  const int hiddenAtLanding = Manager()->hiddenEnemiesCount;
  // The first seconds of the first fight still fill the pools: every sensor, effect and
  // routine used for the first time takes its memory then (about 380 allocations over the
  // first 500 frames here). From then on the fight must run on what it has.
  constexpr int kWarmUp = 480;
  for (int i = 0; i < kWarmUp; ++i) Frame(bot);

  // Counted around each frame alone, so the bot's own bookkeeping between frames stays out.
  // A battle whose reserve must march in is counted on, within its wave, until one has.
  constexpr int kFrames = 300, kMostFrames = 1800;
  const int hiddenBefore = Manager()->hiddenEnemiesCount;
  auto waitingForTheReserve = [&] {
    GameManager* gm = Manager();
    return GetParam().reserveMarchesIn && gm && gm->waveNumber == wave &&
           gm->hiddenEnemiesCount == hiddenBefore;
  };
  uint64_t total = 0, library = 0, reused = 0;
  int mostOurs = 0, mostFighting = 0;
  std::vector<int> allocatingFrames, bulletFrames;
  int counted = 0;
  for (; counted < kFrames || (counted < kMostFrames && waitingForTheReserve()); ++counted) {
    const int i = counted;
    Input::BeginFrame();
    bot.Step(*engine);
    const uint64_t before = AllocationCounter::Count();
    const uint64_t libraryBefore = AllocationCounter::LibraryCount();
    const uint64_t reusedBefore = AllocationCounter::LibraryReuseCount();
    engine->Frame(kFrame);
    reused += AllocationCounter::LibraryReuseCount() - reusedBefore;
    const uint64_t n = AllocationCounter::Count() - before;
    const uint64_t inBullet = AllocationCounter::LibraryCount() - libraryBefore;
    library += inBullet;
    total += n;
    if (n > 0 && allocatingFrames.size() < 20) allocatingFrames.push_back(i);
    if (inBullet > 0 && bulletFrames.size() < 20) bulletFrames.push_back(i);
    if (GameManager* gm = Manager()) {
      const BattleCensus c = BattleCensus::Take(*gm);
      mostOurs = std::max(mostOurs, c.PlayerSide());
      mostFighting = std::max(mostFighting, c.enemiesInReach + c.soldiersInReach);
    }
  }
  GameManager* gm = Manager();
  ASSERT_TRUE(gm);
  EXPECT_EQ(gm->waveNumber, wave) << "the frames counted must all belong to one fighting wave";
  const int marchedIn = hiddenBefore - gm->hiddenEnemiesCount;
  if (GetParam().reserveMarchesIn) {
    EXPECT_GT(marchedIn, 0) << "no reserve enemy marched in while the frames were counted ("
                            << hiddenAtLanding << " in reserve at the landing)";
  }
  std::string frames;
  for (int f : allocatingFrames) frames += " " + std::to_string(f);
  std::string libraryFrames;
  for (int f : bulletFrames) libraryFrames += " " + std::to_string(f);
  EXPECT_EQ(total, 0u) << "frames (counted from the end of the warm-up) that allocated:" << frames;
  // Bullet too: bodies enter and leave its world all through the fight (soldiers landing,
  // ragdolls going loose), on blocks it gave back before and lists sized with the world.
  EXPECT_EQ(library, 0u) << "blocks Bullet took from the heap; frames that did:" << libraryFrames;
  EXPECT_GT(reused, 0u) << "no body entered Bullet's world in these frames: a fight of nothing";
  EXPECT_GT(mostFighting, 0) << "nobody was within reach of a foe: a fight of nothing";
  if (horde) {
    // More than a bucket's worth of soldiers: the squads flew, and were counted fighting.
    EXPECT_GT(mostOurs, static_cast<int>(Manager()->bucketPlaces.size()));
  }
  std::printf(
      "%s %d, %d frames of the fight: %llu allocations, %llu inside Bullet (%llu blocks "
      "reused), %d reserve enemies marched in, at most %d of ours\n",
      horde ? "horde from level" : "level", level, counted, static_cast<unsigned long long>(total),
      static_cast<unsigned long long>(library), static_cast<unsigned long long>(reused), marchedIn,
      mostOurs);
}

INSTANTIATE_TEST_SUITE_P(
    Battles, FrameAllocationOfBattle,
    ::testing::Values(Battle{"TheLargestDesign", 0, false}, Battle{"ReserveMarchingIn", 10, true},
                      Battle{"AMiddleDesign", 16, false}, Battle{"AHordeWave", 11, false, true}),
    [](const ::testing::TestParamInfo<Battle>& info) { return std::string(info.param.name); });

}  // namespace
