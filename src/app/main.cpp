// legion: the game window, or the headless runner with --headless.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/JsonLinesAnalyticsSink.h"
#include "platform/app/CommandLine.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/SdlHost.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Engine.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "scene/BootScene.h"
#include "scene/DemoScene.h"
#include "scene/GameData.h"
#include "scene/GameScene.h"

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
  if (cl.autoplay || !cl.record.empty() || !cl.replay.empty()) {
    std::fprintf(stderr, "legion: --autoplay, --record and --replay are not available in this build\n");
    return 2;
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

  if (cl.headless) {
    Audio::Init(true);
    SoundLibrary::Build();
    HeadlessHost host;
    host.width = cl.width;
    host.height = cl.height;
    host.frames = cl.frames > 0 ? cl.frames : kHeadlessFrames;
    if (cl.frames < 0)
      std::printf("legion: running the headless %s for %d frames\n", cl.demo ? "demo" : "game",
                  host.frames);
    engine.LoadScene(0);
    const int ran = host.Run(engine);
    std::printf("legion: ran %d frames\n", ran);
    SoundLibrary::Clear();
    Audio::Shutdown();
    return 0;
  }

  SdlHost::Options options;
  options.width = cl.width;
  options.height = cl.height;
  options.sizeGiven = cl.sizeGiven;
  options.frames = cl.frames;
  options.screenshot = cl.screenshot;
  options.gles = cl.gles;
  SdlHost host(options);
  if (!host.Open(error)) {
    std::fprintf(stderr, "legion: %s\n", error.c_str());
    return 1;
  }
  std::printf("legion: %s\n", host.glDescription().c_str());
  // Screenshot runs stay silent; a window plays sound when a device is there.
  Audio::Init(!cl.screenshot.empty());
  SoundLibrary::Build();
  engine.LoadScene(0);
  const int status = host.Run(engine);
  SoundLibrary::Clear();
  Audio::Shutdown();
  return status;
}
