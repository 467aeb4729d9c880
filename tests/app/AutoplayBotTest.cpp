// The bot plays like a player at the screen: all it may do before a frame is move the pointer.
// Checked over the first minute of a fresh store (the tutorial's board, the launch, the
// fight): a step leaves the simulation's state exactly as it found it, the pointer stays on the
// screen, and the bot does press, drag and release (or it would pass by doing nothing).
#include <gtest/gtest.h>

#include <memory>

#include "app/AutoplayBot.h"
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

TEST(AutoplayBot, AStepOnlyMovesThePointerAndThePointerStaysOnTheScreen) {
  std::string error;
  ASSERT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
  Time::Reset();
  Input::Reset();
  Screen::SetSize(720, 1280);
  auto store = ProgressStore::OpenInMemory();
  PlayerPrefs::SetStore(store.get());
  auto engine = std::make_unique<Engine>(9);
  engine->RegisterScene(0, BuildBootScene);
  engine->RegisterScene(1, BuildGameScene);
  engine->LoadScene(0);

  AutoplayBot::Options options;
  options.frameTime = kFrame;
  AutoplayBot bot(options);
  int presses = 0, heldFrames = 0, changedState = 0, firstChange = -1;
  bool wasHeld = false;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    Input::BeginFrame();
    const uint64_t before = engine->scene() ? HashState(*engine->scene()) : 0;
    bot.Step(*engine);
    const uint64_t after = engine->scene() ? HashState(*engine->scene()) : 0;
    if (before != after && changedState++ == 0) firstChange = frame;
    const Input::FrameRecord in = Input::Capture();
    ASSERT_TRUE(in.pointer.x >= 0 && in.pointer.x <= 720 && in.pointer.y >= 0 &&
                in.pointer.y <= 1280)
        << "frame " << frame << ": the pointer at (" << in.pointer.x << ", " << in.pointer.y
        << ") is off the screen";
    if (in.held && !wasHeld) ++presses;
    heldFrames += in.held;
    wasHeld = in.held;
    engine->Frame(kFrame);
  }
  EXPECT_EQ(changedState, 0) << "the bot changed the scene itself, first at frame " << firstChange;
  EXPECT_GT(presses, 5) << "the bot hardly played";
  EXPECT_GT(heldFrames, presses) << "no press was held for a drag";
  GameManager* gm = engine->scene()->FindObjectOfType<GameManager>();
  ASSERT_TRUE(gm);
  EXPECT_TRUE(gm->oneLanded || gm->currentLevel > 1) << "a minute and no soldier landed";

  engine.reset();
  PlayerPrefs::SetStore(nullptr);
  Input::Reset();
  Time::Reset();
  RenderSettings::Reset();
}

}  // namespace
