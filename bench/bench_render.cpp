// The render cost of a battle-sized frame: 300 soldiers of ten box and capsule
// parts each, 200 live particles and 100 health bars drawn through Draw2D, at a
// 720 x 1280 portrait drawable. It renders through SDL's offscreen driver (EGL on
// Mesa's llvmpipe on a machine without a GPU) and waits for the frame with
// glFinish, so the time is the whole frame's drawing. The thread count of
// llvmpipe follows LP_NUM_THREADS (default: one per core).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenGl.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace {

// Two numbers here are tied together: DrawBars takes the head at index i * 3, so kBars * 3 must
// not exceed kSoldiers. Now the last bar reads index 297 of 300. The particle total is 4 * 50 =
// 200.
constexpr int kSoldiers = 300, kBars = 100, kParticleSystems = 4, kParticlesEach = 50;

using namespace OffscreenGl;

// Marches and bobs, so transforms change every frame as animated soldiers' do.
class March : public Component {
 public:
  float phase = 0;
  Vector3 home;
  // The resting place is taken once, and Update adds its offset to it rather than to the current
  // position, so the motion never drifts.
  void Start() override { home = transform().localPosition(); }
  void Update() override {
    // The bob repeats about every 0.79 s and rises at most 0.2. The sway takes a quarter of t, so
    // it swings one unit either way in about 6.3 s.
    const float t = static_cast<float>(Time::time()) * 4 + phase;
    transform().SetLocalPosition(home +
                                 Vector3{0, std::fabs(std::sin(t)) * 0.2f, std::sin(t * 0.25f)});
  }
};

// Adds one mesh as a child of parent, placed in the parent's space, so moving the soldier's root
// carries all its parts. The object is returned so that a caller can keep its transform, as
// BuildBattle does for the heads.
GameObject& Part(Scene& s, Transform& parent, std::shared_ptr<Mesh> mesh, Color c, Vector3 p,
                 Vector3 scale) {
  GameObject& g = s.CreateObject("part", &parent);
  g.transform().SetLocalPosition(p);
  g.transform().SetLocalScale(scale);
  // One material per part, as rigs built from Material::Create(color) have.
  g.AddComponent<MeshRenderer>(std::move(mesh), Material::Create(c));
  return g;
}

// Fills heads in soldier order with pointers into the returned scene, which owns the objects: they
// must not be used once that scene is gone.
std::unique_ptr<Scene> BuildBattle(std::vector<Transform*>& heads) {
  auto scene = std::make_unique<Scene>(3);
  Scene& s = *scene;
  s.BeginConstruction();
  // These settings are static and outlive a scene, so each build starts by clearing what an
  // earlier run set.
  RenderSettings::Reset();
  RenderSettings::skybox =
      SkyMaterial::Create(Color::Hex(0x3E8EE6), Color::Hex(0xD3ECF8), Color::Hex(0xA6D68C));
  RenderSettings::fog = true;
  RenderSettings::fogColor = Color::Hex(0xD3ECF8);

  GameObject& cam = s.CreateObject("cam");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 22, -24});
  cam.transform().LookAt({0, 0, 8});
  cam.AddComponent<Camera>().farClipPlane = 300;
  GameObject& sun = s.CreateObject("sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<Light>();
  GameObject& ground = s.CreateObject("ground");
  ground.transform().SetPosition({0, -1, 20});
  ground.transform().SetLocalScale({120, 2, 160});
  // The ground only receives shadows, as the game's scene builders set it up.
  ground.AddComponent<MeshRenderer>(Mesh::Box(), Material::Create(Color::Hex(0x6AB04C)))
      .castShadows = false;

  for (int i = 0; i < kSoldiers; ++i) {
    // The first 150 soldiers are blue and the rest red; k restarts at 0 for each army, so both use
    // the same grid.
    const bool blue = i < kSoldiers / 2;
    const int k = blue ? i : i - kSoldiers / 2;
    GameObject& root = s.CreateObject("soldier");
    // Fifteen to a row, 1.6 apart, with rows growing away from the other army. For k = 149, x is
    // 11.2 and the row is 9, which puts blue at z = -14.4 and red at 28.4. The front rows stand 14
    // apart.
    root.transform().SetPosition(
        {(k % 15 - 7) * 1.6f, 1, (blue ? 0.0f : 14.0f) + (k / 15) * 1.6f * (blue ? -1 : 1)});
    root.transform().SetEulerAngles({0, blue ? 0.0f : 180.0f, 0});
    const Color team = blue ? Color::Hex(0x2F6FE0) : Color::Hex(0xD8322E);
    Transform& t = root.transform();
    Part(s, t, Mesh::Box(), Color::Lerp(team, Color::black(), 0.4f), {-0.17f, -0.58f, 0},
         {0.3f, 0.84f, 0.32f});
    Part(s, t, Mesh::Box(), Color::Lerp(team, Color::black(), 0.4f), {0.17f, -0.58f, 0},
         {0.3f, 0.84f, 0.32f});
    Part(s, t, Mesh::Box(), team, {0, 0.22f, 0}, {0.78f, 0.82f, 0.46f});
    Part(s, t, Mesh::Box(), Color::Hex(0x3A3F4A), {0, -0.14f, 0}, {0.8f, 0.12f, 0.48f});
    // Keeping the transform, not a position, lets each health bar follow its marching soldier.
    heads.push_back(
        &Part(s, t, Mesh::Capsule(), Color::Hex(0xF2C7A0), {0, 0.9f, 0}, {0.5f, 0.26f, 0.5f})
             .transform());
    Part(s, t, Mesh::Capsule(), Color::Lerp(team, Color::black(), 0.2f), {0, 1.05f, 0},
         {0.56f, 0.16f, 0.56f});
    Part(s, t, Mesh::Capsule(), team, {-0.5f, 0.2f, 0}, {0.22f, 0.34f, 0.22f});
    Part(s, t, Mesh::Capsule(), team, {0.5f, 0.2f, 0}, {0.22f, 0.34f, 0.22f});
    Part(s, t, Mesh::Box(), Color::Hex(0x3A3F4A), {0.52f, 0.1f, 0.45f}, {0.09f, 0.12f, 1.0f});
    Part(s, t, Mesh::Box(), Color::Hex(0x8A6A45), {0, 0.3f, -0.3f}, {0.5f, 0.5f, 0.22f});
    // A different phase for each soldier keeps the army from moving in lockstep.
    root.AddComponent<March>().phase = i * 0.37f;
  }
  for (int i = 0; i < kParticleSystems; ++i) {
    GameObject& g = s.CreateObject("fx");
    // The systems sit at x = -9, -3, 3 and 9, midway between the two front rows.
    g.transform().SetPosition({(i - 1.5f) * 6, 1.5f, 7});
    auto& ps = g.AddComponent<ParticleSystem>();
    // With no automatic play and no emission rate, the particles come from the single Emit burst
    // below.
    ps.playOnAwake = false;
    ps.rateOverTime = 0;
    ps.startLifetime = 1e6f;  // a steady count: every frame draws the same 200
    ps.startSpeed = {0.0f, 0.3f};
    ps.startSize = {0.3f, 0.8f};
    ps.shape = ParticleShape::Sphere;
    ps.radius = 2;
    // Systems 0 and 2 are additive and 1 and 3 are not, so the frame holds both kinds of blending.
    ps.additive = i % 2 == 0;
    ps.startColorMin = Color::Hex(0xFFB040);
    ps.startColorMax = Color::Hex(0xFFE080);
  }
  s.EndConstruction();
  for (ParticleSystem* ps : s.FindObjectsOfType<ParticleSystem>()) ps->Emit(kParticlesEach);
  return scene;
}

void DrawBars(const std::vector<Transform*>& heads) {
  Camera* cam = Camera::main();
  const Sprite* rounded = Sprite::Get("rounded");
  for (int i = 0; i < kBars; ++i) {
    // Every third soldier gets a bar, which gives 50 to each army.
    const Vector3 p = cam->WorldToScreenPoint(heads[i * 3]->position() + Vector3{0, 0.8f, 0});
    // A point at or behind the camera has no meaningful screen position.
    if (p.z <= 0) continue;
    const Rect r{p.x - 30, p.y, 60, 10};
    Draw2D::Quad(r, Color(0, 0, 0, 0.6f), rounded);
    // 37 shares no factor with 100, so the hundred bars get a hundred different fills from 0.3 to
    // 0.993. Bar 3, for example, gives 111 % 100 = 11 and a fill of 0.377.
    Draw2D::FilledQuad(r, Color::Hex(0x4CC35A), rounded, 0.3f + 0.7f * ((i * 37) % 100) / 100.0f,
                       FillMethod::Horizontal);
  }
}

void BM_BattleFrame(benchmark::State& state) {
  Gl& gl = Context();
  if (!gl.ok) {
    state.SkipWithError(("no GL: " + gl.error).c_str());
    return;
  }
  const bool shadows = state.range(0) != 0;
  Screen::SetSize(kWidth, kHeight);
  // Restarting the clock makes each run play the same stretch of the march.
  Time::Reset();
  std::vector<Transform*> heads;
  auto scene = BuildBattle(heads);
  for (Light* l : scene->FindObjectsOfType<Light>())
    l->shadows = shadows ? LightShadows::Soft : LightShadows::None;
  auto frame = [&] {
    // The step is fixed, so the animation advances alike however long a frame takes to draw.
    Time::BeginFrame(1.0f / 60.0f);
    scene->RunFrame([&] {
      DrawBars(heads);
      gl.renderer.Render(*scene, kWidth, kHeight);
      gl.renderer.RenderOverlay(kWidth, kHeight);
      glFinish();
    });
  };
  for (int i = 0; i < 5; ++i) frame();  // uploads and first-use costs out of the way
  for (auto _ : state) frame();
  const Renderer::Stats& st = gl.renderer.stats();
  // A rate counter is divided by elapsed time, which is wall time here because of UseRealTime
  // below.
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = st.drawCalls;
  state.counters["shadowDrawCalls"] = st.shadowDrawCalls;
  state.counters["instances"] = st.instances;
  state.counters["particles"] = st.particles;
  state.counters["overlayTris"] = st.overlayTriangles;
  const char* threads = std::getenv("LP_NUM_THREADS");
  state.SetLabel(std::string(shadows ? "shadows" : "no shadows") +
                 ", LP_NUM_THREADS=" + (threads ? threads : "default"));
  scene.reset();
}
// Argument 1 draws with soft shadows and 0 without. Wall time is used because llvmpipe rasterizes
// on worker threads, whose work the main thread's CPU time would miss.
BENCHMARK(BM_BattleFrame)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The same frame without shadows into a 1 x 1 drawable: what is left is the CPU
// side (gathering, culling, sorting, packing) plus the driver's vertex work.
void BM_BattleFrameCpuOnly(benchmark::State& state) {
  Gl& gl = Context();
  if (!gl.ok) {
    state.SkipWithError(("no GL: " + gl.error).c_str());
    return;
  }
  // Screen keeps the full size here; just the sizes handed to the renderer shrink to 1 x 1.
  Screen::SetSize(kWidth, kHeight);
  Time::Reset();
  std::vector<Transform*> heads;
  auto scene = BuildBattle(heads);
  for (Light* l : scene->FindObjectsOfType<Light>()) l->shadows = LightShadows::None;
  for (auto _ : state) {
    Time::BeginFrame(1.0f / 60.0f);
    scene->RunFrame([&] {
      DrawBars(heads);
      gl.renderer.Render(*scene, 1, 1);
      gl.renderer.RenderOverlay(1, 1);
      glFinish();
    });
  }
  state.counters["drawCalls"] = gl.renderer.stats().drawCalls;
}
BENCHMARK(BM_BattleFrameCpuOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
