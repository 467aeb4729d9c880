// Determinism seen from inside: the bot plays a fresh store while its input is recorded and the
// simulation's state is hashed after every frame (poses, health, coins, the random state);
// then a second engine in the same process is fed the record and hashed the same way. The two
// lists of hashes must be equal, and where they are not, the first frame that differs is named.
// The command-line replay test beside this one checks the same from outside, at the end only.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/InputRecording.h"
#include "app/StateHash.h"
#include "match/GameManager.h"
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
constexpr uint64_t kSeed = 5;
// A minute of game time: the tutorial's deals and merges, the launch and the first fight.
constexpr int kFrames = 3600;

class InProcessReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
  }
  void TearDown() override { Close(); }

  // A fresh store and engine, with everything process-wide put back as a new run finds it.
  void Open() {
    Close();
    Time::Reset();
    Input::Reset();
    RenderSettings::Reset();
    Screen::SetSize(720, 1280);
    store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
    engine = std::make_unique<Engine>(kSeed);
    engine->RegisterScene(0, BuildBootScene);
    engine->RegisterScene(1, BuildGameScene);
    engine->LoadScene(0);
  }
  void Close() {
    engine.reset();
    PlayerPrefs::SetStore(nullptr);
    store.reset();
    Input::Reset();
    Time::Reset();
    RenderSettings::Reset();
  }
  uint64_t Hash() const { return engine->scene() ? HashState(*engine->scene()) : 0; }

  // The bot's run: its input recorded, a hash after each frame.
  std::vector<uint64_t> Record(InputRecording& record) {
    Open();
    AutoplayBot::Options options;
    options.frameTime = kFrame;
    AutoplayBot bot(options);
    std::vector<uint64_t> hashes;
    for (int i = 0; i < kFrames; ++i) {
      Input::BeginFrame();
      bot.Step(*engine);
      record.Append(Input::Capture());
      engine->Frame(kFrame);
      hashes.push_back(Hash());
      // Seen at any frame: a quick win may already have left the battle by the last one.
      GameManager* gm =
          engine->scene() ? engine->scene()->FindObjectOfType<GameManager>() : nullptr;
      launched = launched || (gm && gm->oneLanded);
    }
    return hashes;
  }
  // The record fed back into a fresh engine.
  std::vector<uint64_t> Replay(const InputRecording& record) {
    Open();
    std::vector<uint64_t> hashes;
    for (int64_t i = 0; i < record.FrameCount(); ++i) {
      Input::BeginFrame();
      Input::Apply(record.FrameAt(i));
      engine->Frame(kFrame);
      hashes.push_back(Hash());
    }
    return hashes;
  }

  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<Engine> engine;
  bool launched = false;
};

TEST_F(InProcessReplay, TheReplayMatchesTheRunFrameByFrame) {
  InputRecording record;
  const std::vector<uint64_t> played = Record(record);
  ASSERT_EQ(record.FrameCount(), kFrames);
  // The minute must reach the battle, or the hashes would only cover the board.
  EXPECT_TRUE(launched) << "the bot had not launched a soldier within " << kFrames << " frames";
  // The state changes as the game goes on: a hash that ignored it would pass any replay.
  EXPECT_NE(played.front(), played.back());

  const std::vector<uint64_t> replayed = Replay(record);
  const int64_t first = FirstDifference(played, replayed);
  EXPECT_EQ(first, -1) << "the replay went its own way from frame " << first;
}

TEST_F(InProcessReplay, OneDroppedPressIsFoundAtItsFrame) {
  InputRecording record;
  const std::vector<uint64_t> played = Record(record);
  // The replay's input, with the first press of the pointer left out.
  InputRecording changed = record;
  changed.runs.clear();
  int64_t pressed = -1;
  for (int64_t i = 0; i < record.FrameCount(); ++i) {
    Input::FrameRecord f = record.FrameAt(i);
    if (pressed < 0 && f.held) pressed = i;
    if (pressed >= 0 && i == pressed) f.held = false;
    changed.Append(f);
  }
  ASSERT_GE(pressed, 0) << "the bot never pressed in " << kFrames << " frames";
  const std::vector<uint64_t> replayed = Replay(changed);
  const int64_t first = FirstDifference(played, replayed);
  // Nothing before the change may differ; the game must notice the missing press soon after.
  ASSERT_NE(first, -1) << "a replay without the press at frame " << pressed << " ran the same";
  EXPECT_GE(first, pressed);
  EXPECT_LT(first, pressed + 60) << "the press at frame " << pressed << " was noticed late";
}

TEST(FirstDifference, NamesTheFirstUnequalOrMissingFrame) {
  EXPECT_EQ(FirstDifference({1, 2, 3}, {1, 2, 3}), -1);
  EXPECT_EQ(FirstDifference({1, 2, 3}, {1, 9, 3}), 1);
  EXPECT_EQ(FirstDifference({1, 2, 3}, {1, 2}), 2);
  EXPECT_EQ(FirstDifference({}, {}), -1);
}

}  // namespace
