// legion: the game window, or the headless runner with --headless; --autoplay lets the built-in
// bot play, --record and --replay keep and feed back its input.
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/AutoplayBot.h"
#include "app/InputRecording.h"
#include "app/LevelReporter.h"
#include "app/WorldCheck.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/JsonLinesAnalyticsSink.h"
#include "platform/app/Application.h"
#include "platform/app/CommandLine.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/SdlHost.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "scene/BootScene.h"
#include "scene/DemoScene.h"
#include "scene/GameData.h"
#include "scene/GameScene.h"
#include "scene/ModelPictures.h"

namespace {

constexpr int kHeadlessFrames = 600;

// What the game keeps open for the whole run: the store, the analytics file.
struct Session {
  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<JsonLinesAnalyticsSink> analytics;
  ~Session() {
    Analytics::SetSink(nullptr);
    PlayerPrefs::SetStore(nullptr);
  }
};

// Loads the data files and opens the store; on failure prints one line and returns false.
bool OpenSession(const CommandLine& cl, Session& session) {
  std::string error;
  const std::string dataDir = cl.data.empty() ? GameData::DefaultDirectory() : cl.data;
  if (!GameData::Use(dataDir, &error)) {
    std::fprintf(stderr, "legion: %s\n", error.c_str());
    return false;
  }
  const std::string storePath = cl.store.empty() ? ProgressStore::DefaultPath() : cl.store;
  session.store = ProgressStore::Open(storePath, &error);
  if (!session.store) {
    // Never overwritten: the player's file stays as it is for them to look at.
    std::fprintf(stderr, "legion: %s\n", error.c_str());
    return false;
  }
  PlayerPrefs::SetStore(session.store.get());
  session.analytics = JsonLinesAnalyticsSink::Open(DefaultAnalyticsPath(storePath), &error);
  if (session.analytics)
    Analytics::SetSink(session.analytics.get());
  else
    std::fprintf(stderr, "legion: analytics off: %s\n", error.c_str());
  return true;
}

// The options that only make sense together; false with one line in `error`.
bool CheckCombinations(const CommandLine& cl, std::string& error) {
  const bool botOptions = cl.autoplay || !cl.record.empty() || !cl.replay.empty();
  if (cl.demo && botOptions) {
    error = "--autoplay, --record and --replay play the game, not the demo";
    return false;
  }
  if ((!cl.record.empty() || !cl.replay.empty()) && !cl.headless) {
    // A window's frame times follow the clock, so its runs cannot be repeated.
    error = "--record and --replay need --headless";
    return false;
  }
  if (!cl.record.empty() && !cl.autoplay) {
    error = "--record keeps the bot's input: add --autoplay";
    return false;
  }
  if (!cl.replay.empty() && cl.autoplay) {
    error = "--replay feeds recorded input instead of the bot: drop --autoplay";
    return false;
  }
  if (cl.levelFrom > 0 && !cl.autoplay) {
    error = "--levels tells the bot what to play: add --autoplay";
    return false;
  }
  return true;
}

// --stats: the run's frames, mean and worst milliseconds per phase, then its allocations.
void PrintStats() {
  char line[512];
  FrameStats::Summary(line, sizeof line);
  std::printf("legion: stats: %s\n", line);
}
// Tells of every failed flush of the store on stderr, once per failure: the scene shows the
// player the same news in the window, and the unsaved writes stay pending for the next flush.
struct SaveWatch {
  std::size_t seen = 0;
  // True when a flush failed since the last call.
  bool Check(const ProgressStore* store) {
    if (!store || store->FailedSaveCount() == seen) return false;
    seen = store->FailedSaveCount();
    std::fprintf(stderr, "legion: %s\n", store->LastError().c_str());
    return true;
  }
};

// The bot's side of a run: the player, the level lines and the record being kept.
struct Autoplay {
  std::unique_ptr<AutoplayBot> bot;
  std::unique_ptr<LevelReporter> reporter;
  InputRecording record;
};

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  std::string error;
  if (!CommandLine::Parse(argc, argv, cl, error)) {
    std::fprintf(stderr, "legion: %s\n", error.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(CommandLine::Usage(), stdout);
    return 0;
  }
  if (!CheckCombinations(cl, error)) {
    std::fprintf(stderr, "legion: %s\n", error.c_str());
    return 2;
  }
  // A replay runs with the seed, screen and frame time it was recorded with.
  std::optional<InputRecording> replay;
  if (!cl.replay.empty()) {
    replay.emplace();
    if (!InputRecording::Load(cl.replay, *replay, error)) {
      std::fprintf(stderr, "legion: %s\n", error.c_str());
      return 1;
    }
    cl.seed = replay->seed;
    cl.width = replay->width;
    cl.height = replay->height;
  }
  // A record that cannot be written is told before the run, not after it.
  if (!cl.record.empty() && !InputRecording::CheckWritable(cl.record, error)) {
    std::fprintf(stderr, "legion: %s\n", error.c_str());
    return 1;
  }

  Session session;
  Engine engine(cl.seed);
  if (cl.demo) {
    engine.RegisterScene(0, BuildDemoScene);
  } else {
    if (!OpenSession(cl, session)) return 1;
    engine.RegisterScene(0, BuildBootScene);
    engine.RegisterScene(1, BuildGameScene);
  }

  Autoplay play;
  const bool playing = cl.autoplay || replay;
  if (playing) {
    const int levelTo = replay ? replay->levelTo : cl.levelTo;
    play.reporter = std::make_unique<LevelReporter>(levelTo, stdout);
  }

  if (cl.headless) {
    Audio::Init(true);
    SoundLibrary::Build();
    HeadlessHost host;
    host.width = cl.width;
    host.height = cl.height;
    if (replay) host.frameTime = replay->frameTime;
    host.frames = cl.frames > 0 ? cl.frames : kHeadlessFrames;
    if (cl.autoplay && cl.frames < 0) host.frames = INT_MAX;  // until the levels are played
    if (replay) host.frames = static_cast<int>(replay->FrameCount());
    if (cl.frames < 0 && !playing)
      std::printf("legion: running the headless %s for %d frames\n", cl.demo ? "demo" : "game",
                  host.frames);
    if (cl.autoplay) {
      AutoplayBot::Options options;
      options.levelFrom = cl.levelFrom;
      options.frameTime = host.frameTime;
      play.bot = std::make_unique<AutoplayBot>(options);
      play.record.seed = cl.seed;
      play.record.width = cl.width;
      play.record.height = cl.height;
      play.record.frameTime = host.frameTime;
      play.record.levelFrom = cl.levelFrom;
      play.record.levelTo = cl.levelTo;
    }
    const bool recording = !cl.record.empty();
    // LEGION_BOT_TRACE=1 shows what the bot turns to, frame by frame, on stderr.
    const bool trace = std::getenv("LEGION_BOT_TRACE") != nullptr;
    std::string lastActivity;
    host.beforeFrame = [&](int frame) {
      if (replay)
        Input::Apply(replay->FrameAt(frame));
      else if (play.bot)
        play.bot->Step(engine);
      if (trace && play.bot && play.bot->activity() != lastActivity) {
        lastActivity = play.bot->activity();
        std::fprintf(stderr, "bot: frame %d: %s\n", frame, lastActivity.c_str());
      }
      if (recording) play.record.Append(Input::Capture());
    };
    // A headless run stops at the first flush that fails: its exit status is how a script
    // learns that progress was not kept.
    SaveWatch saves;
    bool saveFailed = false;
    // LEGION_CHECK_WORLD=1 (scripts/soak) stops the run at the first object with a pose that
    // is not a number or that has left the world.
    const bool checkWorld = std::getenv("LEGION_CHECK_WORLD") != nullptr;
    bool worldBroken = false;
    host.afterFrame = [&](int frame) {
      if (saves.Check(session.store.get())) {
        saveFailed = true;
        Application::Quit();
        return;
      }
      if (std::string problem;
          checkWorld && engine.scene() && !CheckWorld(*engine.scene(), problem)) {
        std::fprintf(stderr, "legion: frame %d: %s\n", frame, problem.c_str());
        worldBroken = true;
        Application::Quit();
        return;
      }
      if (!play.reporter) return;
      play.reporter->AfterFrame(engine);
      // A replay runs every recorded frame; the bot stops when its levels are played.
      if (play.bot && play.reporter->finished()) Application::Quit();
    };
    engine.LoadScene(0);
    const int ran = host.Run(engine);
    std::printf("legion: ran %d frames\n", ran);
    if (cl.stats) PrintStats();
    SoundLibrary::Clear();
    Audio::Shutdown();
    int status = 0;
    if (recording && !play.record.Save(cl.record, error)) {
      std::fprintf(stderr, "legion: %s\n", error.c_str());
      status = 1;
    }
    if (play.reporter && play.reporter->failed()) status = 1;
    if (saveFailed || worldBroken) status = 1;
    return status;
  }

  SdlHost::Options options;
  options.width = cl.width;
  options.height = cl.height;
  options.sizeGiven = cl.sizeGiven;
  options.frames = cl.frames;
  options.screenshot = cl.screenshot;
  options.gles = cl.gles;
  options.stats = cl.stats;
  SdlHost host(options);
  SaveWatch saves;
  host.beforeFrame = [&](int) { saves.Check(session.store.get()); };
  if (cl.autoplay) {
    // The window's bot: the level lines for the frame just shown, then the next frame's finger.
    AutoplayBot::Options botOptions;
    botOptions.levelFrom = cl.levelFrom;
    play.bot = std::make_unique<AutoplayBot>(botOptions);
    // The window stays on the last outcome for a few seconds, hands off, so its panel is seen
    // and its fanfare or sting heard before the game closes.
    double finishedAt = -1;
    host.beforeFrame = [&](int) {
      saves.Check(session.store.get());
      play.reporter->AfterFrame(engine);
      if (play.reporter->finished()) {
        if (finishedAt < 0) finishedAt = Time::unscaledTime();
        if (Time::unscaledTime() - finishedAt >= 3.5) Application::Quit();
        return;
      }
      play.bot->Step(engine);
    };
  }
  if (!host.Open(error)) {
    std::fprintf(stderr, "legion: %s\n", error.c_str());
    return 1;
  }
  std::printf("legion: %s\n", host.glDescription().c_str());
  // Screenshot runs stay silent; a window plays sound when a device is there.
  Audio::Init(!cl.screenshot.empty());
  SoundLibrary::Build();
  {
    // The soldiers' and power-ups' pictures for the interface, drawn once before the first scene.
    const auto start = std::chrono::steady_clock::now();
    const int drawn = ModelPictures::Render(host.renderer());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (cl.stats || std::getenv("LEGION_RENDER_STATS"))
      std::printf("legion: %d pictures drawn in %.1f ms\n", drawn, ms);
  }
  engine.LoadScene(0);
  int status = host.Run(engine);
  if (cl.stats) PrintStats();
  SoundLibrary::Clear();
  Audio::Shutdown();
  if (play.reporter && play.reporter->failed()) status = 1;
  if (saves.seen > 0 && session.store && !session.store->LastError().empty()) status = 1;
  return status;
}
