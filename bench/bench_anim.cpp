// Animation cost per frame: rigs evaluating their controllers and writing part poses.
#include <benchmark/benchmark.h>

#include "platform/anim/AnimDemo.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace {

void BM_AnimatedRigs(benchmark::State& state) {
  Time::Reset();
  Scene scene(5);
  const int n = static_cast<int>(state.range(0));
  AnimDemo::BuildRow(scene, {0, 1, 0}, n);
  for (int i = 0; i < 30; ++i) {  // past Start and the first cross-fades
    Time::BeginFrame(1.0f / 60.0f);
    scene.RunFrame();
  }
  for (auto _ : state) {
    Time::BeginFrame(1.0f / 60.0f);
    scene.RunFrame();
  }
  state.counters["rigs"] = n;
}
BENCHMARK(BM_AnimatedRigs)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
