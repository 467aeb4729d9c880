/*
 * Builds the projectiles units fire and the pools of effects their hits draw on. Build makes the
 * sparks first, then the blasts, then the arrows, because a round stores its pool pointer when it
 * is made. Other callers fetch the same pools with Find and pass them to Round or HomingRocket.
 * Explosive rounds and homing rockets are wired to the blasts, whose copies carry their own damage
 * volume and sound; the remaining rounds get sparks. Projectiles and pool copies are left
 * inactive, so their sounds and particles wait for activation.
 */
#include "scene/UnitEffects.h"

#include "army/AreaDamager.h"
#include "army/BulletControllerMG.h"
#include "army/BulletControllerPlayer.h"
#include "army/BulletManagerSoldier.h"
#include "effects/Enabler.h"
#include "effects/ProjectileNeeds.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "powerups/RocketController.h"
#include "scene/BattleEffects.h"
#include "scene/Layers.h"
#include "scene/MeshPart.h"

namespace {

// Build names the pool objects with these and Find looks them up by the same names, so both must
// keep using the constants.
constexpr const char* kSparksName = "UnitSparks";
constexpr const char* kBlastsName = "UnitBlasts";

// A part that glows: tracers must read against any ground from the battle camera.
GameObject& Glowing(Scene& scene, Transform& parent, const char* name, std::shared_ptr<Mesh> mesh,
                    Color color, Vector3 position, Vector3 scale, Vector3 euler = {}) {
  GameObject& g = MeshPart(scene, parent, name, std::move(mesh), color, position, scale, euler);
  // Materials are shared by exact colour and kept for the life of the program, so many rounds of a
  // kind use one. The first part with a colour gives the material its name. Past eight colours a
  // part still gets its material, but a new one each time; the colours used here number five, as
  // both rocket exhausts share one.
  static std::shared_ptr<Material> cache[8];
  static Color keys[8];
  static int used = 0;
  std::shared_ptr<Material> m;
  for (int i = 0; i < used; ++i)
    if (keys[i] == color) m = cache[i];
  if (!m) {
    m = Material::Create(color, color * 0.9f, std::string("Glow ") + name);
    if (used < 8) {
      keys[used] = color;
      cache[used++] = m;
    }
  }
  g.GetComponent<MeshRenderer>()->SetMaterial(m);
  return g;
}

// A trail of smoke behind a flying object, left in the world as it flies.
ParticleSystem& Trail(Scene& scene, Transform& parent, float size, float rate) {
  GameObject& g = scene.CreateObject("Trail", &parent);
  g.transform().SetLocalPosition({0, 0, -0.5f});
  // The half turn points the emitter backwards, since projectiles here face +z, so smoke leaves
  // the tail.
  g.transform().SetLocalEulerAngles({0, 180, 0});
  ParticleSystem& ps = g.AddComponent<ParticleSystem>();
  ParticlePresets::Smoke(ps);
  // Simulated in world space, the puffs stay where they were emitted; in local space the whole
  // trail would move along with the rocket.
  ps.simulationSpace = ParticleSpace::World;
  ps.rateOverTime = rate;
  ps.startSpeed = {0.2f, 0.6f};
  ps.startLifetime = {0.5f, 0.9f};
  ps.startSize = {size * 0.6f, size};
  ps.angle = 8;
  ps.radius = 0.05f;
  ps.playOnAwake = true;
  return ps;
}

// The clip and volume go to the round's controller, not to the source, so the source has nothing
// to play by itself; the controller holds both and decides when to sound.
void Sound(GameObject& g, const UnitsData::Round& round, BulletControllerPlayer* player) {
  AudioSource& source = g.AddComponent<AudioSource>();
  source.spatialBlend = 1;
  if (player) {
    player->audioSource = &source;
    player->audioClip = SoundLibrary::Get(round.sound);
    player->soundVol = round.volume;
  }
}

}  // namespace

// The result refers into `units` and is valid only as long as that object lives. Arrow leaves the
// switch for the final return, so a value outside the enum also yields the arrow's data.
const UnitsData::Round& UnitEffects::RoundOf(const UnitsData& units, Kind kind) {
  switch (kind) {
    case Kind::Rifle:
      return units.rifle;
    case Kind::Rocket:
      return units.rocket;
    case Kind::Shell:
      return units.shell;
    case Kind::MachineGun:
      return units.machineGun;
    case Kind::Arrow:
      break;
  }
  return units.arrow;
}

// The visible parts are chosen by kind, while speed, look-ahead, and for kinds other than the
// machine gun explosiveness and sound, come from the units data. Parts are laid along +z, the
// direction of flight, with the origin near the front.
GameObject& UnitEffects::Round(Scene& scene, Transform* parent, const UnitsData& units, Kind kind,
                               const Pools& pools) {
  const UnitsData::Round& r = RoundOf(units, kind);
  GameObject& g = scene.CreateObject("Round", parent);
  Transform& t = g.transform();
  g.AddComponent<ProjectileNeeds>();
  // Rounds strike enemies and break the props in their way.
  const uint32_t strikes = Layers::Bit(Layers::kEnemy) | Layers::Bit(Layers::kProp);
  switch (kind) {
    case Kind::Rifle:
      // The tracer's centre lies behind the origin, so the streak trails the point that flies
      // instead of reaching far ahead of it.
      Glowing(scene, t, "Tracer", Mesh::Box(), Color::Hex(0xFFE27A), {0, 0, -1.3f},
              {0.2f, 0.2f, 2.8f});
      break;
    case Kind::MachineGun:
      Glowing(scene, t, "Tracer", Mesh::Box(), Color::Hex(0xFF9A3C), {0, 0, -1.2f},
              {0.18f, 0.18f, 2.4f});
      break;
    case Kind::Shell:
      Glowing(scene, t, "Slug", Mesh::Capsule(), Color::Hex(0xFFD2A0), {0, 0, 0},
              {0.22f, 0.22f, 0.5f}, {90, 0, 0});
      Glowing(scene, t, "Tracer", Mesh::Box(), Color::Hex(0xFFB347), {0, 0, -1.6f},
              {0.24f, 0.24f, 3.0f});
      break;
    case Kind::Rocket:
      // Cylinders, capsules and cones are modelled along +y; the quarter turn about x lays them
      // along the flight, so the y scale is the part's length.
      MeshPart(scene, t, "Body", Mesh::Cylinder(), Color::Hex(0x5E7A3A), {0, 0, 0},
               {0.22f, 0.4f, 0.22f}, {90, 0, 0});
      MeshPart(scene, t, "Warhead", Mesh::Cone(), Color::Hex(0xE04A3A), {0, 0, 0.5f},
               {0.24f, 0.3f, 0.24f}, {90, 0, 0});
      Glowing(scene, t, "Exhaust", Mesh::Sphere(), Color::Hex(0xFFB020), {0, 0, -0.45f},
              {0.22f, 0.22f, 0.3f});
      Trail(scene, t, 0.7f, 40);
      break;
    case Kind::Arrow:
      MeshPart(scene, t, "Shaft", Mesh::Box(), Color::Hex(0x7A4A26), {0, 0, -0.3f},
               {0.05f, 0.05f, 1.1f});
      MeshPart(scene, t, "Head", Mesh::Cone(), Color::Hex(0xC9D1DA), {0, 0, 0.3f},
               {0.12f, 0.18f, 0.12f}, {90, 0, 0});
      MeshPart(scene, t, "Fletching", Mesh::Box(), Color::Hex(0xF4F1E8), {0, 0, -0.78f},
               {0.18f, 0.02f, 0.2f});
      break;
  }
  // The machine gun has its own controller type, gets no audio source here and takes sparks
  // whatever its data says about explosives.
  if (kind == Kind::MachineGun) {
    BulletControllerMG& round = g.AddComponent<BulletControllerMG>();
    round.bulletspeed = r.speed;
    round.rayDis = r.lookAhead;
    round.layerMask = strikes;
    round.bodyLayers = Layers::Bit(Layers::kEnemy);
    round.hitEnabler = pools.sparks;
  } else {
    BulletControllerPlayer& round = g.AddComponent<BulletControllerPlayer>();
    round.bulletspeed = r.speed;
    round.rayDis = r.lookAhead;
    round.layerMask = strikes;
    round.bodyLayers = Layers::Bit(Layers::kEnemy);
    // The flag and the pool must agree: an explosive round does its area damage through a blast,
    // and sparks carry no damage volume.
    round.hasAreaDamager = r.explosive;
    round.hitEnabler = r.explosive ? pools.blasts : pools.sparks;
    Sound(g, r, &round);
  }
  g.SetActive(false);
  return g;
}

// Unlike Round, this reads its flight values from the homing rocket's own data, and the pool is
// the blasts without a check for explosiveness.
GameObject& UnitEffects::HomingRocket(Scene& scene, Transform& mount, const UnitsData& units,
                                      const Pools& pools) {
  const UnitsData::HomingRocket& h = units.homingRocket;
  GameObject& g = scene.CreateObject("HomingRocket", &mount);
  Transform& t = g.transform();
  g.AddComponent<ProjectileNeeds>();
  MeshPart(scene, t, "Body", Mesh::Cylinder(), Color::Hex(0xC9D1DA), {0, 0, 0}, {0.2f, 0.45f, 0.2f},
           {90, 0, 0});
  MeshPart(scene, t, "Tip", Mesh::Cone(), Color::Hex(0xE04A3A), {0, 0, 0.55f}, {0.2f, 0.25f, 0.2f},
           {90, 0, 0});
  // Two flat bars, one rolled by 90 degrees, cross at the tail and read as four fins.
  for (float a : {0.0f, 90.0f})
    MeshPart(scene, t, "Fin", Mesh::Box(), Color::Hex(0x6C6F93), {0, 0, -0.35f},
             {0.45f, 0.03f, 0.2f}, {0, 0, a});
  Glowing(scene, t, "Exhaust", Mesh::Sphere(), Color::Hex(0xFFB020), {0, 0, -0.5f},
          {0.2f, 0.2f, 0.3f});
  Trail(scene, t, 0.9f, 45);
  RocketController& rocket = g.AddComponent<RocketController>();
  rocket.speed = h.speed;
  rocket.turnSpeed = h.turnSpeed;
  rocket.acceleration = h.acceleration;
  rocket.goingUpTime = h.climbTime;
  rocket.rayDis = h.lookAhead;
  // The ground is included here, though not for ordinary rounds, so a rocket that dives past its
  // target can still strike something.
  rocket.layerMask =
      Layers::Bit(Layers::kEnemy) | Layers::Bit(Layers::kGround) | Layers::Bit(Layers::kProp);
  rocket.bodyLayers = Layers::Bit(Layers::kEnemy);
  rocket.hitEnabler = pools.blasts;
  AudioSource& launch = g.AddComponent<AudioSource>();
  launch.spatialBlend = 1;
  launch.clip = SoundLibrary::Get("rocket_launch");
  // The loudness is borrowed from the ordinary rocket round, so changing that volume changes this
  // launch too.
  launch.volume = units.rocket.volume;
  // The launch sound starts when the rocket is activated, so whoever switches it on needs no
  // separate call to play it.
  launch.playOnAwake = true;
  g.SetActive(false);
  return g;
}

UnitEffects::Pools UnitEffects::Build(Scene& scene, const UnitsData& units,
                                      BulletManagerSoldier* arrows) {
  // Everything is assembled between BeginConstruction and EndConstruction, and each copy is
  // already inactive by the closing call. A new early return must not skip that call.
  scene.BeginConstruction();
  Pools pools;
  GameObject& root = scene.CreateObject("UnitEffects");

  GameObject& sparks = scene.CreateObject(kSparksName, &root.transform());
  Enabler& sparkPool = sparks.AddComponent<Enabler>();
  for (int i = 0; i < kSparkCopies; ++i) {
    ParticleSystem& ps = BattleEffects::SelfHidingParticles(scene, &sparks.transform(), "Spark",
                                                            ParticlePresets::Sparks, 0.5f);
    // Turns the emitter's forward axis to point up, so sparks spray upwards from the hit.
    ps.transform().SetLocalEulerAngles({-90, 0, 0});
    ps.gameObject().SetActive(false);
    sparkPool.objects.emplace_back(ps.gameObject());
  }
  // The count must match the number of copies put in the list; the blasts and arrows below keep
  // the same rule.
  sparkPool.totalObject = kSparkCopies;
  pools.sparks = &sparkPool;

  GameObject& blasts = scene.CreateObject(kBlastsName, &root.transform());
  Enabler& blastPool = blasts.AddComponent<Enabler>();
  for (int i = 0; i < units.blastCopies; ++i) {
    ParticleSystem& ps = BattleEffects::SelfHidingParticles(scene, &blasts.transform(), "Blast",
                                                            ParticlePresets::Explosion, kBlastLife);
    // The particles scale with the damage radius, so the picture follows the tuning: a radius of 3
    // gives sizes from 1.35 to 2.4.
    ps.startSize = {units.blastRadius * 0.45f, units.blastRadius * 0.8f};
    GameObject& g = ps.gameObject();
    g.SetLayer(Layers::kSoldierWeapon);
    SphereCollider& volume = g.AddComponent<SphereCollider>();
    volume.isTrigger = true;
    volume.radius = units.blastRadius;
    // The damager is handed the ProjectileNeeds on its own object, so each blast copy has a
    // separate carrier and overlapping blasts do not share one.
    ProjectileNeeds& carrier = g.AddComponent<ProjectileNeeds>();
    g.AddComponent<AreaDamager>().projectileNeeds = &carrier;
    AudioSource& boom = g.AddComponent<AudioSource>();
    boom.spatialBlend = 1;
    boom.clip = SoundLibrary::Get("explosion");
    boom.volume = 0.6f;
    boom.playOnAwake = true;
    g.SetActive(false);
    blastPool.objects.emplace_back(g);
  }
  blastPool.totalObject = units.blastCopies;
  pools.blasts = &blastPool;

  // Arrows come last because Round copies the pool pointers; built earlier, they would hold null.
  // Without a manager the pools are still made. Copies are appended while the total is set
  // outright, so the manager's list is expected to be empty.
  if (arrows) {
    for (int i = 0; i < units.arrowCopies; ++i)
      arrows->bullets.emplace_back(Round(scene, &arrows->transform(), units, Kind::Arrow, pools));
    arrows->totalBullets = units.arrowCopies;
    arrows->offset = units.arrowAimHeight;
  }
  scene.EndConstruction();
  return pools;
}

// Each pool is looked up separately and stays null if its object is absent, so callers should be
// ready for either to be missing.
UnitEffects::Pools UnitEffects::Find(Scene& scene) {
  Pools pools;
  if (GameObject* s = scene.Find(kSparksName)) pools.sparks = s->GetComponent<Enabler>();
  if (GameObject* b = scene.Find(kBlastsName)) pools.blasts = b->GetComponent<Enabler>();
  return pools;
}
