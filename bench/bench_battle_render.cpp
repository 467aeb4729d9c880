// The render cost of a real battle frame: the largest level design's battle, played by the
// built-in bot up to the first landing and then drawn each frame offscreen at 720 x 1280 (SDL's
// offscreen driver: EGL on Mesa's llvmpipe on a machine without a GPU), the scene, the world
// bars, the interface and the overlay pass, finished with glFinish. Its draw calls, triangles
// (shadowTriangles: the shadow map's part of them) and instances depend only on the scene and
// the camera, not on the machine: the renderer picks each object's level of detail from its
// size in the camera's screen pixels. cpuMs is the time spent in the render calls before
// glFinish waits for the rasteriser: gathering, culling, sorting, packing, and llvmpipe's
// vertex work, which runs on the calling thread. A second run draws the next frames into a
// 1 x 1 drawable, the same meshes with next to nothing to fill (a viewport under a pixel, the
// minimap's, is skipped). The thread count of llvmpipe follows LP_NUM_THREADS.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>

#include "OffscreenGl.h"
#include "app/AutoplayBot.h"
#include "match/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/UiRenderer.h"
#include "scene/BootScene.h"
#include "scene/GameData.h"
#include "scene/GameScene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

using namespace OffscreenGl;

// The largest design's battle, reached by the bot, shared by both runs.
struct Battle {
  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<AutoplayBot> bot;
  std::string error;
  bool ok = false;

  Battle() {
    if (!GameData::Use(GameData::DefaultDirectory(), &error)) return;
    const int level = static_cast<int>(GameData::Current().levels.size());
    store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
    Time::Reset();
    Input::Reset();
    Screen::SetSize(kWidth, kHeight);
    engine = std::make_unique<Engine>(7);
    engine->RegisterScene(0, BuildBootScene);
    engine->RegisterScene(1, BuildGameScene);
    AutoplayBot::Options options;
    options.levelFrom = level;
    options.frameTime = kFrame;
    bot = std::make_unique<AutoplayBot>(options);
    engine->LoadScene(0);
    auto landed = [&] {
      Scene* s = engine->scene();
      GameManager* gm = s ? s->FindObjectOfType<GameManager>() : nullptr;
      return gm && gm->currentLevel == level && gm->oneLanded;
    };
    int guard = 0;
    while (!landed() && ++guard < 60 * 60 * 20) Step(nullptr);
    ok = landed();
    if (!ok) error = "the bot never reached the battle";
  }
  ~Battle() {
    engine.reset();
    PlayerPrefs::SetStore(nullptr);
  }
  void Step(const std::function<void()>* draw) {
    Input::BeginFrame();
    bot->Step(*engine);
    if (draw)
      engine->Frame(kFrame, *draw);
    else
      engine->Frame(kFrame);
  }
};

Battle& TheBattle() {
  static Battle b;
  return b;
}

void Run(benchmark::State& state, int w, int h) {
  Gl& gl = Context();
  if (!gl.ok) {
    state.SkipWithError(("no GL: " + gl.error).c_str());
    return;
  }
  Battle& battle = TheBattle();
  if (!battle.ok) {
    state.SkipWithError(battle.error.c_str());
    return;
  }
  double cpuSeconds = 0;
  const std::function<void()> draw = [&] {
    const auto start = std::chrono::steady_clock::now();
    if (Scene* s = battle.engine->scene()) {
      gl.renderer.Render(*s, w, h);
      UiRenderer::DrawAll(*s);
    }
    gl.renderer.RenderOverlay(w, h);
    cpuSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    glFinish();
  };
  for (int i = 0; i < 5; ++i) battle.Step(&draw);  // uploads and first-use costs out of the way
  cpuSeconds = 0;
  double drawCalls = 0, triangles = 0, instances = 0, shadowCalls = 0, shadowTriangles = 0,
         shadowCasters = 0;
  int maxDrawCalls = 0;
  long long maxTriangles = 0;
  for (auto _ : state) {
    battle.Step(&draw);
    const Renderer::Stats& st = gl.renderer.stats();
    drawCalls += st.drawCalls;
    triangles += static_cast<double>(st.triangles);
    instances += st.instances;
    shadowCalls += st.shadowDrawCalls;
    shadowTriangles += static_cast<double>(st.shadowTriangles);
    shadowCasters += st.shadowCasters;
    maxDrawCalls = std::max(maxDrawCalls, st.drawCalls);
    maxTriangles = std::max(maxTriangles, st.triangles);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["drawCalls"] = drawCalls / n;
  state.counters["maxDrawCalls"] = maxDrawCalls;
  state.counters["shadowDrawCalls"] = shadowCalls / n;
  state.counters["triangles"] = triangles / n;
  state.counters["maxTriangles"] = static_cast<double>(maxTriangles);
  state.counters["shadowTriangles"] = shadowTriangles / n;
  state.counters["shadowCasters"] = shadowCasters / n;
  state.counters["instances"] = instances / n;
  state.counters["cpuMs"] = 1000.0 * cpuSeconds / n;
  const char* threads = std::getenv("LP_NUM_THREADS");
  state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "default"));
}

// Frame time includes the frame's logic and physics (a fraction of a millisecond, see
// bench_level); the render phase dominates.
void BM_BattleRender(benchmark::State& state) {
  Run(state, kWidth, kHeight);
}
BENCHMARK(BM_BattleRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

void BM_BattleRenderCpuOnly(benchmark::State& state) {
  Run(state, 1, 1);
}
BENCHMARK(BM_BattleRenderCpuOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
