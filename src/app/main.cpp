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
#include "app/StateHash.h"
#include "app/WorldCheck.h"
#include "match/HordeStart.h"
#include "match/StoredValues.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/JsonLinesAnalyticsSink.h"
#include "platform/app/Application.h"
#include "platform/app/CommandLine.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/SdlHost.h"
#include "platform/app/StopSignals.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/StartupSteps.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "platform/store/StoreLock.h"
#include "scene/BootScene.h"
#include "scene/DemoScene.h"
#include "scene/GameData.h"
#include "scene/GameScene.h"
#include "scene/ModelPictures.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

constexpr int kHeadlessFrames = 600;
// What each frame of a window spends making the sounds, after the first frame: about a quarter
// of a 60 Hz frame, so the music asked for is there within a second or so and no frame stalls.
constexpr double kSoundMakingPerFrame = 0.004;

// One line on stderr; returns `status` for the caller to exit with.
int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "legion: %s\n", message.c_str());
  return status;
}

std::string DataDirectory(const CommandLine& cl) {
  return cl.data.empty() ? GameData::DefaultDirectory() : cl.data;
}

// What the game keeps open for the whole run: the store's lock, the store, the analytics file.
struct Session {
  std::unique_ptr<StoreLock> lock;
  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<JsonLinesAnalyticsSink> analytics;
  // The stored level when the run began; 0 on a fresh store.
  int startLevel = 0;
  ~Session() {
    Analytics::SetSink(nullptr);
    PlayerPrefs::SetStore(nullptr);
  }
};

// Loads the data files and opens the store; on failure prints one line and returns false.
bool OpenSession(const CommandLine& cl, Session& session) {
  std::string error;
  if (!GameData::Use(DataDirectory(cl), &error)) return Fail(error, false);
  const std::string storePath = cl.store.empty() ? ProgressStore::DefaultPath() : cl.store;
  // Taken before the store is read or created: a second game on it writes nothing at all.
  session.lock = StoreLock::Acquire(storePath, &error);
  if (!session.lock) return Fail(error, false);
  session.store = ProgressStore::Open(storePath, &error);
  // Never overwritten: the player's file stays as it is for them to look at.
  if (!session.store) return Fail(error, false);
  session.startLevel = session.store->GetInt("currentLevel", 0);
  PlayerPrefs::SetStore(session.store.get());
  session.analytics = JsonLinesAnalyticsSink::Open(DefaultAnalyticsPath(storePath), &error);
  if (session.analytics)
    Analytics::SetSink(session.analytics.get());
  else
    Fail("analytics off: " + error, 0);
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
  // With --replay, --levels and --seed say what the record must have been made with.
  if (cl.horde && !cl.autoplay) {
    error = "--horde tells the bot what to play: add --autoplay";
    return false;
  }
  if (cl.horde && (cl.levelFrom > 0 || !cl.record.empty())) {
    error = "--horde plays one run from the store's level: drop --levels and --record";
    return false;
  }
  if (cl.hordeWave > 0 && !cl.horde) {
    error = "--horde-wave says where the bot's horde run starts: add --horde";
    return false;
  }
  if (cl.hordeWave > StoredValues::kHighestHordeWave) {
    error = "--horde-wave wants a wave from 1 to " +
            std::to_string(StoredValues::kHighestHordeWave) + ", not " +
            std::to_string(cl.hordeWave);
    return false;
  }
  if (!cl.hashLog.empty() && !cl.headless) {
    error = "--hash-log needs --headless";
    return false;
  }
  if (cl.levelFrom > 0 && !cl.autoplay && cl.replay.empty()) {
    error = "--levels tells the bot what to play: add --autoplay";
    return false;
  }
  return true;
}

// Reads the record of --replay and takes its seed, screen and frame time. False with one line.
bool LoadReplay(CommandLine& cl, std::optional<InputRecording>& replay, std::string& error) {
  replay.emplace();
  if (!InputRecording::Load(cl.replay, *replay, error)) return false;
  if (cl.seedGiven && cl.seed != replay->seed) {
    error = cl.replay + ": recorded with --seed " + std::to_string(replay->seed) + ", not " +
            std::to_string(cl.seed);
    return false;
  }
  if (cl.levelFrom > 0 && (cl.levelFrom != replay->levelFrom || cl.levelTo != replay->levelTo)) {
    error = cl.replay + ": recorded with --levels " + std::to_string(replay->levelFrom) + "-" +
            std::to_string(replay->levelTo) + ", not " + std::to_string(cl.levelFrom) + "-" +
            std::to_string(cl.levelTo);
    return false;
  }
  cl.seed = replay->seed;
  cl.width = replay->width;
  cl.height = replay->height;
  return true;
}

// A replay reproduces its run only from the same start: the same data and the same stored
// level. False with one line when the start differs; an old record without checks is played
// with a note that nothing is compared.
bool CheckReplayStart(const CommandLine& cl, const InputRecording& replay, const Session& session,
                      std::string& error) {
  if (!replay.Checked()) {
    Fail(cl.replay + ": a record of version " + std::to_string(replay.version) +
             " holds no state checks: this replay is unchecked",
         0);
    return true;
  }
  if (HashDataFolder(DataDirectory(cl)) != replay.dataHash) {
    error = cl.replay + ": recorded on other data than " + DataDirectory(cl);
    return false;
  }
  if (session.startLevel != replay.storeLevel) {
    error = cl.replay + ": recorded on a store at level " + std::to_string(replay.storeLevel) +
            ", this one is at level " + std::to_string(session.startLevel);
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
    Fail(store->LastError(), 0);
    return true;
  }
};

// A signal ended the frame loop: what the frames since the last flush wrote is saved now, at
// the frame boundary, and the run closes as a normal one does. False when the save failed.
bool SaveOnStopSignal(const Session& session) {
  const int signal = Application::stopSignal();
  if (signal == 0) return true;
  if (session.store && !session.store->Save())
    return Fail(std::string(StopSignals::Name(signal)) + ": " + session.store->LastError(), false);
  std::printf("legion: %s: progress saved, closing\n", StopSignals::Name(signal));
  return true;
}

// Compares a replay with its record's checks as the frames go by.
struct ReplayWatch {
  const InputRecording* record = nullptr;
  std::size_t next = 0;
  // False, with one line on stderr, at the first check the frame's state fails.
  bool AfterFrame(int frame, const Scene* scene) {
    if (!record || next >= record->checks.size() || record->checks[next].frame != frame)
      return true;
    const StateDigest& recorded = record->checks[next++].digest;
    const StateDigest played = scene ? DigestState(*scene) : StateDigest{};
    if (played == recorded) return true;
    return Fail("replay differs from the recording at frame " + std::to_string(frame) + ": its " +
                    DifferingParts(played, recorded) + " differ",
                false);
  }
};

// --hash-log: the digest of every frame, and the named values of --dump-frame, so two runs
// of the same game (natively and in the browser) can be laid side by side.
struct HashLog {
  std::FILE* file = nullptr;
  bool owned = false;
  int dumpFrame = -1;
  bool Open(const CommandLine& cl, std::string& error) {
    dumpFrame = cl.dumpFrame;
    if (cl.hashLog.empty()) return true;
    if (cl.hashLog == "-") {
      file = stdout;
      return true;
    }
    file = std::fopen(cl.hashLog.c_str(), "w");
    owned = file != nullptr;
    if (!file) error = cl.hashLog + ": cannot write the hash log";
    return file != nullptr;
  }
  void AfterFrame(int frame, const Scene* scene) {
    if (!file) return;
    const std::string line = HashLogLine(frame, scene ? DigestState(*scene) : StateDigest{});
    std::fputs(line.c_str(), file);
    if (frame == dumpFrame && scene) std::fputs(DumpState(*scene).c_str(), file);
  }
  ~HashLog() {
    if (owned) std::fclose(file);
  }
};

// The bot's side of a run: the player, the level lines and the record being kept.
struct Autoplay {
  std::unique_ptr<AutoplayBot> bot;
  std::unique_ptr<LevelReporter> reporter;
  InputRecording record;
};

// The headless run: the bot, a replay or the plain game for a number of frames. Returns the
// exit status.
int RunHeadless(const CommandLine& cl, Engine& engine, Session& session, Autoplay& play,
                const std::optional<InputRecording>& replay) {
  Audio::Init(true);
  SoundLibrary::Build();
  HeadlessHost host;
  host.width = cl.width;
  host.height = cl.height;
  if (replay) host.frameTime = replay->frameTime;
  host.frames = cl.frames > 0 ? cl.frames : kHeadlessFrames;
  if (cl.autoplay && cl.frames < 0) host.frames = INT_MAX;  // until the levels are played
  if (replay) host.frames = static_cast<int>(replay->FrameCount());
  const bool playing = cl.autoplay || replay;
  if (cl.frames < 0 && !playing)
    std::printf("legion: running the headless %s for %d frames\n", cl.demo ? "demo" : "game",
                host.frames);
  const bool recording = !cl.record.empty();
  if (cl.autoplay) {
    AutoplayBot::Options options;
    options.levelFrom = cl.horde ? GameData::Current().horde.unlockLevel : cl.levelFrom;
    options.horde = cl.horde;
    options.frameTime = host.frameTime;
    play.bot = std::make_unique<AutoplayBot>(options);
    InputRecording& r = play.record;
    r.seed = cl.seed;
    r.width = cl.width;
    r.height = cl.height;
    r.frameTime = host.frameTime;
    r.levelFrom = cl.levelFrom;
    r.levelTo = cl.levelTo;
    if (recording) r.dataHash = HashDataFolder(DataDirectory(cl));
    r.storeLevel = session.startLevel;
  }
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
  // LEGION_CHECK_WORLD=1 (scripts/soak) stops the run at the first object with a pose that
  // is not a number or that has left the world.
  const bool checkWorld = std::getenv("LEGION_CHECK_WORLD") != nullptr;
  ReplayWatch replayWatch{replay ? &*replay : nullptr};
  HashLog hashLog;
  if (std::string error; !hashLog.Open(cl, error)) return Fail(error, 1);
  bool stopped = false;  // by a failed save, a broken world or a replay gone its own way
  host.afterFrame = [&](int frame) {
    if (saves.Check(session.store.get())) {
      stopped = true;
      Application::Quit();
      return;
    }
    if (std::string problem;
        checkWorld && engine.scene() && !CheckWorld(*engine.scene(), problem)) {
      Fail("frame " + std::to_string(frame) + ": " + problem, 0);
      stopped = true;
      Application::Quit();
      return;
    }
    hashLog.AfterFrame(frame, engine.scene());
    if (recording && engine.scene()) play.record.AddCheck(frame, DigestState(*engine.scene()));
    if (!replayWatch.AfterFrame(frame, engine.scene())) {
      stopped = true;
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
  const bool signalSaved = SaveOnStopSignal(session);
  std::printf("legion: ran %d frames\n", ran);
  if (cl.stats) PrintStats();
  SoundLibrary::Clear();
  Audio::Shutdown();
  int status = 0;
  std::string error;
  if (recording && !play.record.Save(cl.record, error)) status = Fail(error, 1);
  if (play.reporter && play.reporter->failed()) status = 1;
  if (stopped || !signalSaved) status = 1;
  return status;
}

// The window: the player, or the bot when --autoplay. Returns the exit status.
int RunWindow(const CommandLine& cl, Engine& engine, Session& session, Autoplay& play) {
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
  // The window stays on the last outcome for a few seconds, hands off, so its panel is seen
  // and its fanfare or sting heard before the game closes.
  double finishedAt = -1;
  if (cl.autoplay) {
    // The window's bot: the level lines for the frame just shown, then the next frame's finger.
    AutoplayBot::Options botOptions;
    botOptions.levelFrom = cl.horde ? GameData::Current().horde.unlockLevel : cl.levelFrom;
    botOptions.horde = cl.horde;
    play.bot = std::make_unique<AutoplayBot>(botOptions);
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
  // All that comes once the window and its renderer are open, up to the first scene.
  auto ready = [&] {
    std::printf("legion: %s\n", host.glDescription().c_str());
    // At once, for a script that waits for the window to be open.
    std::fflush(stdout);
    // What the first frame (the boot scene's title) does not need is made after it, a little in
    // each frame: the sound device is opened after the first frame (a browser plays nothing
    // before the player's first touch anyway), then the soldiers' and power-ups' pictures for the
    // interface are drawn, one a frame without waiting for the GPU, and the sounds are made (see
    // SoundLibrary). A screenshot is taken of a fixed frame whatever the machine, silent: there
    // everything is made before the first frame.
    const bool stats = cl.stats || std::getenv("LEGION_RENDER_STATS");
    if (cl.screenshot.empty()) {
      SoundLibrary::Begin();
      host.afterFrame = [&host, stats](int frame) {
        if (frame == 1) Audio::Init(false);
        if (frame < 2) return;
        ModelPictures::RenderLater(host.renderer());
        if (SoundLibrary::built() || SoundLibrary::MakeFor(kSoundMakingPerFrame)) return;
        const SoundLibrary::Making& m = SoundLibrary::making();
        char line[160];
        std::snprintf(line, sizeof line, "%d pieces in %.1f ms, longest %.1f ms, ready at frame %d",
                      m.pieces, m.ms, m.longestMs, frame + 1);
        if (stats) std::printf("legion: sounds made: %s\n", line);
        SdlHost::TellPage("legionSounds", line);
      };
    } else {
      Audio::Init(true);
      SoundLibrary::Build();
      const auto start = std::chrono::steady_clock::now();
      const int drawn = ModelPictures::Render(host.renderer());
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      if (stats) std::printf("legion: %d pictures drawn in %.1f ms\n", drawn, ms);
    }
    StartupSteps::Mark("sounds and pictures");
    engine.LoadScene(0);
    StartupSteps::Mark("first scene");
  };
#ifdef __EMSCRIPTEN__
  // The browser opens the window, the renderer and the first scene each in a task of its own
  // and then runs the frames; this never returns, and the objects here stay as they are.
  host.StartInSteps(engine, ready);
  return 0;
#endif
  std::string error;
  if (!host.Open(error)) return Fail(error, 1);
  ready();
  int status = host.Run(engine);
  if (!SaveOnStopSignal(session)) status = 1;
  if (cl.stats) PrintStats();
  SoundLibrary::Clear();
  Audio::Shutdown();
  if (play.reporter && play.reporter->failed()) status = 1;
  if (saves.seen > 0 && session.store && !session.store->LastError().empty()) status = 1;
  return status;
}

// The whole program; returns the exit status.
int Run(int argc, char** argv) {
  CommandLine cl;
  std::string error;
  if (!CommandLine::Parse(argc, argv, cl, error)) return Fail(error, 2);
  if (cl.help) {
    std::fputs(CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::puts(CommandLine::VersionLine().c_str());
    return 0;
  }
  if (!CheckCombinations(cl, error)) return Fail(error, 2);
  StopSignals::Install();
  // A replay runs with the seed, screen and frame time it was recorded with.
  std::optional<InputRecording> replay;
  if (!cl.replay.empty() && !LoadReplay(cl, replay, error)) return Fail(error, 1);
  // A record that cannot be written is told before the run, not after it.
  if (!cl.record.empty() && !InputRecording::CheckWritable(cl.record, error)) return Fail(error, 1);

  // A developer's check from a chosen wave; the player's runs start at the first.
  HordeStart::SetCheckWave(cl.hordeWave);
  StartupSteps::Begin();
  Session session;
  Engine engine(cl.seed);
  if (cl.demo) {
    engine.RegisterScene(0, BuildDemoScene);
  } else {
    if (!OpenSession(cl, session)) return 1;
    if (replay && !CheckReplayStart(cl, *replay, session, error)) return Fail(error, 1);
    engine.RegisterScene(0, BuildBootScene);
    engine.RegisterScene(1, BuildGameScene);
  }

  StartupSteps::Mark("data and store");
  Autoplay play;
  if (cl.autoplay || replay)
    play.reporter =
        cl.horde ? std::make_unique<LevelReporter>(LevelReporter::Horde(stdout))
                 : std::make_unique<LevelReporter>(replay ? replay->levelTo : cl.levelTo, stdout);
  if (cl.headless) return RunHeadless(cl, engine, session, play, replay);
  return RunWindow(cl, engine, session, play);
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(argc, argv);
#ifdef __EMSCRIPTEN__
  // A page's runtime outlives main, so it would never learn how a run ended. Main returns in
  // the browser only when the run is over (the window's frames go on in the browser's loop):
  // a headless run that finished, or options refused. The page's onExit gets the status.
  emscripten_force_exit(status);
#endif
  return status;
}
