/*
 * Turns each level design's list of emplacements into scene objects, kept in one group per design.
 * Build makes the shared effect pools once, then walks the designs and hands each emplacement to
 * the machine-gun or the flame-thrower builder. Both builders work in the same order: a root on
 * the battlefield with its sandbags, a gun object whose outlet is its child, the rounds or the
 * flame, then the controller that ties these together, and last a sensor that is pointed at the
 * controller. The groups are left inactive and listed in the EmplacementSet in level order.
 */
#include "scene/UnitSceneBuilder.h"

#include <string>

#include "army/BulletManagerSoldier.h"
#include "army/EmplacementSet.h"
#include "army/Forces/FlameDamager.h"
#include "army/Forces/FlameThrower.h"
#include "army/Forces/MachineGunController.h"
#include "army/Forces/Sensors/FlameThrowerSensor.h"
#include "army/Forces/Sensors/MachineGunSensor.h"
#include "effects/ProjectileNeeds.h"
#include "match/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "scene/GameData.h"
#include "scene/Layers.h"
#include "scene/MeshPart.h"
#include "scene/UnitEffects.h"

namespace {

constexpr Color kSandbag = Color::Hex(0xC8B27A);
constexpr Color kDarkSteel = Color::Hex(0x3E444F);

// Returns the component so that the caller can set its controller, which links the sensor to its
// weapon. The body is kinematic and without gravity, so physics never moves the sensor away from
// its parent. The sphere's centre is one unit up, so at ground level it covers slightly less than
// `reach`: for a reach of 10, about 9.95.
template <class Sensor>
Sensor& AddSensor(Scene& scene, Transform& parent, float reach) {
  GameObject& g = scene.CreateObject("Sensor", &parent);
  g.SetLayer(Layers::kUnitSensor);
  g.transform().SetLocalPosition({0, 1, 0});
  Rigidbody& rb = g.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  rb.useGravity = false;
  SphereCollider& sphere = g.AddComponent<SphereCollider>();
  sphere.isTrigger = true;
  sphere.radius = reach;
  return g.AddComponent<Sensor>();
}

// A low ring of sandbags: the emplacement reads as dug in, not as a unit.
void Sandbags(Scene& scene, Transform& t) {
  // Each bag is turned by the same angle as its place on the circle, so its long side follows the
  // ring. Eight steps of 45 degrees at radius 1.6 put the centres about 1.22 apart, less than a
  // bag's length of 1.3, so the ring has no openings.
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 45.0f;
    GameObject& bag = MeshPart(scene, t, "Sandbag", Mesh::RoundedBox(0.2f), kSandbag, {0, 0.3f, 0},
                               {1.3f, 0.6f, 0.6f}, {0, a, 0});
    // Replaces the position given to MeshPart. Turning the offset about the vertical axis changes
    // only its direction; the height stays at 0.3.
    bag.transform().SetLocalPosition(Quaternion::Euler(0, a, 0) * Vector3(0, 0.3f, 1.6f));
  }
}

void MachineGun(Scene& scene, Transform& group, const UnitsData& units,
                const UnitsData::Emplacement& e, const UnitEffects::Pools& pools) {
  GameObject& root = scene.CreateObject("MachineGun", &group);
  root.transform().SetPosition({e.at.x, 0, e.at.y});
  root.transform().SetEulerAngles({0, 0, 0});
  Transform& t = root.transform();
  Sandbags(scene, t);
  MeshPart(scene, t, "Tripod", Mesh::Cylinder(), kDarkSteel, {0, 0.55f, 0}, {0.2f, 1.1f, 0.2f});
  GameObject& gunObj = scene.CreateObject("Gun", &t);
  gunObj.transform().SetLocalPosition({0, 1.25f, 0});
  Transform& gun = gunObj.transform();
  MeshPart(scene, gun, "Receiver", Mesh::RoundedBox(0.05f), kDarkSteel, {0, 0, 0},
           {0.35f, 0.35f, 0.9f});
  MeshPart(scene, gun, "Barrel", Mesh::Cylinder(), Color::Hex(0x24282E), {0, 0.02f, 0.9f},
           {0.1f, 0.55f, 0.1f}, {90, 0, 0});
  MeshPart(scene, gun, "Ammo", Mesh::RoundedBox(0.04f), Color::Hex(0x5E7A3A), {0.28f, -0.1f, 0},
           {0.2f, 0.3f, 0.4f});
  // A child of the gun, so the point where rounds leave turns with the barrel.
  GameObject& muzzle = scene.CreateObject("Muzzle", &gun);
  muzzle.transform().SetLocalPosition({0, 0.02f, 1.5f});

  GameObject& poolObj = scene.CreateObject("Rounds", &t);
  BulletManagerSoldier& pool = poolObj.AddComponent<BulletManagerSoldier>();
  pool.offset = 0;
  // Every machine gun owns its rounds: a design with two guns creates 28. Only the effect pools
  // behind them are shared.
  for (int i = 0; i < UnitSceneBuilder::kMachineGunRounds; ++i)
    pool.bullets.emplace_back(UnitEffects::Round(scene, &poolObj.transform(), units,
                                                 UnitEffects::Kind::MachineGun, pools));
  // Must match the number of rounds added above, which is why both use the same constant.
  pool.totalBullets = UnitSceneBuilder::kMachineGunRounds;

  AudioSource& rattle = root.AddComponent<AudioSource>();
  rattle.spatialBlend = 1;
  rattle.clip = SoundLibrary::Get(units.machineGun.sound);
  rattle.volume = units.machineGun.volume;
  MachineGunController& mg = root.AddComponent<MachineGunController>();
  mg.gun = &gun;
  mg.gunOutput = &muzzle.transform();
  mg.bulletManager = &pool;
  mg.damage = e.damage;
  mg.audioSource1 = &rattle;
  // The mask holds one bit per layer, so the layer number has to go through Bit first.
  mg.layerMask = Layers::Bit(Layers::kEnemy);
  AddSensor<MachineGunSensor>(scene, t, e.reach).controller = &mg;
}

void FlameThrowerAt(Scene& scene, Transform& group, const UnitsData::Emplacement& e) {
  GameObject& root = scene.CreateObject("FlameThrower", &group);
  root.transform().SetPosition({e.at.x, 0, e.at.y});
  Transform& t = root.transform();
  Sandbags(scene, t);
  MeshPart(scene, t, "Tank", Mesh::Capsule(), Color::Hex(0xD9412F), {0, 0.7f, -0.5f},
           {0.7f, 0.7f, 0.7f});
  GameObject& gunObj = scene.CreateObject("Gun", &t);
  gunObj.transform().SetLocalPosition({0, 1.1f, 0.2f});
  Transform& gun = gunObj.transform();
  MeshPart(scene, gun, "Nozzle", Mesh::Cylinder(), kDarkSteel, {0, 0, 0.5f}, {0.2f, 0.6f, 0.2f},
           {90, 0, 0});
  GameObject& tip = scene.CreateObject("Output", &gun);
  tip.transform().SetLocalPosition({0, 0, 1.1f});

  ParticleSystem& flame =
      scene.CreateObject("Flame", &tip.transform()).AddComponent<ParticleSystem>();
  // The preset comes first so that the values below win over its own. They must all be in place
  // before FitJet and VisibleLength, which work from the flame as it is set up by then.
  ParticlePresets::Flames(flame);
  flame.playOnAwake = false;
  flame.angle = 14;
  flame.rateOverTime = 60;
  flame.startLifetime = {0.6f, 0.8f};
  flame.sizeOverLifetime = {{0, 0.6f}, {1, 3.0f}};
  flame.drag = 0.8f;
  // Flame already in the air keeps its own course when the gun turns, instead of swinging round
  // with the nozzle.
  flame.simulationSpace = ParticleSpace::World;
  // Slowing as it goes, the flame still shows all the way to the reach at every moment.
  FlameDamager::FitJet(flame, e.reach, 1.3f);

  // The volume the flame burns, from the nozzle out and only as far as the flame always shows;
  // its carrier holds the emplacement's fixed damage.
  const float burn = FlameDamager::VisibleLength(flame);
  GameObject& damager = scene.CreateObject("FlameDamager", &tip.transform());
  damager.SetLayer(Layers::kSoldierWeapon);
  // A box extends equally to both sides of its centre, so moving it forward by half its length
  // makes it start at the nozzle. With a burn of 8 the centre lies at 4 and the box covers 0 to 8.
  damager.transform().SetLocalPosition({0, 0, burn * 0.5f});
  Rigidbody& rb = damager.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  rb.useGravity = false;
  BoxCollider& volume = damager.AddComponent<BoxCollider>();
  volume.isTrigger = true;
  volume.size = {3.5f, 3.0f, burn};
  ProjectileNeeds& carrier = damager.AddComponent<ProjectileNeeds>();
  carrier.damage = e.damage;
  damager.AddComponent<FlameDamager>().projectileNeeds = &carrier;
  // Starts switched off, like the flame itself, so nothing burns before the thrower goes to work;
  // the thrower gets a pointer to this object below.
  damager.SetActive(false);

  AudioSource& roar = root.AddComponent<AudioSource>();
  roar.spatialBlend = 1;
  roar.clip = SoundLibrary::Get("flame_roar");
  roar.loop = true;
  roar.volume = 0.45f;
  FlameThrower& thrower = root.AddComponent<FlameThrower>();
  thrower.damage = e.damage;
  thrower.damager = &damager;
  thrower.gun = &gun;
  thrower.gunOutput = &tip.transform();
  thrower.flameParticle = &flame;
  thrower.audioSource1 = &roar;
  thrower.layerMask = Layers::Bit(Layers::kEnemy);
  // The sensor uses the same reach the jet was fitted to, so a target is not noticed at a distance
  // the flame was never set up for.
  AddSensor<FlameThrowerSensor>(scene, t, e.reach).controller = &thrower;
}

}  // namespace

void UnitSceneBuilder::Build(Scene& scene, const GameData& data, GameManager& gm,
                             const BattleEffects::Pools& pools) {
  scene.BeginConstruction();
  // Built once, before any emplacement, because the rounds of every machine gun in every design
  // draw on these pools.
  const UnitEffects::Pools shared = UnitEffects::Build(scene, data.units, pools.arrows);
  GameObject& root = scene.CreateObject("Emplacements");
  EmplacementSet& set = root.AddComponent<EmplacementSet>();
  set.gameManager = &gm;
  // A design without emplacements still gets its empty group, so that designs[d] belongs to
  // levels[d]; the object's name counts from 1. Any kind other than "machineGun" is built as a
  // flame thrower.
  for (size_t d = 0; d < data.levels.size(); ++d) {
    GameObject& group = scene.CreateObject("Design " + std::to_string(d + 1), &root.transform());
    for (const UnitsData::Emplacement& e : data.levels[d].emplacements) {
      if (e.kind == "machineGun")
        MachineGun(scene, group.transform(), data.units, e, shared);
      else
        FlameThrowerAt(scene, group.transform(), e);
    }
    group.SetActive(false);
    set.designs.emplace_back(group);
  }
  scene.EndConstruction();
}
