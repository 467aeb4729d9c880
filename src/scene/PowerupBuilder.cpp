#include "scene/PowerupBuilder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "army/AreaDamager.h"
#include "army/BulletControllerPlayer.h"
#include "effects/AppearController.h"
#include "effects/Enabler.h"
#include "effects/OJig.h"
#include "effects/ProjectileNeeds.h"
#include "match/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraShake.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "powerups/AdsController.h"
#include "powerups/AirArrow.h"
#include "powerups/AirStone.h"
#include "powerups/AirStoneManager.h"
#include "powerups/GunSightView.h"
#include "powerups/ImpactFeedback.h"
#include "powerups/LaserSensor.h"
#include "powerups/MineController.h"
#include "powerups/MinePlaceFinder.h"
#include "powerups/MinePlaceState.h"
#include "powerups/MinePowerup.h"
#include "powerups/PlayerRocket.h"
#include "powerups/PowerupUnlock.h"
#include "powerups/RocketBarrageSwitch.h"
#include "powerups/StonePathView.h"
#include "scene/BattleEffects.h"
#include "scene/GameData.h"
#include "scene/Layers.h"
#include "scene/MeshPart.h"
#include "scene/ModelPictures.h"
#include "scene/UiFactory.h"

namespace {

using UI = UiFactory;

// What the gun's shots and the barrage's rockets can strike, and what the pointer aims at.
constexpr uint32_t kStrikeMask =
    Layers::Bit(Layers::kEnemy) | Layers::Bit(Layers::kGround) | Layers::Bit(Layers::kProp);
// Where the gun hangs in front of the camera, low on the right; where the stone drops from: over
// its marker and beyond it, at the top of the battle view.
const Vector3 kGunMount{0.42f, -0.66f, 2.8f};
// Serves both as the aiming object's start and as the path view's `dropOffset`, so the two stay in
// step. With the marker at (0, 0.08, 60) the stone waits at (-3, 8.08, 66).
const Vector3 kStoneDrop{-3, 8, 6};
// The rocket battery stands on a rise left of the battlefield.
const Vector3 kBatteryPlace{-30, 7, 38};
constexpr int kGunImpacts = 14;
constexpr int kMineBlasts = 4;
constexpr int kBarrageBlasts = 10;
constexpr int kPathDots = 14;

// Each call asks for a material of its own, unlike the shared paint colours. Where many equal
// parts are made, as with the path dots and the mine pads, it is called once and the result passed
// to each part.
std::shared_ptr<Material> Glow(Color c) {
  auto m = Material::Create(c, c * 0.7f);
  m->unlit = true;
  return m;
}

// A glowing part casts no shadow: it stands for light.
GameObject& GlowPart(Scene& scene, Transform& parent, const char* name, std::shared_ptr<Mesh> mesh,
                     std::shared_ptr<Material> material, Vector3 position, Vector3 scale,
                     Vector3 euler = {}) {
  GameObject& g =
      MeshPart(scene, parent, name, std::move(mesh), std::move(material), position, scale, euler);
  // Followed without a test, because MeshPart adds a MeshRenderer to each object it returns.
  g.GetComponent<MeshRenderer>()->castShadows = false;
  return g;
}

// How each power-up's explosion shows: its name, how hard it knocks the camera, and its sound.
struct BlastLook {
  const char* name;
  float trauma;
  float volume;
  const char* clip;
};
// The boulder lands hardest; a mine kicks less; a barrage rocket is one of many.
constexpr BlastLook kStoneImpact{"StoneImpact", 0.9f, 1.0f, "stone_impact"};
constexpr BlastLook kMineBlast{"MineBlast", 0.6f, 1.0f, "mine_blast"};
constexpr BlastLook kRocketBlast{"RocketBlast", 0.15f, 0.6f, "explosion"};

// An explosion that hurts every enemy inside `radius` once, with the damage its pool arms it
// with, then fades. `shake` knocks the camera when it shows.
GameObject& Blast(Scene& scene, Transform& parent, const BlastLook& look, float radius,
                  CameraShake* shake) {
  ParticleSystem& ps = BattleEffects::SelfHidingParticles(
      scene, &parent, look.name,
      [radius](ParticleSystem& p) {
        ParticlePresets::Explosion(p);
        p.radius = radius * 0.35f;
      },
      1.6f);
  GameObject& g = ps.gameObject();
  g.SetLayer(Layers::kSoldierWeapon);
  SphereCollider& volume_ = g.AddComponent<SphereCollider>();
  volume_.isTrigger = true;
  volume_.radius = radius;
  ProjectileNeeds& carrier = g.AddComponent<ProjectileNeeds>();
  AreaDamager& damager = g.AddComponent<AreaDamager>();
  damager.projectileNeeds = &carrier;
  ImpactFeedback& feel = g.AddComponent<ImpactFeedback>();
  feel.shake = shake;
  feel.trauma = look.trauma;
  feel.audioSource = &g.AddComponent<AudioSource>();
  feel.audioSource->spatialBlend = 1;
  feel.clip = SoundLibrary::Get(look.clip);
  feel.volume = look.volume;
  return g;
}

// A pool of `count` blasts of one look.
Enabler& BlastPool(Scene& scene, const std::string& name, int count, const BlastLook& look,
                   float radius, CameraShake* shake) {
  // The lambda captures this function's parameters by reference, so it must have run for the last
  // time before the call returns.
  return BattleEffects::Pool(scene, nullptr, name, count, [&](Transform& pool) -> GameObject& {
    return Blast(scene, pool, look, radius, shake);
  });
}

// The flying part of a power-up round: it carries the damage, looks one step and a half ahead
// along its flight (so a fast round never skips past a body) and shows `hits` where it strikes.
BulletControllerPlayer& ArmRound(GameObject& g, float speed, const Ref<Enabler>& hits) {
  ProjectileNeeds& carrier = g.AddComponent<ProjectileNeeds>();
  BulletControllerPlayer& b = g.AddComponent<BulletControllerPlayer>();
  b.bulletspeed = speed;
  // The gun's default speed of 90 gives a ray of 2.7, and the rocket's 45 gives 1.35. A faster
  // round gets a longer ray without further tuning.
  b.rayDis = speed * 0.03f;
  b.hitEnabler = hits;
  b.layerMask = kStrikeMask;
  // Narrower than `layerMask`, which also takes in the ground and the props.
  b.bodyLayers = Layers::Bit(Layers::kEnemy);
  b.projectileNeeds = &carrier;
  return b;
}

// A smoke trail left in the world behind something flying, lasting as long as its puffs.
void SmokeTrail(ParticleSystem& trail, float rate, ParticleSystem::Range size,
                ParticleSystem::Range lifetime) {
  // The preset goes first, since the lines after it replace some of the values it may set.
  ParticlePresets::Smoke(trail);
  trail.simulationSpace = ParticleSpace::World;
  trail.rateOverTime = rate;
  trail.startSize = size;
  trail.startLifetime = lifetime;
  trail.gravityModifier = 0;
}

// The gun's and the stone's buttons sit on the battle screen already; a press switches the
// power-up's aiming on through `state`.
void SwitchOnPress(GameManager& gm, const Ref<GameObject>& button,
                   void (GameManager::*state)(bool)) {
  // The listener stays with the button, so it holds a `Ref` and looks the manager up at each
  // press. A press after the manager is gone does nothing.
  Ref<GameManager> gmRef = &gm;
  // A missing button, or one without a Button component, is passed over: the power-up is still
  // built, but gets no press from here. The listener only passes true, so a second press does not
  // end the aiming.
  if (button)
    if (auto* b = button->GetComponent<Button>())
      b->onClick.AddListener([gmRef, state] {
        if (GameManager* m = gmRef.get()) (m->*state)(true);
      });
}

Button& PanelButton(Scene& scene, Transform& panel, const char* name, Vector2 at, Color face,
                    Color lip, const char* icon, const std::string& caption) {
  Button& b =
      UI::MakeButton(scene, panel, name, UI::kCenter, at, {160, 160}, face, lip, icon, caption, 44);
  // Starts hidden. Both callers list the button in `unlock.buttons` together with the level it
  // belongs to.
  b.gameObject().SetActive(false);
  return b;
}

// The buttons' size and their distance apart down the panel, canvas units.
constexpr float kPowerupButton = 160;
constexpr float kPowerupPitch = 176;

// Each power-up button reads as one picture with its price under it, the whole width of the
// button for the price ("FREE" included), and the panel keeps the buttons clear of the screen's
// right edge wherever it slides in.
void PlacePowerupPanel(Transform& panel) {
  // First in the interface, so the pause curtain is drawn over it.
  panel.SetSiblingIndex(0);
  RectTransform& p = RectTransform::Of(panel.gameObject());
  p.SetAnchoredPosition({-(kPowerupButton * 0.5f + 40), p.anchoredPosition().y});
  if (auto* slide = panel.gameObject().GetComponent<AppearController>())
    slide->appearPos = p.anchoredPosition();
  for (Transform* button : panel.children()) {
    RectTransform::Of(button->gameObject()).SetSizeDelta({kPowerupButton, kPowerupButton});
    if (Transform* icon = button->Find("Face/Icon")) {
      RectTransform& r = RectTransform::Of(icon->gameObject());
      r.SetAnchoredPosition({0, 20});
      r.SetSizeDelta({76, 76});
    }
    if (Transform* caption = button->Find("Face/Caption")) {
      RectTransform& r = RectTransform::Of(caption->gameObject());
      r.SetAnchoredPosition({0, -40});
      r.SetSizeDelta({kPowerupButton - 24, 48});
      if (auto* text = caption->gameObject().GetComponent<Text>()) {
        text->fontSize = 38;
        text->alignment = TextAnchor::MiddleCenter;
      }
    }
  }
}

// ------------------------------------------------------------------ the gun

void BuildGun(Scene& scene, const GameData& data, const PowerupBuilder::Wiring& w) {
  GameManager& gm = *w.gameManager;
  const PowerupData::Gun& cfg = data.powerups.gun;
  gm.airArrowPrice = cfg.price;

  // The shots' sparks where they strike.
  Enabler& impacts = BattleEffects::Pool(
      scene, nullptr, "GunImpacts", kGunImpacts, [&](Transform& pool) -> GameObject& {
        return BattleEffects::SelfHidingParticles(scene, &pool, "Impact", ParticlePresets::Sparks,
                                                  0.6f)
            .gameObject();
      });
  Ref<Enabler> impactsRef = &impacts;
  const float speed = cfg.shotSpeed;
  const Template shot("GunShot", [impactsRef, speed](Scene& s) -> GameObject& {
    GameObject& g = s.CreateObject("GunShot");
    // A thin streak along the flight. The round leaves from the gun's pivot, inside its body,
    // so the streak runs ahead of it: it starts at the muzzle, never between gun and eye.
    GlowPart(s, g.transform(), "Tracer", Mesh::Capsule(), Glow(Color::Hex(0xFFE27A)), {0, 0, 1.4f},
             {0.035f, 0.5f, 0.035f}, {90, 0, 0});
    ArmRound(g, speed, impactsRef);
    g.SetActive(false);
    return g;
  });

  // The gun hangs in front of the camera and turns to where the pointer aims.
  GameObject& gun = scene.CreateObject("PlayerGun", &w.mainCamera->transform());
  gun.transform().SetLocalPosition(kGunMount);
  GameObject& model = scene.CreateObject("GunModel", &gun.transform());
  Transform& m = model.transform();
  m.SetLocalScale({0.7f, 0.7f, 0.7f});
  PowerupBuilder::GunModel(scene, m);
  GameObject& muzzle = scene.CreateObject("Muzzle", &m);
  muzzle.transform().SetLocalPosition({0, PowerupBuilder::kMuzzleY, PowerupBuilder::kMuzzleZ});
  // A short flash at the muzzle and a wisp of smoke, small beside the view.
  ParticleSystem& flash = muzzle.AddComponent<ParticleSystem>();
  ParticlePresets::Burst(flash, Color::Hex(0xFFD27A));
  flash.playOnAwake = false;
  flash.looping = false;
  flash.additive = true;
  flash.gravityModifier = 0;
  flash.startSpeed = {0.6f, 1.4f};
  flash.startSize = {0.03f, 0.07f};
  flash.startLifetime = {0.04f, 0.08f};
  flash.bursts = {{0.0f, 6}};
  for (auto* r : model.GetComponentsInChildren<MeshRenderer>(true)) r->castShadows = false;

  AirArrow& arrow = gun.AddComponent<AirArrow>();
  arrow.forceType = cfg.cardType;
  arrow.totalBullets = cfg.shots;
  arrow.shootTime = cfg.shootTime;
  arrow.theObject = shot;
  arrow.cameraMain = w.mainCamera;
  arrow.shootMask = kStrikeMask;
  AdsController& ads = gun.AddComponent<AdsController>();
  ads.gameManager = &gm;
  ads.playerGunScript = &arrow;
  ads.gunTransform = &model;
  ads.kickbackDistance = 0.12f;
  ads.kickbackRotation = 9;
  ads.recoverySpeed = 9;
  arrow.adsController = &ads;
  GunSightView& view = gun.AddComponent<GunSightView>();
  view.gun = &arrow;
  view.adsController = &ads;
  view.muzzleFlash = &flash;
  view.audioSource = &gun.AddComponent<AudioSource>();
  view.shotClip = SoundLibrary::Get("rifle_crack");
  gun.SetActive(false);
  gm.playerGun = &gun;

  // The laser sight's red dot shows with the gun's other pieces.
  GameObject& holder = scene.CreateObject("GunBulletHolder");
  GameObject& dot = GlowPart(scene, holder.transform(), "LaserDot", Mesh::Sphere(),
                             Glow(Color::Hex(0xFF3030)), {}, {0.35f, 0.35f, 0.35f});
  LaserSensor& laser = muzzle.AddComponent<LaserSensor>();
  laser.layerMask = kStrikeMask;
  laser.laserHead = &dot;
  holder.SetActive(false);
  gm.bulletHolder = &holder;

  // The crosshair follows the finger; the seconds left sit at the top.
  GameObject& hud = UI::Fill(scene, *w.hud, "GunHud");
  GameObject& cross =
      UI::Element(scene, hud.transform(), "Crosshair", UI::kBottomLeft, {0, 0}, {150, 150});
  UI::AddImage(cross, Color::Hex(0xFF4040).WithAlpha(0.9f), "ring").raycastTarget = false;
  UI::Icon(scene, cross.transform(), "Dot", "circle", {0, 0}, {22, 22}, Color::Hex(0xFF4040))
      .raycastTarget = false;
  arrow.crosshairRect = RectTransform::Of(cross);
  Image& badge =
      UI::Panel(scene, hud.transform(), "GunTime", UI::kTop, {0, -330}, {260, 120}, UI::kPanel);
  badge.raycastTarget = false;
  arrow.remainTimeText = &UI::Label(scene, badge.gameObject().transform(), "Seconds", "10s",
                                    UI::kCenter, {0, 0}, {240, 110}, 80, Color::Hex(0xFFB347));
  hud.SetActive(false);
  gm.gunCrosshair = &hud;

  SwitchOnPress(gm, gm.airArrowBtn, &GameManager::GunState);
}

// ------------------------------------------------------------------ the air stone

void BuildStone(Scene& scene, const GameData& data, const PowerupBuilder::Wiring& w,
                CameraShake& shake) {
  GameManager& gm = *w.gameManager;
  const PowerupData::Stone& cfg = data.powerups.stone;
  gm.airStonePrice = cfg.price;

  // The marker on the ground: the impact's reach.
  GameObject& marker = scene.CreateObject("AirStoneRange");
  marker.transform().SetPosition({0, 0.08f, 60});
  GlowPart(scene, marker.transform(), "Disc", Mesh::Cylinder(),
           Glow(Color::Hex(0xFF5A3C).WithAlpha(0.28f)), {},
           {cfg.impactRadius * 2, 0.02f, cfg.impactRadius * 2});
  GlowPart(scene, marker.transform(), "Core", Mesh::Cylinder(), Glow(Color::Hex(0xFF8A3C)),
           {0, 0.02f, 0}, {0.9f, 0.03f, 0.9f});
  for (int i = 0; i < 4; ++i) {
    GameObject& tick = GlowPart(scene, marker.transform(), "Tick", Mesh::Box(),
                                Glow(Color::Hex(0xFFD0A0)), {}, {0.35f, 0.05f, 1.6f});
    const float a = 90.0f * i;
    const Quaternion q = Quaternion::Euler(0, a, 0);
    tick.transform().SetLocalPosition(q * Vector3(0, 0.03f, cfg.impactRadius - 0.8f));
    tick.transform().SetLocalRotation(q);
  }
  marker.SetActive(false);
  gm.airStoneRange = &marker;

  // The aiming object is the stone's drop point, high over the marker; the stone waits there.
  GameObject& aiming = scene.CreateObject("AirStone");
  aiming.transform().SetPosition(marker.transform().position() + kStoneDrop);
  AirStoneManager& manager = aiming.AddComponent<AirStoneManager>();
  manager.cameraMain = w.mainCamera;
  manager.shootMask = Layers::Bit(Layers::kGround);
  manager.rangeT = &marker;
  manager.gameManager = &gm;
  manager.theButton = gm.airStoneBtn;

  // The heavy impact: dust, a blast that deals the stone's damage, a hard knock and a boom.
  GameObject& impacts = scene.CreateObject("StoneImpacts");
  GameObject& impact = Blast(scene, impacts.transform(), kStoneImpact, cfg.impactRadius, &shake);
  // A ring of dust thrown out along the ground around the crater.
  GameObject& dust = scene.CreateObject("Dust", &impact.transform());
  ParticleSystem& cloud = dust.AddComponent<ParticleSystem>();
  ParticlePresets::Dust(cloud);
  cloud.playOnAwake = true;
  cloud.simulationSpace = ParticleSpace::World;
  cloud.radius = cfg.impactRadius * 0.5f;
  cloud.startSpeed = {4.0f, 9.0f};
  cloud.startSize = {1.4f, 2.6f};
  cloud.startLifetime = {0.9f, 1.5f};
  cloud.bursts = {{0.0f, 45}};
  impact.SetActive(false);
  GameObject& stone = scene.CreateObject("Stone", &aiming.transform());
  stone.SetLayer(Layers::kPowerupProjectile);
  PowerupBuilder::StoneModel(scene, stone.transform());
  SmokeTrail(stone.AddComponent<ParticleSystem>(), 40, {0.6f, 1.2f}, {0.4f, 0.8f});
  Rigidbody& body = stone.AddComponent<Rigidbody>();
  body.isKinematic = true;
  body.useGravity = false;
  SphereCollider& volume = stone.AddComponent<SphereCollider>();
  volume.isTrigger = true;
  volume.radius = 1.0f;
  ProjectileNeeds& carrier = stone.AddComponent<ProjectileNeeds>();
  AirStone& flight = stone.AddComponent<AirStone>();
  flight.armyType = cfg.cardType;
  flight.stonePaticle = &impact;
  // The impact deals what the stone carries.
  impact.GetComponent<AreaDamager>()->projectileNeeds = &carrier;
  flight.theParent = &aiming;
  flight.projectileNeeds = &carrier;
  flight.gameManager = &gm;
  flight.speed = cfg.speed;
  flight.curveOffset = cfg.curveOffset;
  stone.SetActive(false);
  manager.theStone = &stone;

  // The path it will fly, shown while aiming.
  StonePathView& path = aiming.AddComponent<StonePathView>();
  path.stone = &flight;
  path.marker = &marker;
  path.dropOffset = kStoneDrop;
  auto dotMat = Glow(Color::Hex(0xFFE0B0).WithAlpha(0.85f));
  for (int i = 0; i < kPathDots; ++i)
    path.dots.push_back(&GlowPart(scene, aiming.transform(), "PathDot", Mesh::Sphere(), dotMat, {},
                                  {0.45f, 0.45f, 0.45f}));
  aiming.SetActive(false);
  gm.airStone = &aiming;

  SwitchOnPress(gm, gm.airStoneBtn, &GameManager::AirStoneState);
}

// ------------------------------------------------------------------ mines

void BuildMines(Scene& scene, const GameData& data, const PowerupBuilder::Wiring& w,
                CameraShake& shake, Transform& panel, PowerupUnlock& unlock) {
  GameManager& gm = *w.gameManager;
  const PowerupData::Mines& cfg = data.powerups.mines;
  GameObject& root = scene.CreateObject("MinePowerup");
  MinePowerup& mines = root.AddComponent<MinePowerup>();
  mines.price = cfg.price;
  mines.gameManager = &gm;
  mines.layer = Layers::Bit(Layers::kMineMarker);

  // One place finder per level design, its places as children.
  for (size_t d = 0; d < data.levels.size(); ++d) {
    GameObject& finder =
        scene.CreateObject("MinePlaces " + std::to_string(d + 1), &root.transform());
    for (const Vector3& p : data.levels[d].minePlaces) {
      GameObject& place = scene.CreateObject("Place", &finder.transform());
      place.transform().SetPosition(p);
    }
    mines.placeFinder.push_back(&finder.AddComponent<MinePlaceFinder>());
  }

  // The markers: a glowing pad with a bobbing arrow, a tap target tagged "Mine".
  auto padMat = Glow(Color::Hex(0xFFD23F).WithAlpha(0.55f));
  auto arrowMat = Glow(Color::Hex(0xFFE680));
  for (int i = 0; i < PowerupData::kMaxMinePlaces; ++i) {
    GameObject& marker = scene.CreateObject("MineMarker " + std::to_string(i));
    marker.SetTag("Mine");
    marker.SetLayer(Layers::kMineMarker);
    BoxCollider& tap = marker.AddComponent<BoxCollider>();
    tap.isTrigger = true;
    // Generous, so a thumb finds it from the battle camera.
    tap.size = {3.6f, 3.0f, 3.6f};
    marker.AddComponent<MinePlaceState>();
    GlowPart(scene, marker.transform(), "Pad", Mesh::Cylinder(), padMat, {0, -0.4f, 0},
             {2.6f, 0.04f, 2.6f});
    GameObject& arrow = GlowPart(scene, marker.transform(), "Arrow", Mesh::Cone(), arrowMat,
                                 {0, 1.6f, 0}, {0.9f, 1.1f, 0.9f}, {180, 0, 0});
    OJig& bob = arrow.AddComponent<OJig>();
    bob.jigRotation = false;
    bob.jigScale = false;
    bob.power = 1;
    bob.positionJigAmount = {0, 0.4f, 0};
    bob.positionFrequency = 6;
    marker.SetActive(false);
    mines.mineParticles.push_back(&marker.transform());
  }

  Enabler& blasts =
      BlastPool(scene, "MineBlasts", kMineBlasts, kMineBlast, cfg.blastRadius, &shake);
  Ref<Enabler> blastsRef = &blasts;
  Ref<GameManager> gmRef = &gm;
  const int type = cfg.cardType;
  mines.mine = Template("Mine", [blastsRef, gmRef, type](Scene& s) -> GameObject& {
    GameObject& g = s.CreateObject("Mine");
    g.SetLayer(Layers::kSoldierWeapon);
    // Laid at its marker, half a unit above the ground: the body sits on the ground.
    PowerupBuilder::MineModel(s, g.transform());
    SphereCollider& trigger = g.AddComponent<SphereCollider>();
    trigger.isTrigger = true;
    trigger.radius = 1.4f;
    MineController& mine = g.AddComponent<MineController>();
    mine.forceType = type;
    mine.mineHits = blastsRef;
    mine.gameManager = gmRef;
    return g;
  });

  Button& button =
      PanelButton(scene, panel, "MineButton", {0, -85}, Color::Hex(0x5DAA3A), Color::Hex(0x3B7322),
                  ModelPictures::PowerupPicture(ModelPictures::Powerup::Mine).c_str(),
                  std::to_string(cfg.price));
  Ref<MinePowerup> minesRef = &mines;
  button.onClick.AddListener([minesRef] {
    if (minesRef) minesRef->MinePowerupBtn();
  });
  unlock.buttons.push_back({&button.gameObject(), cfg.unlockLevel});
}

// ------------------------------------------------------------------ the rocket barrage

void BuildBarrage(Scene& scene, const GameData& data, const PowerupBuilder::Wiring& w,
                  CameraShake& shake, Transform& panel, PowerupUnlock& unlock) {
  GameManager& gm = *w.gameManager;
  const PowerupData::Barrage& cfg = data.powerups.barrage;

  Enabler& blasts =
      BlastPool(scene, "BarrageBlasts", kBarrageBlasts, kRocketBlast, cfg.blastRadius, &shake);
  Ref<Enabler> blastsRef = &blasts;
  const float speed = cfg.rocketSpeed;
  const Template rocket("BarrageRocket", [blastsRef, speed](Scene& s) -> GameObject& {
    GameObject& g = s.CreateObject("BarrageRocket");
    PowerupBuilder::RocketModel(s, g.transform());
    GameObject& smoke = s.CreateObject("Smoke", &g.transform());
    smoke.transform().SetLocalPosition({0, 0, -0.9f});
    SmokeTrail(smoke.AddComponent<ParticleSystem>(), 45, {0.4f, 0.9f}, {0.5f, 0.9f});
    BulletControllerPlayer& b = ArmRound(g, speed, blastsRef);
    b.hasAreaDamager = true;
    b.audioSource = &g.AddComponent<AudioSource>();
    b.audioSource->spatialBlend = 1;
    b.audioClip = SoundLibrary::Get("rocket_launch");
    b.soundVol = 0.6f;
    g.SetActive(false);
    return g;
  });

  GameObject& battery = scene.CreateObject("RocketBattery");
  battery.transform().SetPosition(kBatteryPlace);
  battery.transform().SetRotation(Quaternion::LookRotation(Vector3(0, 1, 60) - kBatteryPlace));
  const Color olive = Color::Hex(0x55633A), dark = Color::Hex(0x2E3522);
  MeshPart(scene, battery.transform(), "Base", Mesh::RoundedBox(0.2f), olive, {0, -5.2f, 0},
           {3.4f, 1.2f, 4.2f});
  for (int i = 0; i < 6; ++i)
    MeshPart(scene, battery.transform(), "Tube", Mesh::Cylinder(), dark,
             {-0.9f + 0.9f * (i % 3), -0.3f + 0.8f * (i / 3), 0}, {0.6f, 1.6f, 0.6f}, {90, 0, 0});
  PlayerRocket& barrage = battery.AddComponent<PlayerRocket>();
  barrage.totalBullets = cfg.rockets;
  barrage.damage = cfg.damage;
  barrage.shootTime = cfg.shootTime;
  barrage.theObject = rocket;
  barrage.cameraMain = w.mainCamera;
  GameObject& badge =
      UI::Panel(scene, *w.hud, "BarrageTime", UI::kTop, {0, -460}, {300, 110}, UI::kPanel)
          .gameObject();
  badge.GetComponent<Image>()->raycastTarget = false;
  barrage.remainTimeText = &UI::Label(scene, badge.transform(), "Seconds", "10s", UI::kCenter,
                                      {0, 0}, {280, 100}, 70, Color::Hex(0xFF7A59));
  badge.SetActive(false);
  battery.SetActive(false);

  Button& button = PanelButton(
      scene, panel, "BarrageButton", {0, -255}, Color::Hex(0xD8412F), Color::Hex(0x962A1D),
      ModelPictures::PowerupPicture(ModelPictures::Powerup::Rocket).c_str(), "FREE");
  RocketBarrageSwitch& control = panel.gameObject().AddComponent<RocketBarrageSwitch>();
  control.battery = &barrage;
  control.button = &button.gameObject();
  control.label = &badge;
  control.gameManager = &gm;
  Ref<RocketBarrageSwitch> controlRef = &control;
  button.onClick.AddListener([controlRef] {
    if (controlRef) controlRef->BarrageBtn();
  });
  unlock.buttons.push_back({&button.gameObject(), cfg.unlockLevel});
}

}  // namespace

void PowerupBuilder::GunModel(Scene& scene, Transform& t) {
  // The game's blue steel with the power-up orange along the body; wood for grip and stock.
  const Color steel = Color::Hex(0x3A4456), dark = Color::Hex(0x222833),
              wood = Color::Hex(0x9A6A3A), accent = Color::Hex(0xF0883E);
  auto box = Mesh::RoundedBox(0.04f);
  MeshPart(scene, t, "Body", Mesh::RoundedBox(0.05f), steel, {0, 0, -0.05f}, {0.2f, 0.24f, 0.62f});
  MeshPart(scene, t, "Stripe", box, accent, {0, 0.02f, -0.05f}, {0.215f, 0.06f, 0.5f});
  MeshPart(scene, t, "Handguard", box, wood, {0, 0.0f, 0.42f}, {0.16f, 0.16f, 0.36f});
  MeshPart(scene, t, "Barrel", Mesh::Cylinder(), dark, {0, kMuzzleY, 0.7f}, {0.07f, 0.84f, 0.07f},
           {90, 0, 0});
  MeshPart(scene, t, "MuzzleBrake", Mesh::Cylinder(), dark, {0, kMuzzleY, kMuzzleZ - 0.05f},
           {0.11f, 0.1f, 0.11f}, {90, 0, 0});
  MeshPart(scene, t, "FrontSight", Mesh::Box(), dark, {0, kMuzzleY + 0.08f, kMuzzleZ - 0.14f},
           {0.025f, 0.1f, 0.03f});
  MeshPart(scene, t, "RearSight", Mesh::Box(), dark, {0, 0.14f, -0.12f}, {0.07f, 0.05f, 0.06f});
  MeshPart(scene, t, "Magazine", box, dark, {0, -0.24f, 0.1f}, {0.11f, 0.3f, 0.14f}, {12, 0, 0});
  MeshPart(scene, t, "Grip", box, wood, {0, -0.25f, -0.22f}, {0.12f, 0.3f, 0.15f}, {-18, 0, 0});
  MeshPart(scene, t, "TriggerGuard", box, dark, {0, -0.15f, -0.08f}, {0.04f, 0.04f, 0.16f});
  MeshPart(scene, t, "Stock", box, wood, {0, -0.07f, -0.5f}, {0.11f, 0.17f, 0.32f}, {6, 0, 0});
}

void PowerupBuilder::StoneModel(Scene& scene, Transform& t) {
  const Color rock = Color::Hex(0x7C7468), rockDark = Color::Hex(0x5A534A);
  MeshPart(scene, t, "Rock", Mesh::Sphere(), rock, {}, {2.0f, 1.7f, 1.9f}, {10, 20, 0});
  MeshPart(scene, t, "Lump", Mesh::Sphere(), rockDark, {0.5f, 0.4f, 0.2f}, {1.1f, 0.9f, 1.0f});
  MeshPart(scene, t, "Lump", Mesh::Sphere(), rockDark, {-0.45f, -0.3f, -0.35f}, {1.0f, 0.9f, 1.1f});
}

void PowerupBuilder::MineModel(Scene& scene, Transform& t) {
  MeshPart(scene, t, "Case", Mesh::Cylinder(), Color::Hex(0x3D4A2E), {0, -0.38f, 0},
           {1.4f, 0.12f, 1.4f});
  MeshPart(scene, t, "Cap", Mesh::Cylinder(), Color::Hex(0x59663F), {0, -0.28f, 0},
           {0.8f, 0.08f, 0.8f});
  GlowPart(scene, t, "Light", Mesh::Sphere(), Glow(Color::Hex(0xFF3030)), {0, -0.2f, 0},
           {0.22f, 0.22f, 0.22f});
}

void PowerupBuilder::RocketModel(Scene& scene, Transform& t) {
  const Color shell = Color::Hex(0xE8E4D8), red = Color::Hex(0xD8412F);
  MeshPart(scene, t, "Body", Mesh::Cylinder(), shell, {0, 0, 0.1f}, {0.35f, 1.3f, 0.35f},
           {90, 0, 0});
  MeshPart(scene, t, "Nose", Mesh::Cone(), red, {0, 0, 0.95f}, {0.35f, 0.4f, 0.35f}, {90, 0, 0});
  // Four fins at the tail, in the nose's red.
  for (int i = 0; i < 4; ++i)
    MeshPart(scene, t, "Fin", Mesh::Box(), red,
             Quaternion::Euler(0, 0, 45.0f + 90.0f * i) * Vector3(0.26f, 0, -0.45f),
             {0.22f, 0.03f, 0.3f}, {0, 0, 45.0f + 90.0f * i});
}

void PowerupBuilder::Build(Scene& scene, const GameData& data, const Wiring& w) {
  Layers::SetUpPowerupCollisions();
  GameManager& gm = *w.gameManager;
  GameObject& camera = w.mainCamera->gameObject();
  CameraShake* shake = camera.GetComponent<CameraShake>();
  if (!shake) shake = &camera.AddComponent<CameraShake>();

  scene.BeginConstruction();
  BuildGun(scene, data, w);
  BuildStone(scene, data, w, *shake);
  // The mine and barrage buttons join the gun and the stone on their sliding panel.
  Transform* panel = gm.airArrowBtn ? gm.airArrowBtn->transform().parent() : nullptr;
  if (panel) {
    PowerupUnlock& unlock = panel->gameObject().AddComponent<PowerupUnlock>();
    unlock.gameManager = &gm;
    unlock.firstY = kPowerupPitch * 1.5f;
    unlock.pitch = kPowerupPitch;
    // The gun and the stone come with the levels the match shows them on.
    unlock.buttons.push_back({gm.airArrowBtn, GameManager::kGunLevel});
    unlock.buttons.push_back({gm.airStoneBtn, GameManager::kStoneLevel});
    BuildMines(scene, data, w, *shake, *panel, unlock);
    BuildBarrage(scene, data, w, *shake, *panel, unlock);
    PlacePowerupPanel(*panel);
  }
  scene.EndConstruction();
}
