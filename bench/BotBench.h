#pragma once
// The whole game, headless, played by the built-in bot from the boot scene to a chosen level on
// an in-memory store: what the level and scale benchmarks time the battle frames of.
#include <functional>
#include <memory>

#include "app/AutoplayBot.h"
#include "match/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "scene/BootScene.h"
#include "scene/GameScene.h"

namespace BotBench {

inline constexpr float kFrame = 1.0f / 60.0f;
// The most frames a benchmark waits for the bot to reach a state: twenty minutes of play.
inline constexpr int kPatience = 60 * 60 * 20;

class BotGame {
 public:
  // The bot walks to `level` through the level chooser.
  // With `horde` it opens the horde from the menu of that level instead of playing the level.
  explicit BotGame(int level, bool horde = false)
      : level_(level), horde_(horde), store_(OpenStore()), bot_(Options(level, horde)) {
    engine_.RegisterScene(0, BuildBootScene);
    engine_.RegisterScene(1, BuildGameScene);
    engine_.LoadScene(0);
  }
  BotGame(const BotGame&) = delete;
  BotGame& operator=(const BotGame&) = delete;

  // One frame with the bot's move in it.
  void Frame() {
    BotMove();
    EngineFrame();
  }
  // The same in its two halves, for a figure of the game's frame without the bot in it.
  void BotMove() {
    Input::BeginFrame();
    bot_.Step(engine_);
  }
  void EngineFrame() { engine_.Frame(kFrame); }
  // The same, drawing the frame with `draw`.
  void EngineFrame(const std::function<void()>& draw) { engine_.Frame(kFrame, draw); }
  // One frame the bot sits out.
  void IdleFrame() {
    Input::BeginFrame();
    engine_.Frame(kFrame);
  }

  GameManager* Manager() const {
    Scene* s = engine_.scene();
    return s ? s->FindObjectOfType<GameManager>() : nullptr;
  }
  // The chosen level's match is on and its first soldier has landed.
  bool InBattle() const {
    GameManager* gm = Manager();
    return gm && gm->currentLevel == level_ && gm->horde == horde_ && gm->oneLanded;
  }
  int level() const { return level_; }

 private:
  // Clears the clocks and input the previous run left and sets the phone screen; the store is
  // the game's for the whole run.
  static std::unique_ptr<ProgressStore> OpenStore() {
    auto store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
    Time::Reset();
    Input::Reset();
    Screen::SetSize(720, 1280);
    return store;
  }
  static AutoplayBot::Options Options(int level, bool horde) {
    AutoplayBot::Options options;
    options.levelFrom = level;
    options.horde = horde;
    options.frameTime = kFrame;
    return options;
  }
  // Takes the store out of the game once the engine is gone, before the store itself goes.
  struct StoreRelease {
    ~StoreRelease() { PlayerPrefs::SetStore(nullptr); }
  };

  int level_;
  bool horde_;
  std::unique_ptr<ProgressStore> store_;
  StoreRelease release_;
  Engine engine_{7};
  AutoplayBot bot_;
};

}  // namespace BotBench
