/*
 * Builds the weapons crew on top of a placed card. Build looks up the card type's designer values
 * and its unit kind, packs them with the scene and the card into a Site, and hands that to the
 * kind's own build function. Each such function creates one sensor for the whole card, then the
 * figures or the gun, and last the controllers, which it wires to the sensor, the animator or
 * model parts and the card's controller before listing them in the sensor. Sensor and pooled
 * rounds hang from the card's root, while pedestals and units hang from its body.
 */
#include "scene/CardUnitsBuilder.h"

#include <string>
#include <vector>

#include "army/BulletManagerSoldier.h"
#include "army/Forces/AntitankController.h"
#include "army/Forces/FlameDamager.h"
#include "army/Forces/FlameguyController.h"
#include "army/Forces/RiflemanController.h"
#include "army/Forces/RocketLauncher.h"
#include "army/Forces/RocketmanController.h"
#include "army/Forces/Sensors/AntitankSensor.h"
#include "army/Forces/Sensors/FlameguySensor.h"
#include "army/Forces/Sensors/RiflemanSensor.h"
#include "army/Forces/Sensors/RocketLauncherSensor.h"
#include "army/Forces/Sensors/RocketmanSensor.h"
#include "board/CardController.h"
#include "effects/ProjectileNeeds.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/HumanoidClips.h"
#include "platform/anim/HumanoidControllers.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "scene/CardFactory.h"
#include "scene/Layers.h"
#include "scene/MeshPart.h"
#include "scene/UnitEffects.h"
#include "scene/UnitKinds.h"

namespace {

constexpr Color kDarkSteel = Color::Hex(0x4A5260);
constexpr Color kOlive = Color::Hex(0x5E7A3A);
constexpr Color kWood = Color::Hex(0x9A6234);

// Where the turning weapon sits in a figure's space: at the chest, a little to the right.
constexpr Vector3 kGunPivot{0.28f, 0.45f, 0.35f};

// The static local is built on the first call and then shared, so all riflemen of all cards use
// one controller set while each figure has an Animator of its own. The other sets below work the
// same way, so changing one at run time would change it for every figure using it.
ControllerPtr RiflemanSet() {
  static ControllerPtr set = HumanoidControllers::Soldier("CardRifleman", nullptr);
  return set;
}
ControllerPtr RocketmanSet() {
  // Unlike the rifle and flame sets, this one passes its own shooting clip.
  static ControllerPtr set =
      HumanoidControllers::Soldier("CardRocketman", nullptr, HumanoidClips::GunShoot({{"Shoot"}}));
  return set;
}
ControllerPtr FlameSet() {
  static ControllerPtr set = HumanoidControllers::Soldier("CardFlame", nullptr);
  return set;
}
// The antitank gun's own set: idle, and a recoil whose first moment releases the shell.
ControllerPtr AntitankSet() {
  static ControllerPtr set = [] {
    // The clip finds what it moves by name: Antitank creates a child called "Barrel" for it, and
    // renaming either side alone would stop the recoil.
    auto fire = std::make_shared<AnimationClip>("Fire", 0.6f, false);
    fire->Move("Barrel", 0, {0, 0, 0});
    fire->Move("Barrel", 0.06f, {0, 0, -0.35f}, Ease::Out);
    fire->Move("Barrel", 0.6f, {0, 0, 0});
    // The event falls at 0.05 s, just before the barrel is fully back at 0.06 s; the slide forward
    // then takes the remaining 0.54 s.
    fire->AddEvent(0.05f, "Shoot");
    auto c = std::make_shared<AnimatorController>("CardAntitank");
    c->AddTrigger("shoot");
    c->AddState("Idle", nullptr).AddState("Fire", fire);
    c->AddTransition(AnimatorController::kAnyState, "Fire").OnTrigger("shoot").Blend(0);
    // Fire ends with the barrel at zero, which is also where Antitank places it, so changing to
    // Idle without a blend makes no visible jump.
    c->AddTransition("Fire", "Idle").ExitTime(1.0f).Blend(0);
    return ControllerPtr(c);
  }();
  return set;
}

using Site = CardUnitsBuilder::Site;

// The sensor around the card: a sphere of the type's reach on its own body, so the card's own
// volume (which looks for merge partners) never hears about the enemies it sees.
template <class Sensor>
Sensor& AddSensor(const Site& s) {
  // Parented to the root but centred on the body. Moving or scaling the body later, as when the
  // card pops, therefore leaves the sensor's reach alone.
  GameObject& g = s.scene.CreateObject("UnitSensor", s.card.root);
  g.SetLayer(Layers::kUnitSensor);
  g.transform().SetPosition(s.card.body->position());
  Rigidbody& rb = g.AddComponent<Rigidbody>();
  // Kinematic and free of gravity, so physics neither pushes the sensor away nor lets it fall from
  // the card.
  rb.isKinematic = true;
  rb.useGravity = false;
  SphereCollider& sphere = g.AddComponent<SphereCollider>();
  sphere.isTrigger = true;
  sphere.radius = s.kind.reach;
  return g.AddComponent<Sensor>();
}

// Creates all rounds up front under one object. The pool belongs to the card and not to a figure:
// with two riflemen and six rounds, both draw on the same six.
BulletManagerSoldier& AddPool(const Site& s, UnitEffects::Kind kind) {
  GameObject& g = s.scene.CreateObject("Rounds", s.card.root);
  BulletManagerSoldier& pool = g.AddComponent<BulletManagerSoldier>();
  // Aimed at the middle of a body: its origin.
  pool.offset = 0;
  for (int i = 0; i < s.kind.rounds; ++i)
    pool.bullets.emplace_back(UnitEffects::Round(s.scene, &g.transform(), s.units, kind, s.pools));
  // Has to match the number of entries just added to the list; both come from the kind's rounds.
  pool.totalBullets = s.kind.rounds;
  return pool;
}

// A unit's place on the card: the figures stand side by side across the card, facing the enemy.
GameObject& Stand(const Site& s, const char* name, int index, int count) {
  // The figures are centred on the card and at most 1.1 apart. On a card 4 wide, room is 3.2: two
  // figures would get 1.6 each, are capped at 1.1 and stand at -0.55 and 0.55; three get about
  // 1.07 and stand at -1.07, 0 and 1.07. A single figure has step 0 and stands in the middle.
  const float room = s.card.width - 0.8f;
  const float step = count > 1 ? std::min(1.1f, room / static_cast<float>(count)) : 0.0f;
  const float x = (static_cast<float>(index) - (count - 1) * 0.5f) * step;
  GameObject& pedestal =
      MeshPart(s.scene, *s.card.body, "Pedestal", Mesh::Cylinder(), Color::white(),
               {x, s.card.top + 0.05f, -0.15f}, {0.7f, 0.1f, 0.7f});
  MeshRenderer* look = pedestal.GetComponent<MeshRenderer>();
  // Without a level look the pedestal keeps the white it was made with.
  if (s.card.levelLook) look->SetMaterial(s.card.levelLook);
  // A merge paints the pedestals in the card's new level look, like the card's own rim.
  if (s.card.controller) s.card.controller->mergeRenderers.emplace_back(look);
  // The unit is a sibling of the pedestal, not its child, so the pedestal's flat scale doesn't
  // squash the figure.
  GameObject& unit = s.scene.CreateObject(name, s.card.body);
  const float scale = CardUnitsBuilder::kUnitScale;
  // A unit's origin is its middle, so it is raised by one unit of its own space, which is `scale`
  // on the card, above the 0.1 left for the pedestal. With the top at 0.56 that gives 0.56 + 0.1 +
  // 0.5 = 1.16.
  unit.transform().SetLocalPosition({x, s.card.top + 0.1f + scale, -0.15f});
  unit.transform().SetLocalScale({scale, scale, scale});
  return unit;
}

// Riflemen, rocketmen and the flame unit share this body, and the helmet colour is the only part
// of the style that differs.
HumanoidRig& Figure(Transform& unit, Color helmet) {
  HumanoidRig::Style style;
  style.body = HumanoidRig::kPlayerBlue;
  style.helmet = HumanoidRig::Helmet::Dome;
  style.helmetColor = helmet;
  return HumanoidRig::Create(unit, style);
}

// The turning weapon: its +z is the barrel, so turning it onto a target points the barrel there.
Transform& GunPivot(const Site& s, Transform& unit) {
  // Hangs from the unit itself and not from a rig part, so the weapon turns as a whole,
  // independent of the arms. Parts that must turn with it have to be children of this transform.
  GameObject& g = s.scene.CreateObject("Gun", &unit);
  g.transform().SetLocalPosition(kGunPivot);
  return g.transform();
}

// `length` is in the parent's own space: 1.0 on a unit scaled by 0.5 lies 0.5 ahead on the card.
Transform& Muzzle(const Site& s, Transform& gun, float length) {
  GameObject& m = s.scene.CreateObject("Muzzle", &gun);
  m.transform().SetLocalPosition({0, 0, length});
  return m.transform();
}

ParticleSystem& MuzzleFlash(const Site& s, Transform& at, float size) {
  GameObject& g = s.scene.CreateObject("MuzzleFlash", &at);
  ParticleSystem& ps = g.AddComponent<ParticleSystem>();
  // The preset comes first because the settings after it override what it chose.
  ParticlePresets::Burst(ps, Color::Hex(0xFFE9A0));
  ps.looping = false;
  ps.playOnAwake = false;
  ps.shape = ParticleShape::Cone;
  ps.angle = 25;
  ps.startSpeed = {3, 7};
  ps.startSize = {size * 0.5f, size};
  ps.startLifetime = {0.1f, 0.25f};
  ps.gravityModifier = 0;
  ps.additive = true;
  // In world space, particles already emitted stay where they were fired instead of following the
  // gun.
  ps.simulationSpace = ParticleSpace::World;
  // One burst of 18 at the start and no looping, so each time it is played it gives a single
  // flash.
  ps.bursts = {{0.0f, 18}};
  return ps;
}

}  // namespace

// One sensor and one pool serve all the riflemen; each figure gets its own animator, gun, muzzle
// and controller.
void CardUnitsBuilder::Riflemen(const Site& s) {
  RiflemanSensor& sensor = AddSensor<RiflemanSensor>(s);
  BulletManagerSoldier& pool = AddPool(s, UnitEffects::Kind::Rifle);
  for (int i = 0; i < s.kind.count; ++i) {
    GameObject& unit = Stand(s, "Rifleman", i, s.kind.count);
    Transform& t = unit.transform();
    Animator& animator = unit.AddComponent<Animator>(RiflemanSet());
    Figure(t, Color::Hex(0x2F5A2A));
    Transform& gun = GunPivot(s, t);
    MeshPart(s.scene, gun, "Stock", Mesh::RoundedBox(0.04f), kWood, {0, 0, -0.35f},
             {0.14f, 0.2f, 0.5f});
    MeshPart(s.scene, gun, "Body", Mesh::RoundedBox(0.04f), kDarkSteel, {0, 0.02f, 0.1f},
             {0.12f, 0.14f, 0.6f});
    // The cylinder's axis is y, so turning it by 90 about x lays it along z, the direction the gun
    // points. The tubes and barrels of the other weapons are turned for the same reason.
    MeshPart(s.scene, gun, "Barrel", Mesh::Cylinder(), kDarkSteel, {0, 0.04f, 0.65f},
             {0.06f, 0.5f, 0.06f}, {90, 0, 0});
    RiflemanController& r = unit.AddComponent<RiflemanController>();
    r.shootTime = s.kind.reloadTime;
    r.gun = &gun;
    r.gunOutput = &Muzzle(s, gun, 1.0f);
    r.bulletManager = &pool;
    r.animator = &animator;
    r.attackSensor = &sensor;
    r.cardController = s.card.controller;
    r.layerMask = Layers::Bit(Layers::kEnemy);
    // The link goes both ways: the controller knows its sensor, and the sensor lists the
    // controllers it serves. A figure left out of this list would be unknown to the sensor.
    sensor.controllers.emplace_back(&r);
  }
}

// Built like the riflemen, with rockets in the shared pool and the weapon moved up from the usual
// chest position.
void CardUnitsBuilder::Rocketmen(const Site& s) {
  RocketmanSensor& sensor = AddSensor<RocketmanSensor>(s);
  BulletManagerSoldier& pool = AddPool(s, UnitEffects::Kind::Rocket);
  for (int i = 0; i < s.kind.count; ++i) {
    GameObject& unit = Stand(s, "Rocketman", i, s.kind.count);
    Transform& t = unit.transform();
    Animator& animator = unit.AddComponent<Animator>(RocketmanSet());
    Figure(t, Color::Hex(0x6B4A1E));
    Transform& gun = GunPivot(s, t);
    gun.SetLocalPosition({0.3f, 0.75f, 0.1f});  // on the shoulder
    MeshPart(s.scene, gun, "Tube", Mesh::Cylinder(), kOlive, {0, 0, 0}, {0.3f, 0.8f, 0.3f},
             {90, 0, 0});
    MeshPart(s.scene, gun, "Warhead", Mesh::Cone(), Color::Hex(0xE04A3A), {0, 0, 0.95f},
             {0.3f, 0.35f, 0.3f}, {90, 0, 0});
    RocketmanController& r = unit.AddComponent<RocketmanController>();
    r.shootTime = s.kind.reloadTime;
    r.gun = &gun;
    r.gunOutput = &Muzzle(s, gun, 1.2f);
    r.bulletManager = &pool;
    r.animator = &animator;
    r.attackSensor = &sensor;
    r.cardController = s.card.controller;
    sensor.controllers.emplace_back(&r);
  }
}

// One gun and no figure. There is no turning pivot here: the controller gets no separate gun
// transform, and the muzzle sits on the unit itself.
void CardUnitsBuilder::Antitank(const Site& s) {
  AntitankSensor& sensor = AddSensor<AntitankSensor>(s);
  BulletManagerSoldier& pool = AddPool(s, UnitEffects::Kind::Shell);
  GameObject& unit = Stand(s, "Antitank", 0, 1);
  Transform& t = unit.transform();
  Animator& animator = unit.AddComponent<Animator>(AntitankSet());
  auto box = Mesh::RoundedBox(0.04f);
  MeshPart(s.scene, t, "Carriage", box, Color::Hex(0x3C4A2A), {0, -0.55f, -0.2f},
           {0.9f, 0.35f, 1.1f});
  // Turned about z, so the wheels' axles run across the gun along x.
  for (float x : {-0.6f, 0.6f})
    MeshPart(s.scene, t, "Wheel", Mesh::Cylinder(), Color::Hex(0x2B2B2B), {x, -0.6f, 0},
             {0.8f, 0.15f, 0.8f}, {0, 0, 90});
  MeshPart(s.scene, t, "Shield", box, kOlive, {0, 0, 0.3f}, {1.4f, 0.9f, 0.1f});
  // An empty holder for tube and brake, so the recoil clip slides both together while carriage,
  // wheels and shield stay still.
  GameObject& barrel = s.scene.CreateObject("Barrel", &t);
  barrel.transform().SetLocalPosition({0, 0, 0});
  MeshPart(s.scene, barrel.transform(), "Tube", Mesh::Cylinder(), Color::Hex(0x4B5E34),
           {0, 0, 0.9f}, {0.22f, 0.9f, 0.22f}, {90, 0, 0});
  MeshPart(s.scene, barrel.transform(), "Brake", Mesh::Cylinder(), kDarkSteel, {0, 0, 1.8f},
           {0.32f, 0.12f, 0.32f}, {90, 0, 0});
  // A child of the unit and not of the barrel, so the point where the shell appears doesn't slide
  // back with the recoil, which is already under way when the "Shoot" event comes.
  Transform& muzzle = Muzzle(s, t, 2.0f);
  AntitankController& a = unit.AddComponent<AntitankController>();
  a.shootTime = s.kind.reloadTime;
  a.gunOutput = &muzzle;
  a.bulletManager = &pool;
  a.animator = &animator;
  a.attackSensor = &sensor;
  a.cardController = s.card.controller;
  a.shootParticle = &MuzzleFlash(s, muzzle, 0.9f);
  sensor.controllers.emplace_back(&a);
}

// Needs neither pool nor animator: the rockets are built into their tubes, and the controller is
// given the holder, the models and the rockets directly.
void CardUnitsBuilder::Launcher(const Site& s) {
  RocketLauncherSensor& sensor = AddSensor<RocketLauncherSensor>(s);
  GameObject& unit = Stand(s, "RocketLauncher", 0, 1);
  Transform& t = unit.transform();
  MeshPart(s.scene, t, "Post", Mesh::Cylinder(), kDarkSteel, {0, -0.55f, 0}, {0.35f, 0.9f, 0.35f});
  // Rack, tubes and smoke all hang from this holder, so turning it moves them as one.
  GameObject& holderObj = s.scene.CreateObject("Holder", &t);
  holderObj.transform().SetLocalPosition({0, 0.1f, 0});
  Transform& holder = holderObj.transform();
  MeshPart(s.scene, holder, "Rack", Mesh::RoundedBox(0.05f), Color::Hex(0x6C6F93), {0, 0, 0},
           {1.3f, 0.45f, 1.3f}, {-20, 0, 0});
  RocketLauncher& l = unit.AddComponent<RocketLauncher>();
  l.shootTime = s.kind.reloadTime;
  l.holder = &holder;
  l.attackSensor = &sensor;
  l.cardController = s.card.controller;
  for (int i = 0; i < s.kind.rounds; ++i) {
    // Centres the row of tubes: three rounds sit at -0.4, 0 and 0.4.
    const float x = (static_cast<float>(i) - (s.kind.rounds - 1) * 0.5f) * 0.4f;
    // Each rocket leaves its tube nose up, climbs, then bends onto the target.
    GameObject& tube = s.scene.CreateObject("Tube", &holder);
    tube.transform().SetLocalPosition({x, 0.35f, 0});
    tube.transform().SetLocalEulerAngles({-35, 0, 0});
    GameObject& model =
        MeshPart(s.scene, tube.transform(), "RocketModel", Mesh::Cone(), Color::Hex(0xE04A3A),
                 {0, 0, 0.45f}, {0.2f, 0.3f, 0.2f}, {90, 0, 0});
    // Models and real rockets are added in step, so the same index in both lists means the same
    // tube. Anything that adds or removes one has to do the same to the other.
    l.rocketModels.emplace_back(model);
    GameObject& rocket = UnitEffects::HomingRocket(s.scene, tube.transform(), s.units, s.pools);
    rocket.transform().SetLocalPosition({0, 0, 0.3f});
    l.realRockets.emplace_back(rocket);
  }
  ParticleSystem& puff =
      s.scene.CreateObject("LaunchSmoke", &holder).AddComponent<ParticleSystem>();
  ParticlePresets::Smoke(puff);
  puff.looping = false;
  puff.playOnAwake = false;
  puff.duration = 0.4f;
  // With no steady rate, the burst of 14 is all the smoke a launch gives.
  puff.rateOverTime = 0;
  puff.bursts = {{0.0f, 14}};
  puff.simulationSpace = ParticleSpace::World;
  // Half a turn about x points the puff's forward along the holder's -z, out of the back of the
  // launcher.
  puff.transform().SetLocalEulerAngles({180, 0, 0});
  l.shootParticle = &puff;
  sensor.controllers.emplace_back(&l);
}

void CardUnitsBuilder::FlameUnit(const Site& s) {
  FlameguySensor& sensor = AddSensor<FlameguySensor>(s);
  GameObject& unit = Stand(s, "FlameUnit", 0, 1);
  Transform& t = unit.transform();
  Animator& animator = unit.AddComponent<Animator>(FlameSet());
  HumanoidRig& rig = Figure(t, Color::Hex(0x8A1F1A));
  // The tank is only added if the rig has a back mount; without one the unit works the same but
  // carries no tank.
  if (Transform* back = rig.Part(HumanoidRig::kBackMount))
    MeshPart(s.scene, *back, "Tank", Mesh::Capsule(), Color::Hex(0xD9412F), {0, 0, -0.2f},
             {0.45f, 0.5f, 0.45f});
  Transform& gun = GunPivot(s, t);
  MeshPart(s.scene, gun, "Nozzle", Mesh::Cylinder(), kDarkSteel, {0, 0, 0.3f},
           {0.12f, 0.45f, 0.12f}, {90, 0, 0});
  // Jet and burning volume both hang from this tip, so they turn with the gun and stay lined up
  // with each other.
  Transform& tip = Muzzle(s, gun, 0.8f);
  // The jet: fast flame that shows all the way to the reach at every moment: its slowest
  // particle, in the shortest life it may get, is still visible when it has flown the reach.
  ParticleSystem& flame = s.scene.CreateObject("Flame", &tip).AddComponent<ParticleSystem>();
  ParticlePresets::Flames(flame);
  flame.playOnAwake = false;
  flame.angle = 3;
  flame.radius = 0.1f;
  flame.rateOverTime = 70;
  flame.startLifetime = {0.9f, 1.0f};
  flame.startSize = {0.8f, 1.4f};
  // With neither drag nor gravity the particles fly straight at constant speed, so the distance
  // flown is simply speed times life.
  flame.drag = 0;
  flame.gravityModifier = 0;
  flame.simulationSpace = ParticleSpace::World;
  flame.sizeOverLifetime = {{0, 0.5f}, {1, 3.5f}};
  // Fitted before VisibleLength measures the jet below; changing the flame's speed or life after
  // that would leave the burning volume at the wrong length.
  FlameDamager::FitJet(flame, s.kind.reach, 1.05f);
  // The burning volume, switched on for a tenth of a second: from the nozzle out, only as far
  // as the jet always shows, so nothing burns beyond the flame the player sees.
  const float burn = FlameDamager::VisibleLength(flame) / CardUnitsBuilder::kUnitScale;
  GameObject& damager = s.scene.CreateObject("FlameDamager", &tip);
  damager.SetLayer(Layers::kSoldierWeapon);
  damager.transform().SetLocalPosition({0, 0, burn * 0.5f});
  Rigidbody& rb = damager.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  rb.useGravity = false;
  BoxCollider& volume = damager.AddComponent<BoxCollider>();
  volume.isTrigger = true;
  // The width and height are local too: 6 becomes 3 on the card.
  volume.size = {6.0f, 6.0f, burn};
  ProjectileNeeds& carrier = damager.AddComponent<ProjectileNeeds>();
  damager.AddComponent<FlameDamager>().projectileNeeds = &carrier;
  // Each pulse roars.
  AudioSource& roar = damager.AddComponent<AudioSource>();
  roar.spatialBlend = 1;
  roar.clip = SoundLibrary::Get("flame_roar");
  roar.volume = 0.5f;
  roar.playOnAwake = true;
  // Left inactive once fully set up, so the volume neither burns nor roars until it is switched
  // on.
  damager.SetActive(false);
  FlameguyController& f = unit.AddComponent<FlameguyController>();
  f.shootTime = s.kind.reloadTime;
  f.gun = &gun;
  f.damager = &damager;
  f.flameParticle = &flame;
  f.animator = &animator;
  f.attackSensor = &sensor;
  f.cardController = s.card.controller;
  sensor.controllers.emplace_back(&f);
}

// Returns without building anything if the type has no designer values, no unit kind or no units,
// or if the card lacks a root or body. The card's controller isn't checked here and may be null as
// far as Stand is concerned.
void CardUnitsBuilder::Build(Scene& scene, const Card& card, const UnitsData& units) {
  const UnitsData::CardUnit* kind = units.ForType(card.cardType);
  const UnitKind* row = UnitKinds::Of(card.cardType);
  if (!kind || !row || !row->cardUnits || !card.root || !card.body) return;
  // The Site refers to the caller's card and data instead of copying them, so build functions may
  // use it during the call but must not keep it. The values are given in the order of Site's
  // fields.
  row->cardUnits->build({scene, card, units, *kind, UnitEffects::Find(scene)});
}
