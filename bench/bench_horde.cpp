// A horde battle of a thousand (bench/HordeBattle.h, shared with the browser's benchmark): a
// launch of two hundred in the horde's first wave, a thousand strong, every frame of their fight
// timed headless (the game runs on one thread), its logic and its physics steps apart, with the
// heap allocations made inside it and who is fighting; then the same fight drawn offscreen at
// 720 x 1280 for its draw calls and triangles.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "BotBench.h"
#include "HordeBattle.h"
#include "OffscreenGl.h"
#include "match/BattleCensus.h"
#include "match/GameManager.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiRenderer.h"

namespace {

using namespace BotBench;

HordeBattle& TheBattle() {
  static HordeBattle b(LEGION_SOURCE_DIR "/bench/data/horde.json");
  return b;
}

void BM_HordeBattleFrame(benchmark::State& state) {
  HordeBattle& battle = TheBattle();
  if (!battle.ok()) {
    state.SkipWithError(battle.error().c_str());
    return;
  }
  HordeTally tally(battle);
  for (auto _ : state) tally.Frame();
  const BattleCensus& atStart = tally.atStart();
  state.counters["enemiesAtStart"] = atStart.enemies;
  state.counters["oursAtStart"] = atStart.PlayerSide();
  state.counters["soldiersThrown"] = battle.thrown();
  state.counters["oursMost"] = battle.mostOurs();
  // The field over the counted frames: on average, and at the end of them.
  state.counters["enemiesMean"] = tally.enemiesMean();
  state.counters["oursMean"] = tally.oursMean();
  state.counters["enemiesLeast"] = tally.enemiesLeast();
  state.counters["oursLeast"] = tally.oursLeast();
  state.counters["enemiesFallen"] = tally.enemiesFallen();
  state.counters["reserveLeft"] = tally.reserveLeft();
  // Units at a foe a frame: enemies and soldiers within reach of theirs, card units shooting.
  state.counters["fightingMean"] = tally.fightingMean();
  state.counters["fightingMost"] = tally.fightingMost();
  state.counters["enemiesInReach"] = tally.enemiesInReachMean();
  state.counters["soldiersInReach"] = tally.soldiersInReachMean();
  state.counters["unitsShooting"] = tally.unitsShootingMean();
  state.counters["fightingFrames"] = tally.frames();
  state.counters["logicMs"] = tally.logicMs();
  state.counters["physicsMs"] = tally.physicsMs();
  state.counters["frameMs"] = tally.frameMs();
  // What one unit at a foe costs of the frame, logic and physics together.
  state.counters["usPerFighter"] = tally.usPerFighter();
  state.counters["allocsPerFrame"] = tally.allocationsPerFrame();
  state.counters["bulletAllocsPerFrame"] = tally.bulletAllocationsPerFrame();
  state.counters["allocs"] = static_cast<double>(tally.allocations());
  state.counters["bulletAllocs"] = static_cast<double>(tally.bulletAllocations());
}
BENCHMARK(BM_HordeBattleFrame)->Iterations(kHordeFrames)->Unit(benchmark::kMillisecond);

// The same fight drawn offscreen at 720 x 1280 (see bench_battle_render): what its draw calls
// and triangles are with a thousand enemies on the field.
void BM_HordeBattleDraw(benchmark::State& state) {
  OffscreenGl::Gl& gl = OffscreenGl::Context();
  if (!gl.ok) {
    state.SkipWithError(("no GL: " + gl.error).c_str());
    return;
  }
  HordeBattle& battle = TheBattle();
  if (!battle.ok()) {
    state.SkipWithError(battle.error().c_str());
    return;
  }
  BotGame& game = battle.game();
  double cpuSeconds = 0;
  const std::function<void()> draw = [&] {
    const auto start = std::chrono::steady_clock::now();
    if (Scene* s = game.Manager() ? &game.Manager()->scene() : nullptr) {
      gl.renderer.Render(*s, OffscreenGl::kWidth, OffscreenGl::kHeight);
      UiRenderer::DrawAll(*s);
    }
    gl.renderer.RenderOverlay(OffscreenGl::kWidth, OffscreenGl::kHeight);
    cpuSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    glFinish();
  };
  auto step = [&] {
    game.BotMove();
    game.EngineFrame(draw);
  };
  for (int i = 0; i < 5; ++i) step();  // uploads and first-use costs out of the way
  cpuSeconds = 0;
  double drawCalls = 0, triangles = 0, shadowTriangles = 0, instances = 0;
  int maxDrawCalls = 0;
  long long maxTriangles = 0;
  for (auto _ : state) {
    step();
    const Renderer::Stats& st = gl.renderer.stats();
    drawCalls += st.drawCalls;
    triangles += static_cast<double>(st.triangles);
    shadowTriangles += static_cast<double>(st.shadowTriangles);
    instances += st.instances;
    maxDrawCalls = std::max(maxDrawCalls, st.drawCalls);
    maxTriangles = std::max(maxTriangles, st.triangles);
  }
  const double n = static_cast<double>(state.iterations());
  GameManager* gm = game.Manager();
  state.counters["enemiesLeft"] = gm ? static_cast<double>(gm->currentEnemies.size()) : 0;
  state.counters["drawCalls"] = drawCalls / n;
  state.counters["maxDrawCalls"] = maxDrawCalls;
  state.counters["triangles"] = triangles / n;
  state.counters["maxTriangles"] = static_cast<double>(maxTriangles);
  // The shadow map's part of the triangles, and the objects drawn.
  state.counters["shadowTriangles"] = shadowTriangles / n;
  state.counters["instances"] = instances / n;
  state.counters["cpuMs"] = 1000.0 * cpuSeconds / n;
}
BENCHMARK(BM_HordeBattleDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);

}  // namespace

BENCHMARK_MAIN();
