// Renders small scenes into a real GL context (SDL's offscreen driver on EGL,
// llvmpipe here) and reads the pixels back.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "platform/core/Sanitizers.h"
#if LEGION_ASAN
#include <sanitizer/lsan_interface.h>
#define LEAKS_IGNORED_BEGIN() __lsan_disable()
#define LEAKS_IGNORED_END() __lsan_enable()
#else
#define LEAKS_IGNORED_BEGIN()
#define LEAKS_IGNORED_END()
#endif

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Light.h"
#include "platform/render/LodGroup.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "support/NeedsGl.h"

namespace {

constexpr int kW = 160, kH = 120;

struct Pixel {
  int r, g, b;
};

class RendererTest : public ::testing::Test {
 protected:
  // Mesa and SDL keep a few small allocations of their own past shutdown;
  // making and dropping the context is excluded from leak checking.
  static void SetUpTestSuite() {
    LEAKS_IGNORED_BEGIN();
    SetUpContext();
    LEAKS_IGNORED_END();
  }
  static void SetUpContext() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      skipReason = std::string("SDL video: ") + SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) {
      skipReason = std::string("no GL context: ") + SDL_GetError();
      return;
    }
    SDL_GL_MakeCurrent(window, context);
    renderer = new Renderer();
    renderer->shadowMapSize = 1024;
    std::string error;
    if (!renderer->Init(error)) skipReason = "renderer: " + error;  // reported as a failure below
  }
  static void TearDownTestSuite() {
    LEAKS_IGNORED_BEGIN();
    if (renderer) {
      renderer->Shutdown();
      delete renderer;
      renderer = nullptr;
    }
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    SDL_Quit();
    LEAKS_IGNORED_END();
  }

  void SetUp() override {
    if (!context) NO_GL_HERE("no GL on this machine: " << skipReason);
    ASSERT_TRUE(renderer->initialized()) << skipReason;
    Screen::SetSize(kW, kH);
    Time::Reset();
    RenderSettings::Reset();
    scene = std::make_unique<Scene>();
  }
  void TearDown() override {
    scene.reset();
    RenderSettings::Reset();
    Screen::SetSize(720, 1280);
  }

  Camera& MakeCamera(Vector3 pos, Vector3 lookAt, Color background = Color(0, 0, 0)) {
    GameObject& g = scene->CreateObject("cam");
    g.SetTag("MainCamera");
    g.transform().SetPosition(pos);
    g.transform().LookAt(lookAt);
    Camera& c = g.AddComponent<Camera>();
    c.backgroundColor = background;
    return c;
  }
  MeshRenderer& MakeBox(Vector3 pos, Color color, Vector3 scale = {1, 1, 1},
                        std::shared_ptr<Mesh> mesh = Mesh::Box()) {
    GameObject& g = scene->CreateObject("box");
    g.transform().SetPosition(pos);
    g.transform().SetLocalScale(scale);
    return g.AddComponent<MeshRenderer>(std::move(mesh), Material::Create(color));
  }
  Light& MakeLight(Vector3 euler, bool shadows = true) {
    GameObject& g = scene->CreateObject("sun");
    g.transform().SetEulerAngles(euler);
    Light& l = g.AddComponent<Light>();
    l.shadows = shadows ? LightShadows::Soft : LightShadows::None;
    return l;
  }
  // Runs one frame of the scene and draws it; pixels row 0 is the top.
  void Draw() {
    Time::BeginFrame(1.0f / 60.0f);
    scene->RunFrame([&] {
      renderer->Render(*scene, kW, kH);
      renderer->RenderOverlay(kW, kH);
    });
    ASSERT_TRUE(renderer->ReadPixels(kW, kH, pixels));
  }
  // x, y from the bottom-left, like the game's screen points.
  Pixel At(int x, int y) const {
    const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  static inline SDL_Window* window = nullptr;
  static inline SDL_GLContext context = nullptr;
  static inline Renderer* renderer = nullptr;
  static inline std::string skipReason;
  std::unique_ptr<Scene> scene;
  std::vector<uint8_t> pixels;
};

TEST_F(RendererTest, ALitBoxShowsItsColourOverTheBackground) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 1));
  MakeLight({30, 20, 0}, false);
  MakeBox({0, 0, 0}, Color(1, 0, 0));
  Draw();
  const Pixel c = At(kW / 2, kH / 2), corner = At(2, 2);
  EXPECT_GT(c.r, 120);
  EXPECT_GT(c.r, 2 * c.g);  // a little white highlight, but red
  EXPECT_GT(c.r, 2 * c.b);
  EXPECT_EQ(corner.r, 0);
  EXPECT_EQ(corner.b, 255);
}

TEST_F(RendererTest, BackFacesAreCulledAndMirroredObjectsStillShow) {
  // From inside a box only back faces face the camera: nothing is drawn.
  MakeCamera({0, 0, 0}, {0, 0, 1}, Color(0, 0, 1));
  MakeBox({0, 0, 0}, Color(1, 0, 0), {4, 4, 4});
  Draw();
  EXPECT_EQ(At(kW / 2, kH / 2).b, 255);
  // A box mirrored by a negative scale is drawn with its winding turned round.
  scene = std::make_unique<Scene>();
  MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 1));
  MakeBox({0, 0, 0}, Color(1, 0, 0), {-1, 1, 1});
  Draw();
  EXPECT_GT(At(kW / 2, kH / 2).r, 120);
  EXPECT_LT(At(kW / 2, kH / 2).b, 60);
}

// A copy of the sphere's triangles without the factory's coarser stand-ins, so that it draws
// as itself at any size.
std::shared_ptr<Mesh> SphereWithoutStandIns() {
  auto m = std::make_shared<Mesh>();
  m->vertices = Mesh::Sphere()->vertices;
  m->indices = Mesh::Sphere()->indices;
  m->RecalculateBounds();
  return m;
}

TEST_F(RendererTest, RepeatedMeshesDrawAsOneInstancedCallPerMesh) {
  MakeCamera({0, 20, -30}, {0, 0, 0});
  MakeLight({50, 0, 0}, false);
  for (int i = 0; i < 100; ++i)
    MakeBox({(i % 10 - 5) * 1.5f, 0, (i / 10 - 5) * 1.5f}, Color(i / 100.0f, 0.5f, 0.2f));
  auto sphere = SphereWithoutStandIns();
  for (int i = 0; i < 20; ++i)
    MakeBox({(i - 10) * 1.0f, 2, 0}, Color(0.2f, 0.2f, 1), {0.4f, 0.4f, 0.4f}, sphere);
  Draw();
  const auto& s = renderer->stats();
  EXPECT_EQ(s.instances, 120);
  EXPECT_EQ(s.drawCalls, 2);  // boxes, spheres; no sky, no shadows, no particles, no overlay
}

TEST_F(RendererTest, ARoundedBoxIsDrawnRoundNearAndAsAPlainBoxFarAway) {
  Camera& cam = MakeCamera({0, 0, -2}, {0, 0, 0});
  MakeBox({0, 0, 0}, Color(0.9f, 0.5f, 0.2f), {2, 2, 2}, Mesh::RoundedBox(0.3f));
  auto trianglesFrom = [&](float distance) {
    cam.transform().SetPosition({0, 0, -distance});
    Draw();
    EXPECT_EQ(renderer->stats().instances, 1);
    return renderer->stats().triangles;
  };
  const long long fine = static_cast<long long>(Mesh::RoundedBox(0.3f)->indices.size() / 3);
  EXPECT_EQ(trianglesFrom(2), fine);
  const long long middle = trianglesFrom(10);
  EXPECT_LT(middle, fine);
  EXPECT_GT(middle, 12);  // still rounded
  EXPECT_EQ(trianglesFrom(60), 12);
  // Backing away never adds triangles.
  long long last = fine;
  for (float d = 2; d < 80; d *= 1.25f) {
    const long long t = trianglesFrom(d);
    EXPECT_LE(t, last) << "at " << d;
    last = t;
  }
}

// A figure of parts in a LodGroup: drawn whole up close, as its stand-in once it is small on
// screen, as one piece when it is a dot; a shadow takes the coarser level sooner.
TEST_F(RendererTest, AGroupIsDrawnAtTheLevelItsHeightOnScreenCallsFor) {
  Camera& cam = MakeCamera({0, 1, -5}, {0, 1, 0});
  GameObject& figure = scene->CreateObject("figure");
  figure.transform().SetPosition({0, 1, 0});
  LodGroup& lod = figure.AddComponent<LodGroup>();
  lod.height = 2;
  lod.switchHeights = {60, 12};
  auto part = [&](Vector3 at, uint8_t levels) {
    GameObject& g = scene->CreateObject("part", &figure.transform());
    g.transform().SetLocalPosition(at);
    g.transform().SetLocalScale({0.4f, 0.4f, 0.4f});
    MeshRenderer& r = g.AddComponent<MeshRenderer>(Mesh::Box(), Material::Create(Color(1, 0, 0)));
    lod.Add(r, levels);
    return &r;
  };
  // Three fine parts, two stand-in parts, one dot; and one part no level names, never drawn.
  for (float y : {-0.6f, 0.0f, 0.6f}) part({0, y, 0}, 1);
  for (float y : {-0.3f, 0.3f}) part({0, y, 0}, 2);
  part({0, 0, 0}, 4);
  part({0.3f, 0, 0}, 0);
  // A part hung on later joins at the group's remaining levels when the group starts.
  GameObject& gear = scene->CreateObject("gear", &figure.transform());
  gear.AddComponent<MeshRenderer>(Mesh::Box(), Material::Create(Color(0, 1, 0)));
  lod.remainingLevels = 1 | 2;
  // The camera's rect is kH pixels tall with a 60 degree view: a 2-unit figure at depth d
  // stands kH / (d * tan 30) pixels tall.
  auto instancesAt = [&](float depth) {
    cam.transform().SetPosition({0, 1, -depth});
    Draw();
    return renderer->stats().instances;
  };
  struct Case {
    float depth;
    int instances;
  };
  const float pixelsPerDepth = kH / std::tan(30.0f * Mathf::kDeg2Rad);  // height x depth
  const Case cases[] = {
      {3, 3 + 1},                       // 69 pixels: every fine part and the gear
      {pixelsPerDepth / 59.0f, 2 + 1},  // just under 60 pixels: the stand-in and the gear
      {pixelsPerDepth / 13.0f, 2 + 1},  // still over 12
      {pixelsPerDepth / 11.0f, 1},      // a dot: one piece, no gear
  };
  for (const Case& c : cases) EXPECT_EQ(instancesAt(c.depth), c.instances) << "at " << c.depth;
  EXPECT_EQ(lod.LevelFor(1000), 0);
  EXPECT_EQ(lod.LevelFor(0), 2);
  // A disabled group leaves its parts drawn whatever the size (the unnamed one too).
  lod.SetEnabled(false);
  EXPECT_EQ(instancesAt(pixelsPerDepth / 11.0f), 3 + 2 + 1 + 1 + 1);
  lod.SetEnabled(true);

  // Shadows take the level of a figure shadowLodScale times as tall: drawn whole at 100
  // pixels, the figure casts its stand-in's shadow; smaller still, a dot's.
  MakeLight({50, 30, 0});
  const float scale = renderer->shadowLodScale;
  ASSERT_GT(scale * 100, 12);
  ASSERT_LT(scale * 100, 60);
  EXPECT_EQ(instancesAt(pixelsPerDepth / 100.0f), 3 + 1);
  EXPECT_EQ(renderer->stats().shadowCasters, 2 + 1);
  EXPECT_EQ(instancesAt(pixelsPerDepth / (11 / scale)), 3 + 1);  // whole, still over 60
  EXPECT_EQ(renderer->stats().shadowCasters, 1);
}

// A figure's size on screen is its height as the camera sees it: foreshortened as the camera
// looks down on it, and never less than its breadth, all a camera straight above sees.
TEST_F(RendererTest, AGroupsSizeIsItsHeightAsTheCameraSeesItAndAtLeastItsBreadth) {
  Camera& cam = MakeCamera({0, 1, -5}, {0, 1, 0});
  GameObject& figure = scene->CreateObject("figure");
  figure.transform().SetPosition({0, 1, 0});
  LodGroup& lod = figure.AddComponent<LodGroup>();
  lod.height = 2;
  lod.breadth = 0.2f;
  lod.switchHeights = {60, 12};
  // Three parts up close, two in the stand-in, one for the dot: the count tells the level.
  const float partsAt[][3] = {{-0.6f, 0.0f, 0.6f}, {-0.3f, 0.3f}, {0.0f}};
  const int partCount[] = {3, 2, 1};
  for (int level = 0; level < 3; ++level)
    for (int i = 0; i < partCount[level]; ++i) {
      GameObject& g = scene->CreateObject("part", &figure.transform());
      g.transform().SetLocalPosition({0, partsAt[level][i], 0});
      g.transform().SetLocalScale({0.4f, 0.4f, 0.4f});
      lod.Add(g.AddComponent<MeshRenderer>(Mesh::Box(), Material::Create(Color(1, 0, 0))),
              static_cast<uint8_t>(1u << level));
    }
  // Seen from the side at this distance the figure stands 100 pixels tall.
  const float pixelsPerUnit = (kH * 0.5f) / std::tan(30.0f * Mathf::kDeg2Rad);
  const float distance = 2.0f * pixelsPerUnit / 100.0f;
  auto levelSeenFrom = [&](float elevation) {
    cam.transform().SetEulerAngles({elevation, 0, 0});
    cam.transform().SetPosition(Vector3{0, 1, 0} - cam.transform().forward() * distance);
    Draw();
    switch (renderer->stats().instances) {
      case 3:
        return 0;
      case 2:
        return 1;
      case 1:
        return 2;
    }
    return -1;
  };
  struct Case {
    float elevation;  // degrees above the figure's middle the camera looks down from
    int level;
  };
  for (const Case& c : {Case{0, 0},      // 100 pixels
                        Case{30, 0},     // 87: cos 30 of its height
                        Case{60, 1},     // 50
                        Case{80, 1},     // 17, still more than its breadth
                        Case{90, 2}}) {  // its breadth alone, 10 pixels: a dot
    EXPECT_EQ(levelSeenFrom(c.elevation), c.level) << "from " << c.elevation << " degrees";
  }
  // A flat projection looks along its forward wherever the figure stands.
  cam.orthographic = true;
  cam.orthographicSize = kH / 100.0f;  // the figure's 2 units, 100 pixels seen from the side
  EXPECT_EQ(levelSeenFrom(0), 0);
  EXPECT_EQ(levelSeenFrom(90), 2);
  cam.orthographic = false;
  // The group's own scale counts, along its up axis and across.
  figure.transform().SetLocalScale({3, 3, 3});
  EXPECT_EQ(levelSeenFrom(90), 1);
}

// A level may draw its parts coarser than the renderer's tolerance: a stand-in without the
// parts of a few pixels need not draw the rest finer than that.
TEST_F(RendererTest, AGroupsLevelMayTakeItsPartsCoarser) {
  MakeCamera({0, 0, -6}, {0, 0, 0});
  GameObject& figure = scene->CreateObject("figure");
  LodGroup& lod = figure.AddComponent<LodGroup>();
  lod.height = 2;
  lod.switchHeights = {1000};  // always the stand-in here
  GameObject& part = scene->CreateObject("part", &figure.transform());
  part.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
  lod.Add(part.AddComponent<MeshRenderer>(Mesh::Sphere(), Material::Create(Color(1, 0, 0))), 2);
  auto triangles = [&] {
    Draw();
    return renderer->stats().triangles;
  };
  const long long asIs = triangles();
  lod.toleranceScales = {1, 1};
  EXPECT_EQ(triangles(), asIs);
  lod.toleranceScales = {1, 6};
  const long long coarser = triangles();
  EXPECT_LT(coarser, asIs);
  // Level 0's scale leaves the stand-in alone.
  lod.toleranceScales = {6, 1};
  EXPECT_EQ(triangles(), asIs);
}

TEST_F(RendererTest, TheDetailFollowsTheCameraRectNotTheSizeOfTheTarget) {
  Camera& cam = MakeCamera({0, 0, -2}, {0, 0, 0});
  MakeBox({0, 0, 0}, Color(0.9f, 0.5f, 0.2f), {2, 2, 2}, Mesh::RoundedBox(0.3f));
  Draw();
  const long long full = renderer->stats().triangles;
  // The same screen drawn into a target a quarter of its size (a low-resolution capture).
  Time::BeginFrame(1.0f / 60.0f);
  scene->RunFrame([&] { renderer->Render(*scene, kW / 4, kH / 4); });
  EXPECT_EQ(renderer->stats().triangles, full);
  // A camera given a smaller part of the screen sees the box smaller.
  cam.rect = Rect(0, 0, 0.1f, 0.1f);
  Draw();
  EXPECT_LT(renderer->stats().triangles, full);
}

TEST_F(RendererTest, OnlyCastersWhoseShadowCanReachTheViewAreDrawnIntoTheShadowMap) {
  // Light from straight above; the camera looks down at the ground from the side.
  MakeCamera({0, 6, -8}, {0, 0, 0});
  Light& sun = MakeLight({90, 0, 0});
  sun.shadowStrength = 1.0f;
  MakeBox({0, -0.5f, 0}, Color(0.8f, 0.8f, 0.8f), {40, 1, 40});
  // High above and behind the top of the view, its shadow falls on the ground in the view.
  MakeBox({0, 30, 2}, Color(1, 0, 0), {3, 0.2f, 3});
  // Low behind the camera, under the bottom of its view: its shadow falls there too.
  MeshRenderer& aside = MakeBox({0, 2, -14}, Color(1, 0, 0), {3, 0.2f, 3});
  Draw();
  EXPECT_EQ(renderer->stats().shadowCasters, 2);  // the ground and the one above
  const Camera* cam = Camera::main();
  auto ground = [&](Vector3 w) {
    const Vector3 s = cam->WorldToScreenPoint(w);
    return At(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  EXPECT_GT(ground({0, 0, -2.0f}).r, ground({0, 0, 2.0f}).r + 40);
  // Brought over the view, the one aside casts again.
  aside.transform().SetPosition({-1, 4, -2});
  Draw();
  EXPECT_EQ(renderer->stats().shadowCasters, 3);
}

TEST_F(RendererTest, ObjectsOutsideTheViewOrMaskAreNotDrawn) {
  Camera& cam = MakeCamera({0, 0, -5}, {0, 0, 0});
  MakeBox({0, 0, -20}, Color(1, 0, 0));  // behind the camera
  MakeBox({80, 0, 0}, Color(1, 0, 0));   // far to the side
  MeshRenderer& hidden = MakeBox({0, 0, 0}, Color(0, 1, 0));
  hidden.gameObject().SetLayer(5);
  cam.cullingMask = ~(1u << 5);
  Draw();
  EXPECT_EQ(renderer->stats().instances, 0);
  cam.cullingMask = 0xFFFFFFFFu;
  Draw();
  EXPECT_EQ(renderer->stats().instances, 1);
  EXPECT_GT(At(kW / 2, kH / 2).g, 100);
}

TEST_F(RendererTest, AnOverlayCameraDrawsOnlyInItsRectAndKeepsTheColourBelow) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 1));
  GameObject& g = scene->CreateObject("minimap");
  g.transform().SetPosition({100, 0, -5});
  Camera& mini = g.AddComponent<Camera>();
  mini.rect = {0.5f, 0, 0.5f, 1};
  mini.depth = 1;
  mini.clearDepthOnly = true;
  MakeBox({100, 0, 0}, Color(0, 1, 0), {0.5f, 0.5f, 0.5f});
  Draw();
  EXPECT_EQ(renderer->stats().cameras, 2);
  EXPECT_GT(At(kW * 3 / 4, kH / 2).g, 100);  // the box, centred in the right half
  EXPECT_EQ(At(kW * 3 / 4, 3).b, 255);       // around it the main camera's colour remains
  EXPECT_EQ(At(kW / 4, kH / 2).b, 255);
}

TEST_F(RendererTest, TheSkyGradientRunsFromHorizonToTop) {
  Camera& cam = MakeCamera({0, 1, 0}, {0, 1, 10});
  cam.fieldOfView = 90;
  RenderSettings::skybox = SkyMaterial::Create(Color(0, 0, 1), Color(1, 1, 1), Color(0, 1, 0));
  RenderSettings::skybox->sunGlow = 0;
  Draw();
  const Pixel top = At(kW / 2, kH - 1), mid = At(kW / 2, kH / 2), bottom = At(kW / 2, 0);
  EXPECT_GT(top.b, 200);
  EXPECT_LT(top.r, mid.r);  // bluer towards the top
  EXPECT_GT(mid.r, 200);    // white at the horizon
  EXPECT_GT(mid.g, 200);
  EXPECT_GT(bottom.g, 200);
  EXPECT_LT(bottom.r, mid.r);
  // Swapping the sky at run time takes effect on the next frame.
  RenderSettings::skybox = SkyMaterial::Create(Color(1, 0, 0), Color(1, 0, 0), Color(1, 0, 0));
  Draw();
  EXPECT_GT(At(kW / 2, kH - 1).r, 240);
  EXPECT_LT(At(kW / 2, kH - 1).b, 20);
}

TEST_F(RendererTest, ShadowsDarkenOnlyWhereTheLightIsBlocked) {
  // Light from straight above; the camera looks from the side at a slab's shadow.
  MakeCamera({0, 6, -8}, {0, 0, 0});
  Light& sun = MakeLight({90, 0, 0});
  sun.shadowStrength = 1.0f;
  MakeBox({0, -0.5f, 0}, Color(0.8f, 0.8f, 0.8f), {40, 1, 40});
  MakeBox({0, 4, 3}, Color(1, 0, 0), {3, 0.2f, 3});
  Draw();
  const Camera* cam = Camera::main();
  auto ground = [&](Vector3 w) {
    const Vector3 s = cam->WorldToScreenPoint(w);
    return At(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  const Pixel shadowed = ground({0, 0, 2.0f}), open = ground({0, 0, -2.0f});
  EXPECT_GT(open.r, shadowed.r + 40);
  EXPECT_GT(renderer->stats().shadowCasters, 0);
  // A smaller map set while running (a slow GPU's) still casts the shadow.
  renderer->SetShadowMapSize(512);
  EXPECT_EQ(renderer->shadowSize(), 512);
  Draw();
  EXPECT_GT(ground({0, 0, -2.0f}).r, ground({0, 0, 2.0f}).r + 40);
  // Without shadows both spots are lit alike.
  sun.shadows = LightShadows::None;
  Draw();
  const Pixel a = ground({0, 0, 2.0f}), b = ground({0, 0, -2.0f});
  EXPECT_NEAR(a.r, b.r, 6);
}

TEST_F(RendererTest, FogFadesDistantObjectsIntoTheFogColour) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 0));
  MakeLight({30, 0, 0}, false);
  MakeBox({0, 0, 100}, Color(1, 0, 0), {30, 30, 1});
  RenderSettings::fog = true;
  RenderSettings::fogColor = Color(0, 1, 0);
  RenderSettings::fogStartDistance = 10;
  RenderSettings::fogEndDistance = 50;
  Draw();
  const Pixel far = At(kW / 2, kH / 2);
  EXPECT_GT(far.g, 240);
  EXPECT_LT(far.r, 10);
  RenderSettings::fogEndDistance = 1000;
  RenderSettings::fogStartDistance = 900;
  Draw();
  EXPECT_GT(At(kW / 2, kH / 2).r, 100);
}

TEST_F(RendererTest, SeeThroughMaterialsBlendOverWhatIsBehind) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 0));
  auto& back = MakeBox({0, 0, 3}, Color(0, 0, 1), {4, 4, 1});
  back.material->unlit = true;
  auto& glass = MakeBox({0, 0, 0}, Color(1, 0, 0, 0.5f), {2, 2, 0.1f});
  glass.material->unlit = true;
  EXPECT_TRUE(glass.material->transparent);
  Draw();
  const Pixel c = At(kW / 2, kH / 2);
  EXPECT_NEAR(c.r, 128, 12);
  EXPECT_NEAR(c.b, 128, 12);
}

TEST_F(RendererTest, EmissionLightsUpAnUnlitScene) {
  MakeCamera({0, 0, -5}, {0, 0, 0});
  RenderSettings::ambientLight = Color(0, 0, 0);
  auto& box = MakeBox({0, 0, 0}, Color(0.2f, 0.2f, 0.2f));
  Draw();
  EXPECT_LT(At(kW / 2, kH / 2).g, 20);
  box.material->emissive = Color(0, 0.8f, 0);
  Draw();
  EXPECT_GT(At(kW / 2, kH / 2).g, 190);
}

TEST_F(RendererTest, ParticlesDrawAsCameraFacingBillboards) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 0));
  scene->BeginConstruction();
  GameObject& g = scene->CreateObject("fx");
  auto& ps = g.AddComponent<ParticleSystem>();
  ps.playOnAwake = false;
  ps.startSpeed = 0.0f;
  ps.radius = 0;
  ps.startSize = 2.0f;
  ps.startLifetime = 5.0f;
  ps.startColorMin = ps.startColorMax = Color(1, 0.6f, 0.2f);
  ps.additive = true;
  scene->EndConstruction();
  ps.Emit(1);
  Draw();
  EXPECT_EQ(renderer->stats().particles, 1);
  const Pixel c = At(kW / 2, kH / 2);
  EXPECT_GT(c.r, 200);
  EXPECT_GT(c.g, 100);
  EXPECT_EQ(At(5, 5).r, 0);
}

TEST_F(RendererTest, TheInterfaceIsDrawnOnTopInScreenPixelsFromTheBottomLeft) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 0));
  MakeBox({0, 0, 0}, Color(1, 0, 0), {10, 10, 1});
  Draw2D::Quad({10, 10, 30, 20}, Color(0, 1, 0));
  Draw2D::PushClip({100, 0, 20, 120});
  Draw2D::Quad({90, 50, 40, 40}, Color(1, 1, 1));
  Draw2D::PopClip();
  Draw2D::Text("Hi", {60, 80}, 30, Color(1, 1, 1));
  Draw();
  EXPECT_EQ(At(20, 20).g, 255);   // the green quad, near the bottom-left
  EXPECT_GT(At(20, 100).r, 100);  // not at the top
  EXPECT_EQ(At(110, 70).b, 255);  // the clipped quad inside its clip
  EXPECT_LT(At(95, 70).b, 50);    // and cut off outside it
  int textPixels = 0;
  for (int y = 78; y < 105; ++y)
    for (int x = 60; x < 95; ++x) textPixels += At(x, y).b > 200;
  EXPECT_GT(textPixels, 40);
  EXPECT_GT(renderer->stats().overlayTriangles, 0);
  // The queue is emptied by drawing it.
  Draw();
  EXPECT_LT(At(20, 20).g, 50);
}

}  // namespace

namespace {

TEST_F(RendererTest, APictureIsDrawnOffscreenAtItsOwnSizeWithItsBackgroundClear) {
  Camera& cam = MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 1, 0));
  MakeLight({30, 20, 0}, false);
  MakeBox({0, 0, 0}, Color(1, 0, 0), {2.5f, 2.5f, 2.5f});
  std::vector<uint8_t> picture;
  // Square, while the screen is not: the box stays square in it.
  ASSERT_TRUE(renderer->RenderPicture(*scene, 64, 64, picture));
  ASSERT_EQ(picture.size(), 64u * 64u * 4u);
  auto at = [&](int x, int y) { return &picture[(static_cast<size_t>(y) * 64 + x) * 4]; };
  EXPECT_GT(at(32, 32)[0], 120);
  EXPECT_EQ(at(32, 32)[3], 255);
  EXPECT_EQ(at(1, 1)[3], 0);
  EXPECT_EQ(at(62, 62)[3], 0);
  int left = 64, right = 0, top = 64, bottom = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (at(x, y)[3] > 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_NEAR(right - left, bottom - top, 2);
  EXPECT_NEAR((left + right) * 0.5f, 31.5f, 1.5f);  // the camera's view fills the picture
  EXPECT_NEAR((top + bottom) * 0.5f, 31.5f, 1.5f);
  EXPECT_EQ(Screen::width(), kW);
  EXPECT_EQ(Screen::height(), kH);
  // The window draws as before, opaque.
  cam.backgroundColor = Color(0, 0, 1, 0);
  Draw();
  EXPECT_EQ(At(2, 2).b, 255);
  EXPECT_GT(At(kW / 2, kH / 2).r, 120);
}

// Read back later, a picture has the pixels it has read back at once; while it waits, no other
// picture starts or is drawn, and the window's frames go on.
TEST_F(RendererTest, APictureReadBackLaterIsTheSameAsOneReadAtOnce) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 1, 0));
  MakeLight({30, 20, 0}, false);
  MakeBox({0, 0, 0}, Color(1, 0, 0), {2.5f, 2.5f, 2.5f});
  std::vector<uint8_t> now, later;
  ASSERT_TRUE(renderer->RenderPicture(*scene, 64, 48, now));
  EXPECT_FALSE(renderer->FinishPicture(later)) << "nothing was started";
  ASSERT_TRUE(renderer->StartPicture(*scene, 64, 48));
  EXPECT_TRUE(renderer->picturePending());
  EXPECT_FALSE(renderer->StartPicture(*scene, 64, 48));
  std::vector<uint8_t> meanwhile;
  EXPECT_FALSE(renderer->RenderPicture(*scene, 64, 48, meanwhile));
  int frames = 0;
  while (!renderer->FinishPicture(later) && frames < 600) {
    Draw();
    ++frames;
  }
  ASSERT_FALSE(renderer->picturePending()) << "the picture never came back";
  EXPECT_EQ(later, now);
  Draw();
  EXPECT_GT(At(kW / 2, kH / 2).r, 120) << "the window draws as before";
}

}  // namespace
