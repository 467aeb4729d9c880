#pragma once
// The built-in player in process: a fresh engine with the boot and game scenes, the bot going
// to `levelFrom` and a reporter that ends the run after `levelTo`. Each Frame() is one frame as
// the headless host plays it; Match() is the game scene's match, when one is loaded.
#include <memory>

#include "app/AutoplayBot.h"
#include "app/LevelReporter.h"
#include "match/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "scene/BootScene.h"
#include "scene/GameScene.h"

struct BotPlay {
  static constexpr float kFrame = 1.0f / 60.0f;

  BotPlay(int seed, int levelFrom, int levelTo)
      : engine(std::make_unique<Engine>(seed)),
        bot(Options(levelFrom)),
        reporter(levelTo, nullptr) {
    engine->RegisterScene(0, BuildBootScene);
    engine->RegisterScene(1, BuildGameScene);
    engine->LoadScene(0);
  }

  void Frame() {
    Input::BeginFrame();
    bot.Step(*engine);
    engine->Frame(kFrame);
    reporter.AfterFrame(*engine);
  }
  bool finished() const { return reporter.finished(); }

  Scene* scene() const { return engine->scene(); }
  GameManager* Match() const {
    Scene* s = engine->scene();
    return s ? s->FindObjectOfType<GameManager>(true) : nullptr;
  }

  std::unique_ptr<Engine> engine;
  AutoplayBot bot;
  LevelReporter reporter;

 private:
  static AutoplayBot::Options Options(int levelFrom) {
    AutoplayBot::Options options;
    options.levelFrom = levelFrom;
    options.frameTime = kFrame;
    return options;
  }
};
