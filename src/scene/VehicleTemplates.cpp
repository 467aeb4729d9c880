/*
 * Assembles the armoured car, the player's base and their supporting pools out of scene objects,
 * components and plain meshes, then connects them. BuildBattlefield drives the rest: it makes the
 * sparks first, since the bullets refer to them, then the bullets, and puts both into the recipe
 * from which the squad gets its cars. The base and the shouts follow, and the siege component
 * links them to the squad. Values from VehicleData are copied into component fields while
 * building, so the components hold their own settings afterwards. Props come last and are
 * scattered once per environment, even where several levels share it.
 */
#include "scene/VehicleTemplates.h"

#include <memory>
#include <string>
#include <vector>

#include "effects/Enabler.h"
#include "effects/KeepUpright.h"
#include "effects/Rotator.h"
#include "enemies/AreaDamagerEnemy.h"
#include "enemies/BaseSiege.h"
#include "enemies/BulletControllerEnemy.h"
#include "enemies/BulletManagerEnemy.h"
#include "enemies/FormationManager.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/HummerControllerEnemy.h"
#include "enemies/HummerSensorEnemy.h"
#include "enemies/PlayerBase.h"
#include "enemies/ScreamManager.h"
#include "enemies/VehicleSquad.h"
#include "match/GameManager.h"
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
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "scene/BaseAlarmBuilder.h"
#include "scene/BattleEffects.h"
#include "scene/GameData.h"
#include "scene/HumanoidBuilder.h"
#include "scene/Layers.h"
#include "scene/MeshPart.h"
#include "scene/PropBuilder.h"
#include "scene/UiFactory.h"

namespace {

// Used for the hull meshes and again for the material the health component gets as normalMat, so
// changing this one constant keeps both the same red.
constexpr Color kHull = Color::Hex(0xB3261E);
constexpr Color kHullDark = Color::Hex(0x7A1712);
constexpr Color kIron = Color::Hex(0x4A4F57);
constexpr Color kTyre = Color::Hex(0x22242A);
constexpr Color kGlass = Color::Hex(0x2B3440);
constexpr Color kBurned = Color::Hex(0x231E1C);
constexpr Color kBarRed = Color::Hex(0xE5484D);
// Shared in the same way by the base's walls and flag and by its normalMat.
constexpr Color kBlue = Color::Hex(0x2F6FE0);
constexpr Color kBlueDark = Color::Hex(0x1E4FA8);

// The base's bar: canvas units per world unit.
constexpr float kBarScale = 0.02f;

// Dereferences the lookup without a check, so pass only objects that carry a MeshRenderer, such as
// the ones MeshPart returns here.
MeshRenderer& RendererOf(GameObject& g) {
  return *g.GetComponent<MeshRenderer>();
}

// One wheel: a holder turned so the tyre's axis runs along x, spun about that axis.
Rotator& Wheel(Scene& scene, Transform& parent, Vector3 at) {
  // The holder carries the turn and the spin, and the three meshes hang below it unturned. The 90
  // degrees about z lay the holder's own y axis along the car's x axis, which is why the spin axis
  // further down is {0, 1, 0} and not x. The holder has no scale of its own, so each part's size
  // is given directly.
  GameObject& holder = scene.CreateObject("Wheel", &parent);
  holder.transform().SetLocalPosition(at);
  holder.transform().SetLocalEulerAngles({0, 0, 90});
  MeshPart(scene, holder.transform(), "Tyre", Mesh::Cylinder(), kTyre, {}, {1.5f, 0.6f, 1.5f});
  // Thinner than the tyre across but longer along the axle, 0.64 against 0.6, so the hub shows on
  // both faces of the wheel instead of being buried in it.
  MeshPart(scene, holder.transform(), "Hub", Mesh::Cylinder(), kIron, {}, {0.7f, 0.64f, 0.7f});
  // Spokes show the spin.
  MeshPart(scene, holder.transform(), "Spoke", Mesh::Box(), Color::Hex(0x9AA0A8), {},
           {1.1f, 0.66f, 0.18f});
  Rotator& spin = holder.AddComponent<Rotator>();
  spin.targetAxis = {0, 1, 0};
  spin.rotationSpeed = 540;
  return spin;
}

// Makes an empty marker whose position and heading are all that matter. A positive yaw turns +z
// towards +x: 30 degrees gives a heading of about (0.5, 0, 0.87), and -30 the mirror image towards
// -x.
Transform& Probe(Scene& scene, Transform& parent, const char* name, Vector3 at, float yaw) {
  GameObject& g = scene.CreateObject(name, &parent);
  g.transform().SetLocalPosition(at);
  g.transform().SetLocalEulerAngles({0, yaw, 0});
  return g.transform();
}

}  // namespace

// Makes the whole pool up front with every copy switched off, so that nothing sparks while the
// scene loads. The caller hands the one pool to both the bullets and the cars.
Enabler& VehicleTemplates::BuildSparks(Scene& scene, int count) {
  GameObject& pool = scene.CreateObject("VehicleSparks");
  Enabler& enabler = pool.AddComponent<Enabler>();
  for (int i = 0; i < count; ++i) {
    ParticleSystem& ps = BattleEffects::SelfHidingParticles(scene, &pool.transform(), "Spark",
                                                            ParticlePresets::Sparks, 0.6f);
    ps.gameObject().SetActive(false);
    enabler.objects.emplace_back(ps.gameObject());
  }
  // Must equal the number of entries pushed into objects above; change both together.
  enabler.totalObject = count;
  return enabler;
}

// The number of bullets comes from count, not from v.bulletCount; BuildBattlefield passes the one
// as the other. Speed and aim offset are taken from v. The material is a function static: it is
// created on the first call, shared by all bullets of all later pools, and lives until the program
// ends.
BulletManagerEnemy& VehicleTemplates::BuildBulletPool(Scene& scene, const VehicleData::Vehicle& v,
                                                      int count, Ref<Enabler> hitEnabler) {
  // A glowing tracer: the player sees every burst the car fires.
  static const std::shared_ptr<Material> tracer =
      Material::Create(Color::Hex(0xFFE27A), Color::Hex(0xFFB020), "Tracer");
  GameObject& pool = scene.CreateObject("EnemyBullets");
  BulletManagerEnemy& manager = pool.AddComponent<BulletManagerEnemy>();
  manager.offset = v.aimOffset;
  for (int i = 0; i < count; ++i) {
    GameObject& bullet = scene.CreateObject("Bullet", &pool.transform());
    // The long thin shape is a scale on this child, so the bullet object that flies keeps a scale
    // of one and its z axis stays the line of flight the tracer is stretched along.
    GameObject& look = scene.CreateObject("Tracer", &bullet.transform());
    look.transform().SetLocalScale({0.14f, 0.14f, 1.8f});
    look.AddComponent<MeshRenderer>(Mesh::Box(), tracer).castShadows = false;
    BulletControllerEnemy& flight = bullet.AddComponent<BulletControllerEnemy>();
    flight.bulletspeed = v.bulletSpeed;
    flight.rayDis = 2;
    flight.hitEnabler = hitEnabler;
    // What a bullet's ray can meet. The player's base is on the prop layer too, so it is covered
    // by kProp without a bit of its own; kEnemy is absent, so cars do not stop each other's fire.
    flight.layerMask = Layers::Bit(Layers::kLandedSoldier) | Layers::Bit(Layers::kProp) |
                       Layers::Bit(Layers::kGround);
    bullet.SetActive(false);
    manager.bullets.emplace_back(bullet);
  }
  manager.totalBullets = count;
  return manager;
}

// Physics, health, sensors and effects hang on the root at full size, while the visible car sits
// under a shrunk Model child. The front is +z and -x is the left side. All components are created
// first and wired at the end, once the objects they refer to exist; a new field has to be set
// before EndConstruction.
GameObject& VehicleTemplates::BuildVehicle(Scene& scene, const VehicleData::Vehicle& v,
                                           const Wiring& w) {
  scene.BeginConstruction();
  GameObject& root = scene.CreateObject("Vehicle");
  root.SetTag("Enemy");
  root.SetLayer(Layers::kEnemy);
  Transform& t = root.transform();

  // Driven by its own steps while it lives; real physics takes over when it blows up.
  Rigidbody& rb = root.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  rb.mass = kMass;
  rb.angularDrag = 0.3f;
  BoxCollider& body = root.AddComponent<BoxCollider>();
  // Works out the box in root space. The centre is 0.72 - 1 + 0.35 * 0.72 = -0.028 and the height
  // 2.6 * 0.72 = 1.872, so it reaches from -0.964 to 0.908. With the origin one unit above the
  // ground, its underside clears the ground by about 0.04.
  body.center = {0, kModelScale - 1 + 0.35f * kModelScale, 0};
  body.size = Vector3(kBodyWidth, kBodyHeight, kBodyLength) * kModelScale;
  body.isTrigger = true;
  HealthControllerEnemy& health = root.AddComponent<HealthControllerEnemy>();
  HummerControllerEnemy& car = root.AddComponent<HummerControllerEnemy>();

  // The model is built at a larger size and shrunk as one, wheels on the ground.
  GameObject& model = scene.CreateObject("Model", &t);
  // Lifts the model so that its own y = -1 stays on the ground after shrinking: -1 * 0.72 + (0.72
  // - 1) = -1 in root space. Without the offset a smaller kModelScale would leave the car
  // floating.
  model.transform().SetLocalPosition({0, kModelScale - 1, 0});
  model.transform().SetLocalScale({kModelScale, kModelScale, kModelScale});
  Transform& m = model.transform();

  // The hull: a long low chassis, the armoured cab, a sloped bonnet and a bumper.
  std::vector<GameObject*> painted;
  // Parts in painted go to both the health component and the car controller; parts in trim go to
  // the controller alone. Choose the list by whether a new part should take part in the hull's
  // material changes.
  painted.push_back(&MeshPart(scene, m, "Chassis", Mesh::RoundedBox(0.12f), kHull, {0, -0.05f, 0},
                              {4.0f, 1.2f, 6.8f}));
  painted.push_back(&MeshPart(scene, m, "Cab", Mesh::RoundedBox(0.15f), kHull, {0, 1.0f, -0.7f},
                              {3.5f, 1.1f, 3.6f}));
  painted.push_back(&MeshPart(scene, m, "Bonnet", Mesh::RoundedBox(0.1f), kHullDark,
                              {0, 0.65f, 2.2f}, {3.6f, 0.5f, 2.2f}, {8, 0, 0}));
  std::vector<GameObject*> trim;
  trim.push_back(&MeshPart(scene, m, "Windscreen", Mesh::Box(), kGlass, {0, 1.15f, 1.12f},
                           {3.0f, 0.55f, 0.08f}, {-15, 0, 0}));
  trim.push_back(&MeshPart(scene, m, "SideWindowL", Mesh::Box(), kGlass, {-1.76f, 1.15f, -0.5f},
                           {0.06f, 0.5f, 2.2f}));
  trim.push_back(&MeshPart(scene, m, "SideWindowR", Mesh::Box(), kGlass, {1.76f, 1.15f, -0.5f},
                           {0.06f, 0.5f, 2.2f}));
  trim.push_back(&MeshPart(scene, m, "Bumper", Mesh::RoundedBox(0.08f), kIron, {0, -0.2f, 3.5f},
                           {4.1f, 0.5f, 0.4f}));
  trim.push_back(
      &MeshPart(scene, m, "Grille", Mesh::Box(), kIron, {0, 0.35f, 3.35f}, {2.6f, 0.5f, 0.1f}));
  trim.push_back(&MeshPart(scene, m, "LampL", Mesh::Sphere(), Color::Hex(0xFFF1B0),
                           {-1.4f, 0.45f, 3.38f}, {0.4f, 0.4f, 0.2f}));
  trim.push_back(&MeshPart(scene, m, "LampR", Mesh::Sphere(), Color::Hex(0xFFF1B0),
                           {1.4f, 0.45f, 3.38f}, {0.4f, 0.4f, 0.2f}));
  trim.push_back(&MeshPart(scene, m, "Spare", Mesh::Cylinder(), kTyre, {0, 0.5f, -3.5f},
                           {1.1f, 0.35f, 1.1f}, {90, 0, 0}));
  // Adds the wheels in the order left rear, left front, right rear, right front. Their meshes go
  // into neither painted nor trim, so the controller reaches the wheels only through their
  // rotators.
  for (float side : {-1.0f, 1.0f})
    for (float z : {-2.3f, 2.3f})
      car.wheelRotators.emplace_back(&Wheel(scene, m, {side * 2.0f, -0.3f, z}));

  // The turret turns on a ring over the cab; its gun points along the turret's +z.
  GameObject& turret = scene.CreateObject("Turret", &m);
  turret.transform().SetLocalPosition({0, 1.75f, -0.8f});
  Transform& gt = turret.transform();
  painted.push_back(
      &MeshPart(scene, gt, "Ring", Mesh::Cylinder(), kHullDark, {0, 0, 0}, {2.0f, 0.25f, 2.0f}));
  painted.push_back(&MeshPart(scene, gt, "Mantle", Mesh::RoundedBox(0.12f), kHull, {0, 0.35f, 0.1f},
                              {1.5f, 0.7f, 1.6f}));
  trim.push_back(&MeshPart(scene, gt, "Barrel", Mesh::Cylinder(), kIron, {0, 0.4f, 1.6f},
                           {0.26f, 1.2f, 0.26f}, {90, 0, 0}));
  trim.push_back(&MeshPart(scene, gt, "Muzzle", Mesh::Cylinder(), kTyre, {0, 0.4f, 2.75f},
                           {0.38f, 0.15f, 0.38f}, {90, 0, 0}));
  // A child of the turret, so the firing point and the flash below it follow the gun as it turns.
  // At z = 3.0 it lies just ahead of the muzzle, whose centre is at 2.75.
  GameObject& output = scene.CreateObject("GunOutput", &gt);
  output.transform().SetLocalPosition({0, 0.4f, 3.0f});
  GameObject& flash = scene.CreateObject("MuzzleFlash", &output.transform());
  ParticleSystem& flashPs = flash.AddComponent<ParticleSystem>();
  ParticlePresets::Sparks(flashPs);
  flashPs.startColorMin = flashPs.startColorMax = Color::Hex(0xFFD25A);
  // The flash object stays active all the time, so it must not start by itself; the controller
  // gets it as shootParticle.
  flashPs.playOnAwake = false;

  // Obstacle probes at the bonnet: one ahead, one to each side.
  car.frontSensor = &Probe(scene, m, "FrontSensor", {0, 0, 3.6f}, 0);
  // The side probes are turned outwards, away from the middle of the car: the left one stands at x
  // = -2 and looks 30 degrees further left, the right one mirrors it. Position and sign of the yaw
  // have to be changed together.
  car.leftSensor = &Probe(scene, m, "LeftSensor", {-2.0f, 0, 3.4f}, -30);
  car.rightSensor = &Probe(scene, m, "RightSensor", {2.0f, 0, 3.4f}, 30);

  // The blast of its death: fireball, bang and a short window that hurts nearby soldiers.
  GameObject& blast = scene.CreateObject("Explosion", &t);
  // The blast has a layer of its own, apart from the car's kEnemy, so what it can hurt is decided
  // separately from what can touch the car.
  blast.SetLayer(Layers::kEnemyBlast);
  blast.transform().SetLocalPosition({0, 0.8f, 0});
  ParticleSystem& fireball = blast.AddComponent<ParticleSystem>();
  ParticlePresets::Explosion(fireball);
  fireball.radius = 1.4f;
  fireball.startSize = {2.0f, 3.6f};
  fireball.startSpeed = {3.0f, 8.0f};
  // Fireball and bang are both set to start by themselves, and the object is switched off at the
  // end of this block. That makes switching it on the single trigger for the picture, the sound
  // and the damage volume.
  fireball.playOnAwake = true;
  fireball.simulationSpace = ParticleSpace::World;
  AudioSource& bang = blast.AddComponent<AudioSource>();
  bang.spatialBlend = 1;
  bang.clip = SoundLibrary::Get("explosion");
  bang.playOnAwake = true;
  SphereCollider& blastVolume = blast.AddComponent<SphereCollider>();
  blastVolume.isTrigger = true;
  // The blast hangs on the root and not on the model, so the radius counts in world units: the
  // default 5 stays 5, where under the model it would shrink to 3.6.
  blastVolume.radius = v.blastRadius;
  blast.AddComponent<AreaDamagerEnemy>().damage = v.blastDamage;
  blast.SetActive(false);

  // The wreck's fire and smoke, burning upwards however the wreck came to rest.
  GameObject& fire = scene.CreateObject("Fire", &t);
  fire.AddComponent<KeepUpright>().height = 0.8f;
  ParticleSystem& flames = fire.AddComponent<ParticleSystem>();
  ParticlePresets::Flames(flames);
  flames.radius = 1.1f;
  flames.rateOverTime = 70;
  flames.startSize = {1.2f, 2.2f};
  flames.startSpeed = {2.0f, 4.0f};
  // Flames already in the air keep their place in the world while the wreck tumbles on, instead of
  // swinging round with it.
  flames.simulationSpace = ParticleSpace::World;
  GameObject& smoke = scene.CreateObject("Smoke", &fire.transform());
  smoke.transform().SetLocalPosition({0, 0, 1.5f});
  ParticleSystem& smokePs = smoke.AddComponent<ParticleSystem>();
  ParticlePresets::Smoke(smokePs);
  smokePs.radius = 1.0f;
  smokePs.rateOverTime = 14;
  smokePs.startSize = {1.8f, 2.8f};
  smokePs.simulationSpace = ParticleSpace::World;
  fire.SetActive(false);

  // The look-out: a sphere that only meets landed soldiers.
  GameObject& lookout = scene.CreateObject("Sensor", &t);
  lookout.SetLayer(Layers::kVehicleSensor);
  SphereCollider& sphere = lookout.AddComponent<SphereCollider>();
  sphere.isTrigger = true;
  // In world units as well, for the same reason as the blast: below the model the default 36 would
  // see only about 26 units far.
  sphere.radius = v.sensorRadius;
  HummerSensorEnemy& sensor = lookout.AddComponent<HummerSensorEnemy>();
  // Sensor and car refer to the same sphere: the sensor as thisCollider, the car as sensorCollider
  // further down. Replace it in both places.
  sensor.enemyController = &car;
  sensor.thisCollider = &sphere;

  // No position is set, so the point sits at the root's origin, one unit above the ground. It
  // carries the Enemy tag itself, as a child does not take over the root's tag here.
  GameObject& strike = scene.CreateObject("StrikePoint", &t);
  strike.SetTag("Enemy");
  car.strikePoint = &strike.transform();

  AudioSource& gunSound = root.AddComponent<AudioSource>();
  gunSound.spatialBlend = 1;
  gunSound.clip = SoundLibrary::Get("rifle_crack");
  gunSound.volume = 0.7f;

  const HumanoidBuilder::Bar bar = HumanoidBuilder::AddHealthBar(scene, t, 3.0f, 220, kBarRed);
  health.enemyValue = v.coins;
  health.maxHealth = v.health;
  health.damageOffset = {0, 2.6f, 0};
  health.gameCamera = w.gameCamera;
  health.bloodEnabler = w.sparks;
  health.damageEnabler = w.damageEnabler;
  health.healthCanvas = bar.canvas;
  health.healthLine = bar.fill;
  health.normalMat = Material::Create(kHull, Color::black(), "VehicleHull");
  health.whiteMat = HumanoidBuilder::FlashMaterial();
  health.deadMat = Material::Create(Color::Hex(0x4A3432), Color::black(), "VehicleDead");
  // Only the five painted parts are listed: chassis, cab, bonnet, turret ring and mantle. Glass,
  // lamps, iron and gun are left out of the health component's material changes.
  for (GameObject* g : painted) health.renderes.emplace_back(&RendererOf(*g));

  car.force = v.force;
  car.torqueForce = v.torqueForce;
  car.stoppingDistance = v.stoppingDistance;
  car.closeRange = v.closeRange;
  car.fireRange = v.fireRange;
  car.loseRange = v.loseRange;
  car.damage = v.bulletDamage;
  car.speed = v.speed;
  car.turnSpeed = v.turnSpeed;
  car.gunOutput = &output.transform();
  car.gun = &gt;
  car.fireParticle = &fire;
  car.explosionParticle = &blast;
  car.bulletManager = w.bullets;
  car.shootParticle = &flashPs;
  // The controller gets all fifteen body parts, the five painted ones and then the ten of the
  // trim, to go with burnedMat.
  for (GameObject* g : painted) car.thisRenderer.emplace_back(&RendererOf(*g));
  for (GameObject* g : trim) car.thisRenderer.emplace_back(&RendererOf(*g));
  car.burnedMat = Material::Create(kBurned, Color::black(), "VehicleBurned");
  car.sensorCollider = &sphere;
  car.thisCollider = &body;
  // Unlike the bullets' mask this one has no ground bit, so the car's own rays look for landed
  // soldiers and props alone.
  car.layerMask = Layers::Bit(Layers::kLandedSoldier) | Layers::Bit(Layers::kProp);
  car.rayDis1 = v.rayDis1;
  car.rayDis2 = v.rayDis2;
  car.avoidingSpeed = v.avoidingSpeed;
  car.addingAngle1 = v.addingAngle1;
  car.addingAngle2 = v.addingAngle2;
  // A bit mask, although the name says layer; wreckLayer below takes the plain layer number.
  // Swapping the two forms would compile and select the wrong layers.
  car.propLayer = Layers::Bit(Layers::kProp);
  // The wreck rests with the debris: on the ground, against props, clear of the living.
  car.wreckLayer = Layers::kDebris;
  car.sensorAudioSource = &gunSound;
  scene.EndConstruction();
  return root;
}

// Captures both arguments by value because the lambda runs later, whenever a car is made.
// BuildBattlefield passes a temporary Wiring, which a capture by reference would leave dangling.
// The copied wiring still refers to the camera and pools of one scene, so build a new recipe for
// each scene.
Template VehicleTemplates::Recipe(const VehicleData::Vehicle& values, const Wiring& wiring) {
  return Template("Vehicle", [values, wiring](Scene& scene) -> GameObject& {
    return BuildVehicle(scene, values, wiring);
  });
}

// The base's origin is on the ground, unlike the car's: the box is 3.2 high and centred at 1.6, so
// it starts at y = 0. Being on the prop layer makes it a target for the car's bullets and rays.
PlayerBase& VehicleTemplates::BuildBase(Scene& scene, const VehicleData::Base& values,
                                        Ref<Camera> gameCamera) {
  scene.BeginConstruction();
  GameObject& root = scene.CreateObject("PlayerBase");
  root.SetLayer(Layers::kProp);
  Transform& t = root.transform();
  BoxCollider& box = root.AddComponent<BoxCollider>();
  box.center = {0, 1.6f, 0};
  box.size = {7.0f, 3.2f, 5.0f};
  PlayerBase& base = root.AddComponent<PlayerBase>();

  // A walled blue camp: sandbag walls, a command tent and a flag.
  std::vector<GameObject*> parts;
  parts.push_back(&MeshPart(scene, t, "WallFront", Mesh::RoundedBox(0.2f), kBlue, {0, 0.6f, 2.3f},
                            {7.0f, 1.2f, 0.6f}));
  parts.push_back(&MeshPart(scene, t, "WallBack", Mesh::RoundedBox(0.2f), kBlue, {0, 0.6f, -2.3f},
                            {7.0f, 1.2f, 0.6f}));
  parts.push_back(&MeshPart(scene, t, "WallLeft", Mesh::RoundedBox(0.2f), kBlueDark,
                            {-3.2f, 0.6f, 0}, {0.6f, 1.2f, 4.0f}));
  parts.push_back(&MeshPart(scene, t, "WallRight", Mesh::RoundedBox(0.2f), kBlueDark,
                            {3.2f, 0.6f, 0}, {0.6f, 1.2f, 4.0f}));
  // The loop at the end finds this part by its name to leave it out of the flashing parts, so
  // renaming it here alone would make the tent flash and darken as well.
  parts.push_back(&MeshPart(scene, t, "Tent", Mesh::Cone(), Color::Hex(0xDCE6F5), {0, 1.6f, 0},
                            {4.2f, 3.0f, 3.4f}));
  // Not added to parts, so the pole keeps its wood colour whatever happens to the base.
  MeshPart(scene, t, "Pole", Mesh::Cylinder(), Color::Hex(0x8B5A2B), {2.4f, 2.4f, -1.4f},
           {0.14f, 2.4f, 0.14f});
  parts.push_back(
      &MeshPart(scene, t, "Flag", Mesh::Box(), kBlue, {2.9f, 4.3f, -1.4f}, {1.0f, 0.6f, 0.05f}));

  // The bar: a world-space slider above the tent, hidden until the base is hurt.
  GameObject& canvas = scene.CreateObject("BaseHealth", &t);
  canvas.SetLayer(Layers::kUi);
  canvas.transform().SetLocalPosition({0, 5.6f, 0});
  canvas.transform().SetLocalScale({kBarScale, kBarScale, kBarScale});
  canvas.AddComponent<Canvas>().renderMode = RenderMode::WorldSpace;
  // In canvas units; at kBarScale this is 300 * 0.02 = 6 world units wide and 0.68 high.
  RectTransform::Of(canvas).SetSizeDelta({300, 34});
  GameObject& back = UiFactory::Fill(scene, canvas.transform(), "Back");
  // Neither image takes pointer input, so the bar does not swallow a press meant for the field
  // behind it.
  UiFactory::AddImage(back, Color(0.05f, 0.07f, 0.12f, 0.85f), "white").raycastTarget = false;
  GameObject& area = UiFactory::Fill(scene, canvas.transform(), "FillArea");
  // On a rect stretched over its parent a negative size is a margin: 300 by 34 leaves 292 by 26
  // for the fill, so the dark back shows as a rim.
  RectTransform::Of(area).SetSizeDelta({-8, -8});
  GameObject& fill = UiFactory::Fill(scene, area.transform(), "Fill");
  UiFactory::AddImage(fill, Color::Hex(0x4CD964), "white").raycastTarget = false;
  Slider& slider = canvas.AddComponent<Slider>();
  slider.fillRect = &RectTransform::Of(fill);
  // Sets the full bar without telling any listener, since the base is not wired yet.
  slider.SetValueWithoutNotify(1);
  canvas.SetActive(false);

  base.maxHealth = values.health;
  // Starts at 1 like the slider above, so bar and base agree before the first hit; the health
  // points themselves are in maxHealth.
  base.healthAmount = 1;
  base.slider = &slider;
  base.gameCamera = gameCamera;
  base.healthCanvas = &canvas;
  base.normalMat = Material::Create(kBlue, Color::black(), "BaseNormal");
  base.whiteMat = HumanoidBuilder::FlashMaterial();
  base.deadMat = Material::Create(Color::Hex(0x3A3D44), Color::black(), "BaseRuin");
  // Only the blue walls and flag flash and darken; the tent keeps its cloth.
  for (GameObject* g : parts)
    if (g->name() != "Tent") base.renderes.emplace_back(&RendererOf(*g));
  scene.EndConstruction();
  return base;
}

// Each copy carries its own horn and starts it when switched on, so picture and sound come
// together. The copies are children of the manager and sit three units above it.
ScreamManager& VehicleTemplates::BuildShouts(Scene& scene, int count) {
  GameObject& root = scene.CreateObject("Shouts");
  ScreamManager& shouts = root.AddComponent<ScreamManager>();
  for (int i = 0; i < count; ++i) {
    // A war cry: a horn blast and a burst of red sparks over the enemy that gives it.
    ParticleSystem& ps = BattleEffects::SelfHidingParticles(scene, &root.transform(), "Shout",
                                                            ParticlePresets::Sparks, 1.5f);
    ps.transform().SetLocalPosition({0, 3.0f, 0});
    ps.startColorMin = Color::Hex(0xFF3B30);
    ps.startColorMax = Color::Hex(0xFFB020);
    AudioSource& horn = ps.gameObject().AddComponent<AudioSource>();
    horn.clip = SoundLibrary::Get("battle_horn");
    horn.playOnAwake = true;
    // Comes after the horn is fully set up, and keeps the cries silent until one is called for.
    ps.gameObject().SetActive(false);
    shouts.objects.emplace_back(ps.gameObject());
  }
  return shouts;
}

// Expects gm.envs to be filled already, and gm.formationManager too if the ring is to get its
// shouts. The order of the steps follows the references: sparks, bullets, recipe, base, shouts,
// siege.
VehicleSquad& VehicleTemplates::BuildBattlefield(Scene& scene, const GameData& data,
                                                 GameManager& gm, Ref<Camera> gameCamera,
                                                 Ref<DamageEnabler> damageNumbers) {
  const VehicleData& vd = data.vehicles;
  Enabler& sparks = BuildSparks(scene, kSparkCopies);
  // Up to four cars share one ring of bullets: at five shots a second each, a bullet comes
  // round again only after three seconds of flight.
  BulletManagerEnemy& bullets = BuildBulletPool(scene, vd.vehicle, vd.vehicle.bulletCount, &sparks);
  GameObject& squadObject = scene.CreateObject("Vehicles");
  VehicleSquad& squad = squadObject.AddComponent<VehicleSquad>();
  squad.gameManager = &gm;
  squad.patrolLayer = Layers::kPatrolMarks;
  squad.vehicle = Recipe(vd.vehicle, {gameCamera, &sparks, damageNumbers, &bullets});
  // One field per level design in the same order, so designs[i] belongs to data.levels[i]; levels
  // without cars or base get an entry too. Within a field, patrols[n] is the route of vehicles[n],
  // and an entry is pushed for every car to keep the two lists in step.
  for (const GameData::LevelDesign& d : data.levels) {
    VehicleSquad::Field field{d.vehicles, d.hasBase, d.base, {}};
    for (const Vector3& at : d.vehicles)
      field.patrols.push_back(vd.PatrolPoints(at, data.board.center));
    squad.designs.push_back(std::move(field));
  }
  PlayerBase& base = BuildBase(scene, vd.base, gameCamera);
  // Off from the start because not every design has a base. The siege is added to this same object
  // below, so it is switched together with the base.
  base.gameObject().SetActive(false);
  squad.playerBase = &base.gameObject();
  gm.vehicleSquad = &squad;
  ScreamManager& shouts = BuildShouts(scene, kShoutCopies);
  BaseSiege& siege = base.gameObject().AddComponent<BaseSiege>();
  siege.gameManager = &gm;
  siege.squad = &squad;
  siege.shouts = &shouts;
  siege.siegeDelay = vd.base.siegeDelay;
  siege.regroupDelay = vd.base.regroupDelay;
  siege.raiders = vd.base.raiders;
  siege.alarm = &BuildBaseAlarm(scene, base);
  // The enemy ring cries out as it sends its first fighters at a landed wave.
  if (FormationManager* ring = gm.formationManager.get()) ring->shouts = &shouts;

  // Breakable props on the field of every theme, beside the scenery it already has.
  std::vector<GameObject*> seen;
  // Stops at the shorter of the two lists. Levels can share one environment object, which must not
  // be filled twice: if levels 0 and 2 point to the same one, level 0 scatters its props and level
  // 2 finds it in seen. Null entries are skipped.
  for (size_t i = 0; i < data.levels.size() && i < gm.envs.size(); ++i) {
    GameObject* env = gm.envs[i].get();
    const int theme = data.levels[i].theme;
    bool done = false;
    for (GameObject* s : seen) done = done || s == env;
    if (!env || done) continue;
    seen.push_back(env);
    // Clear of every car, base and formation slot of the designs that share this field.
    std::vector<Vector3> keepClear, slots;
    // Goes through all levels again and not just level i, because the props are placed once and
    // stay for every level of the theme. A spot free in level 0 may be where a car stands in level
    // 2.
    for (size_t k = 0; k < data.levels.size(); ++k) {
      if (data.levels[k].theme != theme) continue;
      const GameData::LevelDesign& design = data.levels[k];
      for (const Vector3& p : design.formationSlots) slots.push_back(p);
      for (const Vector3& p : design.vehicles) keepClear.push_back(p);
      if (design.hasBase) keepClear.push_back(design.base);
    }
    PropBuilder::ScatterField(scene, env->transform(), vd, theme, keepClear, slots);
  }
  return squad;
}
