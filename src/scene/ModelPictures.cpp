#include "scene/ModelPictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/HumanoidRig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteAtlas.h"
#include "scene/PowerupBuilder.h"
#include "scene/SoldierTemplates.h"
#include "scene/UnitKinds.h"

namespace {

// Rendered at twice the slot's size and averaged down, which smooths every edge.
constexpr int kSupersample = 2;
constexpr int kRenderSize = SpriteAtlas::kSpriteSize * kSupersample;

const char* PowerupName(ModelPictures::Powerup which) {
  switch (which) {
    case ModelPictures::Powerup::Gun:
      return "gun";
    case ModelPictures::Powerup::Stone:
      return "stone";
    case ModelPictures::Powerup::Mine:
      return "mine";
    case ModelPictures::Powerup::Rocket:
      return "rocket";
  }
  return "gun";
}

// How a model is looked at: the camera's turn about the model from straight in front of it
// (yaw, then pitch down), and the share of the picture the model fills.
struct View {
  float yaw = 0;
  float pitch = 0;
  float fill = 0.92f;
  float roll = 0;        // turns the picture, counter-clockwise
  float cropBottom = 0;  // the share of the model's height below the picture's bottom edge
};

// Points the camera at the model from the view's side and sizes its flat projection so the
// model's bounds, as seen from there, fill the picture.
void Frame(Camera& camera, GameObject& model, const View& view) {
  Transform& ct = camera.transform();
  // Models face +z: the camera looks back along -z.
  const Quaternion turn = Quaternion::Euler(view.pitch, 180 + view.yaw, view.roll);
  ct.SetRotation(turn);
  const Vector3 right = ct.right(), up = ct.up(), forward = ct.forward();
  const float inf = std::numeric_limits<float>::max();
  Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
  for (MeshRenderer* r : model.GetComponentsInChildren<MeshRenderer>()) {
    if (!r->mesh) continue;
    const Vector3 a = r->mesh->boundsMin, b = r->mesh->boundsMax;
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 local{corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y, corner & 4 ? b.z : a.z};
      const Vector3 w = r->transform().TransformPoint(local);
      const Vector3 c{Vector3::Dot(w, right), Vector3::Dot(w, up), Vector3::Dot(w, forward)};
      lo = Vector3::Min(lo, c);
      hi = Vector3::Max(hi, c);
    }
  }
  if (lo.x > hi.x) return;
  lo.y += (hi.y - lo.y) * view.cropBottom;
  const Vector3 mid = (lo + hi) * 0.5f;
  const float depth = hi.z - lo.z;
  ct.SetPosition(right * mid.x + up * mid.y + forward * (lo.z - 2.0f));
  camera.orthographic = true;
  camera.orthographicSize = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f / view.fill;
  camera.nearClipPlane = 0.5f;
  camera.farClipPlane = depth + 4.0f;
}

// Averages each kSupersample square of the render into one texel; colour is weighted by
// coverage, and clear texels carry white like the rest of the atlas, so edges never darken.
std::vector<uint8_t> Downsample(const std::vector<uint8_t>& big) {
  const int n = SpriteAtlas::kSpriteSize;
  std::vector<uint8_t> out(static_cast<size_t>(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < kSupersample; ++j)
        for (int i = 0; i < kSupersample; ++i) {
          const uint8_t* p = &big[(static_cast<size_t>(y * kSupersample + j) * kRenderSize +
                                   x * kSupersample + i) *
                                  4];
          const float pa = p[3] / 255.0f;
          r += p[0] * pa;
          g += p[1] * pa;
          b += p[2] * pa;
          a += pa;
        }
      uint8_t* o = &out[(static_cast<size_t>(y) * n + x) * 4];
      const float k = static_cast<float>(kSupersample * kSupersample);
      if (a <= 0) {
        o[0] = o[1] = o[2] = 255;
        o[3] = 0;
        continue;
      }
      o[0] = static_cast<uint8_t>(std::lround(std::min(255.0f, r / a)));
      o[1] = static_cast<uint8_t>(std::lround(std::min(255.0f, g / a)));
      o[2] = static_cast<uint8_t>(std::lround(std::min(255.0f, b / a)));
      o[3] = static_cast<uint8_t>(std::lround(std::min(255.0f, a / k * 255.0f)));
    }
  return out;
}

// A white rim around the picture's outline, so a model reads on any face colour. The rim's
// cover at a texel is the most of the picture's cover within kRim texels, softened at its edge.
constexpr float kRim = 3.0f;
void AddRim(std::vector<uint8_t>& px) {
  const int n = SpriteAtlas::kSpriteSize;
  const int reach = static_cast<int>(std::ceil(kRim));
  std::vector<float> rim(static_cast<size_t>(n) * n, 0.0f);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float most = 0;
      for (int j = -reach; j <= reach; ++j)
        for (int i = -reach; i <= reach; ++i) {
          const int sx = x + i, sy = y + j;
          if (sx < 0 || sy < 0 || sx >= n || sy >= n) continue;
          const float d = std::sqrt(static_cast<float>(i * i + j * j));
          const float falloff = std::clamp(kRim + 0.5f - d, 0.0f, 1.0f);
          most = std::max(most, px[(static_cast<size_t>(sy) * n + sx) * 4 + 3] / 255.0f * falloff);
        }
      rim[static_cast<size_t>(y) * n + x] = most;
    }
  for (size_t t = 0; t < rim.size(); ++t) {
    uint8_t* p = &px[t * 4];
    const float a = p[3] / 255.0f, under = rim[t] * (1.0f - a);
    const float out = a + under;
    if (out <= 0) continue;
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<uint8_t>(std::lround((p[c] * a + 255.0f * under) / out));
    p[3] = static_cast<uint8_t>(std::lround(out * 255.0f));
  }
}

// The look of every picture, whatever scene the game has set up: no fog, no sky, the default
// ambient light. What was set is put back afterwards.
class PictureLook {
 public:
  PictureLook()
      : fog_(RenderSettings::fog),
        ambient_(RenderSettings::ambientLight),
        sky_(RenderSettings::skybox) {
    RenderSettings::fog = false;
    RenderSettings::ambientLight = Color(0.62f, 0.64f, 0.7f);
    RenderSettings::skybox.reset();
  }
  ~PictureLook() {
    RenderSettings::fog = fog_;
    RenderSettings::ambientLight = ambient_;
    RenderSettings::skybox = sky_;
  }
  PictureLook(const PictureLook&) = delete;
  PictureLook& operator=(const PictureLook&) = delete;

 private:
  bool fog_;
  Color ambient_;
  std::shared_ptr<SkyMaterial> sky_;
};

// Builds a model in a scene of its own with a sun and a camera framing it.
template <class Build>
void BuildPictureScene(Scene& scene, const View& view, Build build) {
  scene.BeginConstruction();
  GameObject& model = scene.CreateObject("Model");
  build(scene, model.transform());
  GameObject& sun = scene.CreateObject("Sun");
  sun.transform().SetEulerAngles({38, 180 + view.yaw + 35, 0});
  Light& light = sun.AddComponent<Light>();
  light.shadows = LightShadows::None;
  light.intensity = 1.1f;
  GameObject& eye = scene.CreateObject("Eye");
  Camera& camera = eye.AddComponent<Camera>();
  camera.backgroundColor = Color(1, 1, 1, 0);
  scene.EndConstruction();
  Frame(camera, model, view);
}

// Sets the picture from the rendered pixels, made smaller and rimmed.
bool SetPicture(const std::string& name, const std::vector<uint8_t>& big) {
  std::vector<uint8_t> picture = Downsample(big);
  AddRim(picture);
  return SpriteAtlas::SetPicture(name, picture);
}

// The soldier in a fighting stance: the weapon arm raised forward, the other a little out.
void Pose(HumanoidRig& rig, bool offHandWeapon) {
  auto turn = [&](std::string_view part, Vector3 euler) {
    if (Transform* t = rig.Part(part)) t->SetLocalEulerAngles(euler);
  };
  if (offHandWeapon) {
    turn(HumanoidRig::kLeftUpperArm, {-75, 0, -10});
    turn(HumanoidRig::kLeftLowerArm, {-10, 0, 0});
    turn(HumanoidRig::kRightUpperArm, {-60, 0, 10});
    turn(HumanoidRig::kRightLowerArm, {-50, 0, 0});
  } else {
    turn(HumanoidRig::kRightUpperArm, {-15, 0, 40});
    turn(HumanoidRig::kRightLowerArm, {-80, 0, 0});
    turn(HumanoidRig::kLeftUpperArm, {-20, 0, -22});
    turn(HumanoidRig::kLeftLowerArm, {-40, 0, 0});
  }
  turn(HumanoidRig::kLeftUpperLeg, {-14, 0, 0});
  turn(HumanoidRig::kRightUpperLeg, {10, 0, 0});
  turn(HumanoidRig::kRightLowerLeg, {12, 0, 0});
}

// The kinds whose pictures are set, by type. A change to the table of kinds draws them all
// again: a row added in place of one taken away may look different.
std::set<int>& Drawn() {
  static std::set<int> drawn;
  static int drawnAt = UnitKinds::Revision();
  if (drawnAt != UnitKinds::Revision()) {
    drawn.clear();
    drawnAt = UnitKinds::Revision();
  }
  return drawn;
}

// The power-ups' slots are there from the start: the data names them too (the power-up cards
// of the upgrade pages), wherever those are built first.
[[maybe_unused]] const bool kPowerupSlotsReserved = [] {
  for (int i = 0; i < ModelPictures::kPowerupCount; ++i)
    SpriteAtlas::Reserve(PowerupName(static_cast<ModelPictures::Powerup>(i)));
  return true;
}();

}  // namespace

std::string ModelPictures::UnitPicture(int type) {
  std::string name = "unit" + std::to_string(type);
  SpriteAtlas::Reserve(name);
  return name;
}

std::string ModelPictures::PowerupPicture(Powerup which) {
  std::string name = PowerupName(which);
  SpriteAtlas::Reserve(name);
  return name;
}

namespace {
// A picture still to draw: its sprite, how it is seen, its model, and what marks it drawn.
struct Wanted {
  std::string name;
  View view;
  std::function<void(Scene&, Transform&)> build;
  std::function<void()> drawn;
};

std::array<bool, ModelPictures::kPowerupCount>& PowerupsDrawn() {
  static std::array<bool, ModelPictures::kPowerupCount> drawn{};
  return drawn;
}

// Every picture not drawn yet: the power-ups', then each unit kind's.
std::vector<Wanted> Missing() {
  using Powerup = ModelPictures::Powerup;
  struct Item {
    Powerup which;
    void (*build)(Scene&, Transform&);
    View view;
  };
  const Item items[] = {
      {Powerup::Gun, PowerupBuilder::GunModel, {.yaw = 75, .pitch = 12, .fill = 0.96f}},
      {Powerup::Stone, PowerupBuilder::StoneModel, {.yaw = 30, .pitch = 20, .fill = 0.86f}},
      {Powerup::Mine, PowerupBuilder::MineModel, {.yaw = 20, .pitch = 42, .fill = 0.92f}},
      {Powerup::Rocket,
       PowerupBuilder::RocketModel,
       {.yaw = 90, .pitch = 10, .fill = 0.96f, .roll = -40}},
  };
  std::vector<Wanted> missing;
  for (const Item& item : items) {
    const size_t i = static_cast<size_t>(item.which);
    if (PowerupsDrawn()[i]) continue;
    missing.push_back({ModelPictures::PowerupPicture(item.which), item.view, item.build,
                       [i] { PowerupsDrawn()[i] = true; }});
  }
  for (const UnitKind& kind : UnitKinds::All()) {
    if (Drawn().count(kind.type)) continue;
    const bool offHand = kind.hand == SoldierTemplates::kOffHand;
    const View view{
        .yaw = offHand ? -65.0f : 30.0f, .pitch = 10, .fill = 0.96f, .cropBottom = 0.18f};
    const int type = kind.type;
    missing.push_back({ModelPictures::UnitPicture(type), view,
                       [type, offHand](Scene& s, Transform& t) {
                         HumanoidRig& rig = SoldierTemplates::BuildArmedFigure(s, t, type, 0, 1.7f);
                         Pose(rig, offHand);
                       },
                       [type] { Drawn().insert(type); }});
  }
  return missing;
}

// The picture RenderLater started, waiting for its pixels.
std::optional<Wanted>& Started() {
  static std::optional<Wanted> started;
  return started;
}
}  // namespace

int ModelPictures::Render(Renderer& renderer, int limit) {
  if (!renderer.initialized()) return 0;
  PictureLook look;
  int rendered = 0;
  for (const Wanted& w : Missing()) {
    if (rendered >= limit) break;
    Scene scene;
    BuildPictureScene(scene, w.view, w.build);
    std::vector<uint8_t> big;
    if (!renderer.RenderPicture(scene, kRenderSize, kRenderSize, big) || !SetPicture(w.name, big))
      continue;
    w.drawn();
    ++rendered;
  }
  return rendered;
}

bool ModelPictures::RenderLater(Renderer& renderer) {
  if (!renderer.initialized()) return false;
  std::optional<Wanted>& started = Started();
  if (started) {
    std::vector<uint8_t> big;
    if (renderer.picturePending() && !renderer.FinishPicture(big)) return true;
    if (!big.empty() && SetPicture(started->name, big)) started->drawn();
    started.reset();
  }
  // Checked without building the list: a frame after the last picture allocates nothing.
  const bool powerups =
      std::all_of(PowerupsDrawn().begin(), PowerupsDrawn().end(), [](bool drawn) { return drawn; });
  if (powerups && Drawn().size() >= UnitKinds::All().size()) return false;
  std::vector<Wanted> missing = Missing();
  if (missing.empty()) return false;
  PictureLook look;
  Scene scene;
  BuildPictureScene(scene, missing.front().view, missing.front().build);
  if (renderer.StartPicture(scene, kRenderSize, kRenderSize)) {
    started = std::move(missing.front());
    return true;
  }
  // No picture could be started (a context without fences): drawn at once instead.
  std::vector<uint8_t> big;
  if (renderer.RenderPicture(scene, kRenderSize, kRenderSize, big) &&
      SetPicture(missing.front().name, big))
    missing.front().drawn();
  return missing.size() > 1;
}

void ModelPictures::Forget() {
  PowerupsDrawn().fill(false);
  Drawn().clear();
  Started().reset();
}
