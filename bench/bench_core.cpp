// The frame loop's own cost: what the runtime adds before any game logic runs.
#include <benchmark/benchmark.h>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace {

// Four benchmarks each load a Scene with one kind of work (updating components, waiting
// coroutines, delayed calls or inactive objects) and time whole frames through Frame. Ticker and
// WaitLoop only bump a counter, so nearly all the measured time is the runtime's dispatch. Each
// benchmark resets Time before making its Scene, so clock state doesn't carry over between runs.
class Ticker : public Component {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
  void Tick() { ++ticks; }
  // BM_DelayedCalls names Tick by string, and this table pairs that name with the method. It is
  // static because the returned span only points at it.
  std::span<const Callable> Callables() const override {
    static const Callable table[] = {LEGION_CALLABLE(Ticker, Tick)};
    return table;
  }
};

// Never finishes: each resume adds one and waits again, so the number of waiting routines stays
// constant. The counter must outlive the frames that resume it.
Routine WaitLoop(int* counter) {
  for (;;) {
    co_await NextFrame{};
    ++*counter;
  }
}

void Frame(Scene& s) {
  Time::BeginFrame(1.0f / 60.0f);
  s.RunFrame();
}

void BM_UpdateComponents(benchmark::State& state) {
  Time::Reset();
  Scene scene;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) scene.CreateObject("t").AddComponent<Ticker>();
  // An untimed frame keeps first-frame work out of the measurement.
  Frame(scene);
  for (auto _ : state) Frame(scene);
  state.counters["components"] = n;
}
BENCHMARK(BM_UpdateComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ResumeWaitingRoutines(benchmark::State& state) {
  Time::Reset();
  Scene scene;
  int counter = 0;
  const int n = static_cast<int>(state.range(0));
  auto& owner = scene.CreateObject("o").AddComponent<Ticker>();
  for (int i = 0; i < n; ++i) owner.StartCoroutine(WaitLoop(&counter));
  Frame(scene);
  for (auto _ : state) Frame(scene);
  state.counters["routines"] = n;
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_ResumeWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DelayedCalls(benchmark::State& state) {
  Time::Reset();
  Scene scene;
  const int n = static_cast<int>(state.range(0));
  std::vector<Ticker*> owners;
  // With 1000 calls, i % 100 gives each owner ten per iteration.
  for (int i = 0; i < 100; ++i) owners.push_back(&scene.CreateObject("o").AddComponent<Ticker>());
  for (auto _ : state) {
    // A thousand calls scheduled and all fired within the next frame.
    for (int i = 0; i < n; ++i) owners[i % owners.size()]->Invoke("Tick", 0.0f);
    Frame(scene);
  }
  state.counters["calls"] = n;
}
BENCHMARK(BM_DelayedCalls)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameWithInactivePool(benchmark::State& state) {
  // Pools park many inactive objects; an idle frame should not pay for them much.
  Time::Reset();
  Scene scene;
  for (int i = 0; i < 5000; ++i) {
    GameObject& g = scene.CreateObject("pooled");
    g.AddComponent<Ticker>();
    // Deactivated before any frame has run, so no Ticker here enters a frame active.
    g.SetActive(false);
  }
  for (auto _ : state) Frame(scene);
}
BENCHMARK(BM_IdleFrameWithInactivePool)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
