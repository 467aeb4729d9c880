// legion: the game window, or the headless runner with --headless.
#include <cstdio>
#include <string>

#include "platform/app/CommandLine.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/SdlHost.h"
#include "platform/core/Engine.h"
#include "scene/DemoScene.h"

namespace {
constexpr int kHeadlessDemoFrames = 600;
}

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

  Engine engine(cl.seed);
  // Scene 0 is the demo until the game's own boot scene takes its place.
  engine.RegisterScene(0, BuildDemoScene);

  if (cl.headless) {
    HeadlessHost host;
    host.width = cl.width;
    host.height = cl.height;
    host.frames = cl.frames > 0 ? cl.frames : kHeadlessDemoFrames;
    if (cl.frames < 0)
      std::printf("legion: running the headless demo for %d frames\n", host.frames);
    engine.LoadScene(0);
    const int ran = host.Run(engine);
    std::printf("legion: ran %d frames\n", ran);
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
  engine.LoadScene(0);
  return host.Run(engine);
}
