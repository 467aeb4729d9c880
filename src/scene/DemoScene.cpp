/*
 * Builds a self-running meadow scene in one pass and then leaves it to its components.
 * BuildDemoScene sets the render settings, camera, light and ground, then calls the small builders
 * for soldiers, trees and rocks, which create their objects directly in the scene. One soldier is
 * remembered along the way, because the world-space health bar is parented to it at the end. From
 * then on the components defined here derive their motion from Time::time() or redraw each frame,
 * while the button and bar stay as canvas objects.
 */
#include "scene/DemoScene.h"

#include <cmath>
#include <string>

#include "platform/anim/AnimDemo.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraShake.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/MeshPart.h"

namespace {

const Color kPlayerBlue = Color::Hex(0x2F6FE0);
const Color kEnemyRed = Color::Hex(0xD8322E);
const Color kSkin = Color::Hex(0xF2C7A0);
const Color kDark = Color::Hex(0x3A3F4A);
const Color kGrass = Color::Hex(0x6AB04C);

// Bobs and sways a little so the picture is alive.
class DemoBob : public Component {
 public:
  // Radians added to the sine's argument, so figures with different phases do not hop in step.
  float phase = 0;
  // Captured once in Start, so the figure must already stand in its place by then. Update offsets
  // from this fixed point rather than from the current position, which keeps the motion from
  // drifting.
  Vector3 home;
  void Start() override { home = transform().localPosition(); }
  void Update() override {
    // At 3 radians a second a full sway takes about 2.1 seconds; the absolute value below turns
    // each half of it into a hop, so there is one hop about every 1.05 seconds.
    const float t = static_cast<float>(Time::time()) * 3.0f + phase;
    transform().SetLocalPosition(home + Vector3{0, std::fabs(std::sin(t)) * 0.15f, 0});
    // The yaw is read back to keep the facing given at build time, while pitch is reset to 0 and
    // roll swings between -4 and 4 degrees.
    transform().SetLocalEulerAngles({0, transform().localEulerAngles().y, std::sin(t) * 4.0f});
  }
};

// A simple toy soldier of ten primitive parts, origin at its hip height (y = 1).
// The animated rigs of src/platform/anim take this one's place when they arrive.
GameObject& BuildToySoldier(Scene& scene, Vector3 position, float yaw, Color team, float phase) {
  // The root carries no mesh; every part is its child, so moving or tilting the root carries the
  // whole figure. A leg centred at -0.58 and 0.84 tall ends at -1.0, which puts the soles on the
  // ground when the root is at y = 1.
  GameObject& root = scene.CreateObject("Soldier");
  root.transform().SetLocalPosition(position);
  root.transform().SetLocalEulerAngles({0, yaw, 0});
  Transform& t = root.transform();
  // Trousers and helmet are mixed from the team colour, so a new team needs only one colour: 55%
  // of the way to dark for the trousers, 25% for the helmet.
  const Color trousers = Color::Lerp(team, kDark, 0.55f);
  const Color helmet = Color::Lerp(team, kDark, 0.25f);
  MeshPart(scene, t, "LegL", Mesh::RoundedBox(0.08f), trousers, {-0.17f, -0.58f, 0},
           {0.3f, 0.84f, 0.32f});
  MeshPart(scene, t, "LegR", Mesh::RoundedBox(0.08f), trousers, {0.17f, -0.58f, 0},
           {0.3f, 0.84f, 0.32f});
  MeshPart(scene, t, "Torso", Mesh::RoundedBox(0.15f), team, {0, 0.22f, 0}, {0.78f, 0.82f, 0.46f});
  MeshPart(scene, t, "Belt", Mesh::Box(), kDark, {0, -0.14f, 0}, {0.8f, 0.12f, 0.48f});
  MeshPart(scene, t, "Head", Mesh::Sphere(), kSkin, {0, 0.9f, 0}, {0.52f, 0.52f, 0.52f});
  MeshPart(scene, t, "Helmet", Mesh::Sphere(), helmet, {0, 1.02f, 0}, {0.6f, 0.38f, 0.6f});
  MeshPart(scene, t, "ArmL", Mesh::Capsule(), team, {-0.5f, 0.2f, 0}, {0.22f, 0.34f, 0.22f},
           {0, 0, -8});
  // Pitched by -35 degrees and set slightly forward, unlike the left arm, to go with the rifle
  // held in front of the body on the same side.
  MeshPart(scene, t, "ArmR", Mesh::Capsule(), team, {0.5f, 0.2f, 0.08f}, {0.22f, 0.34f, 0.22f},
           {-35, 0, 8});
  MeshPart(scene, t, "Rifle", Mesh::Box(), kDark, {0.52f, 0.1f, 0.45f}, {0.09f, 0.12f, 1.0f});
  MeshPart(scene, t, "Pack", Mesh::RoundedBox(0.1f), Color::Hex(0x8A6A45), {0, 0.3f, -0.3f},
           {0.5f, 0.5f, 0.22f});
  root.AddComponent<DemoBob>().phase = phase;
  return root;
}

// The size scales the root, so the parts' offsets grow with the parts: at 1.7 the crown's centre
// rises from 2.3 to 3.91 while the foot stays at the given point.
void BuildTree(Scene& scene, Vector3 at, float size) {
  GameObject& tree = scene.CreateObject("Tree");
  tree.transform().SetLocalPosition(at);
  tree.transform().SetLocalScale({size, size, size});
  MeshPart(scene, tree.transform(), "Trunk", Mesh::Cylinder(), Color::Hex(0x8B5A2B), {0, 0.75f, 0},
           {0.4f, 1.5f, 0.4f});
  MeshPart(scene, tree.transform(), "Crown", Mesh::Cone(), Color::Hex(0x3E9A48), {0, 2.3f, 0},
           {2.0f, 2.2f, 2.0f});
  MeshPart(scene, tree.transform(), "Top", Mesh::Cone(), Color::Hex(0x4DB356), {0, 3.3f, 0},
           {1.4f, 1.6f, 1.4f});
}

// The mesh sits on the object itself, so the scale shapes the rock directly. The fixed 12 degree
// roll keeps it from looking like a levelled box.
void BuildRock(Scene& scene, Vector3 at, Vector3 scale, float yaw) {
  GameObject& rock = scene.CreateObject("Rock");
  rock.transform().SetLocalPosition(at);
  rock.transform().SetLocalEulerAngles({0, yaw, 12});
  rock.transform().SetLocalScale(scale);
  rock.AddComponent<MeshRenderer>(Mesh::RoundedBox(0.3f), Material::Create(Color::Hex(0xA7A9AE)));
}

// The screen layer of the demo: a title and a rounded button, in pixels from
// the bottom-left, sized by the screen height so it reads the same on any phone.
class DemoOverlay : public Component {
 public:
  void Update() override {
    if (Input::GetKeyDown(KeyCode::Escape)) Application::Quit();
  }
  void LateUpdate() override {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // A screen 960 pixels high gives 0.5, so the 120 unit title is drawn at 60 pixels. Every
    // offset and size below must be multiplied by this to keep the layout in proportion.
    const float unit = h / 1920.0f;  // the interface's reference height

    const char* title = "Legion Launch";
    const float titleSize = 120.0f * unit;
    // Measured at the size it is drawn with, because half of the leftover width becomes the left
    // edge: 1080 wide with a 700 wide title starts at 190.
    const float tw = Draw2D::TextWidth(title, titleSize);
    Draw2D::TextOutline(title, {(w - tw) * 0.5f, h - 330.0f * unit}, titleSize, Color::white(),
                        Color::Hex(0x1C2A4A), 9.0f * unit);
    const char* sub = "toy armies, big launches";
    const float subSize = 46.0f * unit;
    // The same final false goes to the measuring and the drawing call; if the two differed, the
    // measured width might not fit the drawn text and the line would sit off centre.
    Draw2D::TextOutline(
        sub, {(w - Draw2D::TextWidth(sub, subSize, false)) * 0.5f, h - 405.0f * unit}, subSize,
        Color::Hex(0xFFF4C8), Color::Hex(0x1C2A4A, false).WithAlpha(0.8f), 5.0f * unit, false);

    // Coins, top left.
    const Rect coinPanel{30 * unit, h - 120 * unit, 260 * unit, 84 * unit};
    Draw2D::Quad(coinPanel, Color(0, 0, 0, 0.35f), Sprite::Get("rounded"));
    // 64 units high with a margin of 10 below leaves 10 above in the 84 unit panel, so the coin is
    // centred vertically.
    Draw2D::Quad({coinPanel.x + 12 * unit, coinPanel.y + 10 * unit, 64 * unit, 64 * unit},
                 Color::Hex(0xFFC83A), Sprite::Get("coin"));
    Draw2D::Text("250", {coinPanel.x + 92 * unit, coinPanel.y + 22 * unit}, 52 * unit,
                 Color::Hex(0xFFD54A));
  }
};

// A world-space health bar that drains and refills over a figure's head.
class DemoBar : public Component {
 public:
  Ref<Image> fill;
  void Update() override {
    // The cosine moves the amount between 0.1 and 1.0, so the bar never empties; a full swing
    // takes about 7.9 seconds.
    if (fill)
      fill->SetFillAmount(0.55f + 0.45f * std::cos(static_cast<float>(Time::time()) * 0.8f));
  }
};

// The retained interface of the demo: a play button with its label (counting
// presses, so a click is visible) and a health bar in the world.
void BuildDemoInterface(Scene& scene, Transform& barHolder) {
  scene.CreateObject("EventSystem").AddComponent<EventSystem>();
  GameObject& canvasObj = scene.CreateObject("Canvas");
  canvasObj.AddComponent<Canvas>();

  GameObject& buttonObj = scene.CreateObject("PlayButton", &canvasObj.transform());
  RectTransform& br = RectTransform::Of(buttonObj);
  // Both anchors meet at the bottom centre, so the size delta is the button's full size and the
  // position counts from that point.
  br.SetAnchors({0.5f, 0}, {0.5f, 0});
  br.SetSizeDelta({520, 170});
  br.SetAnchoredPosition({0, 255});
  Image& face = buttonObj.AddComponent<Image>();
  face.SetSprite("rounded");
  face.color = Color::Hex(0x4CC35A);
  Button& button = buttonObj.AddComponent<Button>();

  GameObject& labelObj = scene.CreateObject("Label", &buttonObj.transform());
  RectTransform& lr = RectTransform::Of(labelObj);
  // Anchors on opposite corners with a zero size delta stretch the label over the whole button, so
  // it follows any change of the button's size.
  lr.SetAnchors({0, 0}, {1, 1});
  lr.SetSizeDelta({0, 0});
  Text& label = labelObj.AddComponent<Text>("PLAY");
  label.fontSize = 84;
  label.alignment = TextAnchor::MiddleCenter;
  label.color = Color::white();
  Ref<Text> labelRef(label);
  auto presses = std::make_shared<int>(0);
  // The listener outlives this function, so it holds its own copies: the reference is tested
  // before use, and the shared counter keeps one count even if the callable is copied. The
  // increment comes first, so the first press shows x1.
  button.onClick.AddListener([labelRef, presses] {
    if (labelRef) labelRef->SetText("<color=#FFE066>PLAY</color> x" + std::to_string(++*presses));
  });

  GameObject& barObj = scene.CreateObject("HealthBar", &barHolder);
  barObj.transform().SetLocalPosition({0, 1.6f, 0});
  // Canvas units become hundredths of a world unit: the 160 by 26 bar is 1.6 by 0.26 in the world.
  barObj.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  Canvas& barCanvas = barObj.AddComponent<Canvas>();
  barCanvas.renderMode = RenderMode::WorldSpace;
  RectTransform::Of(barObj).SetSizeDelta({160, 26});
  Image& back = barObj.AddComponent<Image>();
  back.color = Color(0.1f, 0.1f, 0.12f, 0.8f);
  GameObject& fillObj = scene.CreateObject("Fill", &barObj.transform());
  RectTransform& fr = RectTransform::Of(fillObj);
  fr.SetAnchors({0, 0}, {1, 1});
  // Stretched anchors with a negative delta shrink the fill to 154 by 20, leaving a 3 unit rim of
  // the background on each side.
  fr.SetSizeDelta({-6, -6});
  Image& fill = fillObj.AddComponent<Image>();
  fill.color = Color::Hex(0xE8453C);
  // The fill amount that DemoBar sets each frame shows only on an image of the filled type.
  fill.type = ImageType::Filled;
  fill.fillMethod = FillMethod::Horizontal;
  barObj.AddComponent<DemoBar>().fill = Ref<Image>(fill);
}

}  // namespace

void BuildDemoScene(Scene& scene) {
  Time::SetTargetFrameRate(60);

  auto sky = SkyMaterial::Create(Color::Hex(0x3E8EE6), Color::Hex(0xD3ECF8), Color::Hex(0xA6D68C),
                                 "Meadow");
  RenderSettings::skybox = sky;
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Linear;
  // Sharing the horizon's colour lets distant ground fade into the sky without a visible edge.
  RenderSettings::fogColor = sky->horizonColor;
  RenderSettings::fogStartDistance = 35.0f;
  // The ground ends at z = 130, 145 in front of the camera at z = -15, so its far edge lies wholly
  // in fog. Moving the camera forward or shortening the ground would uncover it.
  RenderSettings::fogEndDistance = 140.0f;
  RenderSettings::ambientLight = Color::Hex(0xA9B9CF);

  GameObject& camObj = scene.CreateObject("Main Camera");
  camObj.SetTag("MainCamera");
  camObj.transform().SetLocalPosition({0, 8.0f, -15.0f});
  // Must follow the position, since the direction is worked out from where the camera stands; here
  // it looks about 15 degrees down.
  camObj.transform().LookAt({0, 2.4f, 6.0f});
  Camera& cam = camObj.AddComponent<Camera>();
  cam.fieldOfView = 60.0f;
  cam.farClipPlane = 400.0f;
  camObj.AddComponent<CameraShake>();

  GameObject& sun = scene.CreateObject("Sun");
  sun.transform().SetLocalEulerAngles({52, -35, 0});
  Light& light = sun.AddComponent<Light>();
  light.intensity = 1.1f;
  light.shadowStrength = 0.65f;

  GameObject& ground = scene.CreateObject("Ground");
  // Centred at -1 and 2 high, so the top lies at y = 0, the level the trees and the soldiers' feet
  // are placed on.
  ground.transform().SetLocalPosition({0, -1, 30});
  ground.transform().SetLocalScale({120, 2, 200});
  ground.AddComponent<MeshRenderer>(Mesh::Box(), Material::Create(kGrass)).castShadows = false;
  // A worn path down the middle, where the armies meet.
  GameObject& path = scene.CreateObject("Path");
  // Raised by 0.01 so the plane does not share the ground's surface and flicker against it.
  path.transform().SetLocalPosition({0, 0.01f, 6});
  path.transform().SetLocalScale({5, 1, 40});
  auto& pathRenderer =
      path.AddComponent<MeshRenderer>(Mesh::Plane(), Material::Create(Color::Hex(0xCFB57E)));
  pathRenderer.castShadows = false;

  // The armies: animated blue rigs in front, cycling through their clips; red toy
  // soldiers further up the field.
  AnimDemo::BuildRow(scene, {-3.4f, 1, 0.8f}, 5, 1.7f, 180.0f);
  // Set when the loop reaches index 2 and dereferenced at the end of the function, so the loop
  // must keep passing that index.
  GameObject* barHolder = nullptr;
  for (int i = 0; i < 5; ++i) {
    const float x = (i - 2) * 1.7f;
    // The x values run from -3.74 to 3.74, and z goes 8, 8.5, 9, 8.5, 8, so the row bends with its
    // middle soldier furthest from the camera.
    GameObject& red = BuildToySoldier(scene, {x * 1.1f, 1, 9.0f - std::fabs(i - 2.0f) * 0.5f}, 180,
                                      kEnemyRed, i * 0.9f + 0.3f);
    if (i == 2) barHolder = &red;
  }
  (void)kPlayerBlue;

  BuildTree(scene, {-8, 0, 8}, 1.2f);
  BuildTree(scene, {9, 0, 14}, 1.5f);
  BuildTree(scene, {-11, 0, 22}, 1.7f);
  BuildTree(scene, {6, 0, 30}, 1.3f);
  BuildTree(scene, {-4, 0, 38}, 1.6f);
  // The centre is lower than half the height, 0.3 against 0.45, so the rock looks partly buried.
  BuildRock(scene, {-5.5f, 0.3f, 3}, {1.4f, 0.9f, 1.1f}, 20);
  BuildRock(scene, {6.5f, 0.25f, 5}, {1.0f, 0.7f, 1.2f}, -35);
  BuildRock(scene, {3.5f, 0.2f, 18}, {1.8f, 0.8f, 1.3f}, 60);

  // A looping burst between the lines, where the first clash will be.
  GameObject& burst = scene.CreateObject("Burst");
  burst.transform().SetLocalPosition({0, 1.5f, 4.8f});
  ParticleSystem& ps = burst.AddComponent<ParticleSystem>();
  // The preset goes first because the lines after it override single settings; 40 particles then
  // leave at the start of every 1.4 second cycle.
  ParticlePresets::Burst(ps, Color::Hex(0xFFD23F));
  ps.looping = true;
  ps.duration = 1.4f;
  ps.bursts = {{0, 40}};
  ps.startSize = {0.35f, 0.7f};
  ps.startSpeed = {4.0f, 8.0f};

  // A campfire to the side: flames and smoke.
  GameObject& fire = scene.CreateObject("Campfire");
  fire.transform().SetLocalPosition({-4.0f, 0.1f, 6.0f});
  fire.transform().SetLocalEulerAngles({-90, 0, 0});  // the emitters' +z points up
  for (int i = 0; i < 4; ++i) {
    GameObject& log = scene.CreateObject("Log", &fire.transform());
    // The parent's tilt makes local z vertical, so this roll fans the logs out flat at 0, 45, 90
    // and 135 degrees. Each log reaches both ways from its centre, so four form an eight-armed
    // star.
    log.transform().SetLocalEulerAngles({0, 0, i * 45.0f});
    log.transform().SetLocalPosition({0, 0, 0.12f});
    log.transform().SetLocalScale({1.2f, 0.18f, 0.18f});
    log.AddComponent<MeshRenderer>(Mesh::Box(), Material::Create(Color::Hex(0x6B4226)));
  }
  ParticlePresets::Flames(fire.AddComponent<ParticleSystem>());
  GameObject& smoke = scene.CreateObject("Smoke", &fire.transform());
  // Local z again means height: the smoke starts one unit above the fire.
  smoke.transform().SetLocalPosition({0, 0, 1.0f});
  ParticlePresets::Smoke(smoke.AddComponent<ParticleSystem>());

  scene.CreateObject("Overlay").AddComponent<DemoOverlay>();
  BuildDemoInterface(scene, barHolder->transform());
}
