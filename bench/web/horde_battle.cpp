// bench_horde's battle in the browser: the same plan, engine seed and frames
// (bench/HordeBattle.h), played in the page with nothing drawn, printing the engine's logic and
// physics time a frame of the counted frames and who fought in them. scripts/web-bench --horde
// builds it (the legion_web_horde_bench target) and runs it in headless chromium next to the
// desktop's bench_horde. The plan is packed with the program at /bench/horde.json.
#include <emscripten.h>

#include <cstdio>
#include <memory>

#include "HordeBattle.h"
#include "platform/core/FrameStats.h"

namespace {

int Run() {
  using namespace BotBench;
  const double setupStart = FrameStats::Now();
  auto battle = std::make_unique<HordeBattle>("/bench/horde.json");
  if (!battle->ok()) {
    std::fprintf(stderr, "horde_battle: %s\n", battle->error().c_str());
    return 1;
  }
  const double setup = FrameStats::Now() - setupStart;
  HordeTally tally(*battle);
  // A profile of the run (web/test/run.mjs --profile) covers these frames alone.
  EM_ASM(console.profile('battle'));
  const double start = FrameStats::Now();
  for (int i = 0; i < kHordeFrames; ++i) tally.Frame();
  const double wall = FrameStats::Now() - start;
  EM_ASM(console.profileEnd('battle'));
  std::printf(
      "horde: %d fighting frames of %d; logic mean %.4f ms; physics mean %.4f ms; frame with the "
      "bot %.4f ms; fighting mean %.1f, enemies mean %.1f, ours mean %.1f, %d enemies fell; "
      "%llu allocations, %llu in Bullet; %.1f s to reach the battle\n",
      tally.frames(), kHordeFrames, tally.logicMs(), tally.physicsMs(), wall / kHordeFrames,
      tally.fightingMean(), tally.enemiesMean(), tally.oursMean(), tally.enemiesFallen(),
      static_cast<unsigned long long>(tally.allocations()),
      static_cast<unsigned long long>(tally.bulletAllocations()), setup / 1000.0);
  return 0;
}

}  // namespace

int main() {
  const int status = Run();
  // The page's runtime outlives main: the runner learns the status from onExit.
  emscripten_force_exit(status);
  return status;
}
