// A store whose every key holds an extreme value still plays a whole level: the values are
// read within their ranges (StoredValues), nothing computed from them leaves the int range
// (the sanitizer build stops at the first signed overflow), and the level pays what its
// played level pays, not what the raw values would.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/LevelReporter.h"
#include "match/GameManager.h"
#include "match/StoredValues.h"
#include "platform/core/Engine.h"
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
// Ten minutes of game time at the bot's double speed: more than any level takes.
constexpr int kFrameLimit = 60 * 60 * 5;

std::vector<std::string> EveryKey() {
  std::vector<std::string> keys = {"currentLevel", "lostCount",   "moneyCount", "gemCount",
                                   "skillLevel",   "checkReward", "newCard",    "upgradeTut",
                                   "MusicState",   "SFXState"};
  for (int i = 0; i < 12; ++i) keys.push_back("upgradeLevels" + std::to_string(i));
  return keys;
}

class ExtremeStore : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
    Time::Reset();
    Input::Reset();
    RenderSettings::Reset();
    Screen::SetSize(720, 1280);
    store = ProgressStore::OpenInMemory();
    for (const std::string& key : EveryKey()) store->SetInt(key, GetParam());
    ASSERT_TRUE(store->Save());
    PlayerPrefs::SetStore(store.get());
  }
  void TearDown() override {
    engine.reset();
    PlayerPrefs::SetStore(nullptr);
    Input::Reset();
    Time::Reset();
    RenderSettings::Reset();
  }
  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<Engine> engine;
};

TEST_P(ExtremeStore, PlaysALevelWithinTheRanges) {
  const int value = GetParam();
  engine = std::make_unique<Engine>(3);
  engine->RegisterScene(0, BuildBootScene);
  engine->RegisterScene(1, BuildGameScene);
  ::testing::internal::CaptureStderr();
  engine->LoadScene(0);
  AutoplayBot::Options options;
  options.frameTime = kFrame;
  AutoplayBot bot(options);
  LevelReporter reporter(-1, nullptr);
  for (int i = 0; i < kFrameLimit && reporter.lines().empty() && !reporter.failed(); ++i) {
    Input::BeginFrame();
    bot.Step(*engine);
    engine->Frame(kFrame);
    reporter.AfterFrame(*engine);
  }
  const std::string told = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(reporter.lines().size(), 1u) << told;
  const std::string& line = reporter.lines()[0];
  int played = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "level %d:", &played), 1) << line;
  const int level = value < 1 ? 1 : StoredValues::kHighestLevel;
  EXPECT_EQ(played, level) << line;
  // An out-of-range value is told, at most once per key.
  if (value < 0 || value == INT_MAX) {
    EXPECT_NE(told.find("'currentLevel' holds " + std::to_string(value)), std::string::npos)
        << told;
  }
  EXPECT_EQ(told.find("'currentLevel'"), told.rfind("'currentLevel'")) << told;

  // What the level paid is what a win or a loss at the played level pays, on top of a wallet
  // that was read as 0 (nothing stored below it) or stays at the top.
  const bool won = line.find(": won") != std::string::npos;
  const int pay = won ? (level + 1) * 50 : (level * 50 + 50) / 2;
  const int money = store->GetInt("moneyCount");
  EXPECT_EQ(money, value == INT_MAX ? INT_MAX : pay) << line;
  // A win stores the next level, within the range; a loss leaves the key as it was.
  EXPECT_EQ(store->GetInt("currentLevel"),
            won ? std::min(level + 1, StoredValues::kHighestLevel) : value)
      << line;
}

INSTANTIATE_TEST_SUITE_P(EveryKeyAt, ExtremeStore, ::testing::Values(INT_MIN, -1, 0, INT_MAX),
                         [](const auto& info) {
                           switch (info.param) {
                             case INT_MIN:
                               return std::string("IntMin");
                             case -1:
                               return std::string("MinusOne");
                             case 0:
                               return std::string("Zero");
                             default:
                               return std::string("IntMax");
                           }
                         });

}  // namespace
