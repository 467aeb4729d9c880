#include "scene/EnemyTemplates.h"

#include <array>
#include <memory>
#include <string>

#include "army/RagdollManager.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemySensor.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidClips.h"
#include "platform/anim/HumanoidControllers.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "scene/EnemyDummy.h"
#include "scene/HumanoidBuilder.h"
#include "scene/Layers.h"
#include "scene/MeshPart.h"
#include "scene/SoldierTemplates.h"

namespace {

constexpr Color kRed = HumanoidRig::kEnemyRed;
constexpr Color kDarkRed = HumanoidRig::kEnemyDarkRed;
constexpr Color kCrimson = Color::Hex(0xB0241F);
constexpr Color kBrightRed = Color::Hex(0xE8463A);
constexpr Color kMaroon = Color::Hex(0x6E1713);
constexpr Color kIron = Color::Hex(0x5A5F68);
constexpr Color kBrass = Color::Hex(0xC9A23A);
constexpr Color kWood = Color::Hex(0x8A5530);
constexpr Color kDarkWood = Color::Hex(0x5E3A22);
constexpr Color kBone = Color::Hex(0xEFE6CF);
constexpr Color kBarRed = Color::Hex(0xE5484D);

enum class Weapon { Sword, Spear, Club, SwordAndShield, Axe };

// What sets one kind apart at a glance: its figure, its weapon and how it swings it.
struct Look {
  std::string_view kind;
  HumanoidRig::Style style;
  Weapon weapon;
  // Slow brutes swing slowly.
  float animationSpeed;
};

HumanoidRig::Style Figure(Color body, Color legs, HumanoidRig::Helmet helmet, Color helmetColor,
                          HumanoidRig::Physique physique, float scale, Color skin) {
  HumanoidRig::Style s;
  s.body = body;
  s.legs = legs;
  s.helmet = helmet;
  s.helmetColor = helmetColor;
  s.physique = physique;
  s.scale = scale;
  s.skin = skin;
  s.boots = Color::Hex(0x2A1E16);
  return s;
}

const std::array<Look, 5>& Looks() {
  using H = HumanoidRig::Helmet;
  using P = HumanoidRig::Physique;
  static const std::array<Look, 5> looks = {{
      // The line infantry: a red coat under a dark dome.
      {"swordsman",
       Figure(kRed, kDarkRed, H::Dome, kDarkRed, P::Regular, 1.0f, Color::Hex(0xF0C49A)),
       Weapon::Sword, 1.0f},
      // Tall and thin under a spiked helmet, the long spear out front.
      {"spearman",
       Figure(kCrimson, kMaroon, H::Spiked, kIron, P::Slim, 1.08f, Color::Hex(0xE2B084)),
       Weapon::Spear, 1.0f},
      // Big, dark and horned, with a spiked club; slow in everything.
      {"brute",
       Figure(kMaroon, kDarkRed, H::Horned, Color::Hex(0x3E2A22), P::Brute, 1.32f,
              Color::Hex(0xC98C62)),
       Weapon::Club, 0.8f},
      // Broad behind a tower shield, iron on the head.
      {"shieldbearer",
       Figure(kDarkRed, kMaroon, H::Dome, kIron, P::Brute, 1.1f, Color::Hex(0xEAB890)),
       Weapon::SwordAndShield, 0.9f},
      // Small, quick and bareheaded with a headband, swinging an axe.
      {"axeman",
       Figure(kBrightRed, kCrimson, H::None, kDarkRed, P::Slim, 0.94f, Color::Hex(0xD9A070)),
       Weapon::Axe, 1.15f},
  }};
  return looks;
}

const Look* LookOf(std::string_view kind) {
  for (const Look& l : Looks())
    if (l.kind == kind) return &l;
  return nullptr;
}

ControllerPtr BuildSet(const Look& look) {
  const StrikeEvents hit{{}, {"SlashEffect", "Hit"}, {}};
  ClipPtr attack;
  switch (look.weapon) {
    case Weapon::Sword:
    case Weapon::SwordAndShield:
      attack = HumanoidClips::SwordSlash(hit);
      break;
    case Weapon::Spear:
      attack = HumanoidClips::SpearThrust(hit);
      break;
    case Weapon::Club:
      attack = HumanoidClips::ClubSwing(hit);
      break;
    case Weapon::Axe:
      attack = HumanoidClips::AxeSwing(hit);
      break;
  }
  return HumanoidControllers::Enemy("Enemy " + std::string(look.kind), std::move(attack));
}

// A knotted club with iron studs, modelled along the mount's +y like every held weapon.
void BuildClub(Scene& scene, Transform& mount) {
  GameObject& club = scene.CreateObject("Club", &mount);
  Transform& t = club.transform();
  MeshPart(scene, t, "ClubGrip", Mesh::Cylinder(), kDarkWood, {0, 0.05f, 0}, {0.08f, 0.4f, 0.08f});
  MeshPart(scene, t, "ClubShaft", Mesh::Cone(), kWood, {0, 0.55f, 0}, {0.26f, 0.9f, 0.26f},
           {180, 0, 0});
  MeshPart(scene, t, "ClubHead", Mesh::Sphere(), kWood, {0, 0.98f, 0}, {0.3f, 0.34f, 0.3f});
  const Vector3 studs[] = {{0.15f, 0.95f, 0},
                           {-0.15f, 1.0f, 0},
                           {0, 0.92f, 0.15f},
                           {0, 1.05f, -0.14f},
                           {0, 1.14f, 0.02f}};
  for (const Vector3& at : studs) {
    const Vector3 out = (at - Vector3(0, 0.98f, 0)).normalized();
    // A cone's tip points along its +y: turn it out of the head.
    const Quaternion q = Quaternion::FromToRotation(Vector3::up(), out);
    MeshPart(scene, t, "ClubStud", Mesh::Cone(), kIron, at, {0.07f, 0.12f, 0.07f}, q.eulerAngles());
  }
}

// A tall shield with an iron rim and a brass boss; its face looks along the mount's +y.
void BuildTowerShield(Scene& scene, Transform& mount) {
  GameObject& shield = scene.CreateObject("TowerShield", &mount);
  Transform& t = shield.transform();
  t.SetLocalPosition({0, 0.1f, -0.05f});
  MeshPart(scene, t, "ShieldFace", Mesh::RoundedBox(0.04f), kCrimson, {0, 0, 0},
           {0.72f, 0.07f, 1.15f});
  MeshPart(scene, t, "ShieldRim", Mesh::RoundedBox(0.04f), kIron, {0, -0.01f, 0},
           {0.8f, 0.05f, 1.23f});
  MeshPart(scene, t, "ShieldStripe", Mesh::Box(), kBone, {0, 0.04f, 0}, {0.12f, 0.02f, 1.1f});
  MeshPart(scene, t, "ShieldBoss", Mesh::Sphere(), kBrass, {0, 0.05f, 0}, {0.2f, 0.12f, 0.2f});
}

void BuildWeapon(Scene& scene, const HumanoidRig& rig, Weapon weapon) {
  Transform& right = *rig.Part(HumanoidRig::kRightHandMount);
  Transform& left = *rig.Part(HumanoidRig::kLeftHandMount);
  // Swords, spears and axes are the same steel and wood on both sides.
  switch (weapon) {
    case Weapon::Sword:
      SoldierTemplates::BuildHeldWeapon(scene, right, 8);
      break;
    case Weapon::Spear:
      SoldierTemplates::BuildHeldWeapon(scene, right, 7);
      break;
    case Weapon::Club:
      BuildClub(scene, right);
      break;
    case Weapon::SwordAndShield:
      SoldierTemplates::BuildHeldWeapon(scene, right, 8);
      BuildTowerShield(scene, left);
      break;
    case Weapon::Axe:
      SoldierTemplates::BuildHeldWeapon(scene, right, 3);
      break;
  }
}

// Small marks of rank and trade on top of the figure.
const char* BlowSound(Weapon weapon) {
  switch (weapon) {
    case Weapon::Sword:
      return "sword_clash";
    case Weapon::Spear:
      return "spear_thrust";
    case Weapon::Club:
      return "club_bonk";
    case Weapon::SwordAndShield:
      return "sword_hit";
    case Weapon::Axe:
      return "axe_chop";
  }
  return "sword_hit";
}

void Decorate(Scene& scene, const HumanoidRig& rig, const Look& look) {
  Transform* head = rig.Part(HumanoidRig::kHead);
  Transform* chest = rig.Part(HumanoidRig::kChest);
  if (look.kind == "shieldbearer" && head)
    // A crest from brow to nape.
    MeshPart(scene, *head, "Crest", Mesh::RoundedBox(0.03f), kBrightRed, {0, 0.47f, -0.02f},
             {0.07f, 0.16f, 0.44f});
  if (look.kind == "axeman" && head)
    MeshPart(scene, *head, "Headband", Mesh::Cylinder(), kDarkRed, {0, 0.27f, 0},
             {0.45f, 0.05f, 0.45f});
  if (look.kind == "brute" && chest)
    for (float side : {-1.0f, 1.0f})
      MeshPart(scene, *chest, side < 0 ? "LeftPauldron" : "RightPauldron", Mesh::Sphere(),
               Color::Hex(0x3E2A22), {side * 0.46f, 0.52f, 0}, {0.36f, 0.18f, 0.36f});
  if (look.kind == "spearman" && chest)
    // A sash across the chest.
    MeshPart(scene, *chest, "Sash", Mesh::Box(), kBone, {0, 0.27f, 0}, {0.08f, 0.6f, 0.33f},
             {0, 0, 35});
}

ParticleSystem& StrikeSparks(Scene& scene, Transform& parent, Vector3 at, bool dust) {
  GameObject& g = scene.CreateObject("SlashEffect", &parent);
  g.transform().SetLocalPosition(at);
  ParticleSystem& ps = g.AddComponent<ParticleSystem>();
  if (dust) {
    ParticlePresets::Dust(ps);
    ps.bursts = {{0.0f, 10}};
    ps.startSpeed = {1.5f, 3.5f};
  } else {
    ParticlePresets::Sparks(ps);
  }
  // Played by the strike, never by spawning.
  ps.playOnAwake = false;
  ps.simulationSpace = ParticleSpace::World;
  return ps;
}

}  // namespace

float EnemyTemplates::ScaleOf(std::string_view kind) {
  const Look* look = LookOf(kind);
  return look ? look->style.scale : 0.0f;
}

const ControllerPtr& EnemyTemplates::AnimationSet(std::string_view kind) {
  static const std::array<ControllerPtr, 5> sets = [] {
    std::array<ControllerPtr, 5> s;
    for (size_t i = 0; i < Looks().size(); ++i) s[i] = BuildSet(Looks()[i]);
    return s;
  }();
  static const ControllerPtr none;
  for (size_t i = 0; i < Looks().size(); ++i)
    if (Looks()[i].kind == kind) return sets[i];
  return none;
}

std::vector<Template> EnemyTemplates::Recipes(const std::vector<GameData::EnemyKind>& kinds,
                                              const Wiring& wiring) {
  std::vector<Template> recipes;
  for (const GameData::EnemyKind& kind : kinds)
    recipes.emplace_back("Enemy " + kind.kind, [kind, wiring](Scene& scene) -> GameObject& {
      return Build(scene, kind, wiring);
    });
  return recipes;
}

GameObject& EnemyTemplates::Build(Scene& scene, const GameData::EnemyKind& kind, const Wiring& w) {
  const Look& look = LookOf(kind.kind) ? *LookOf(kind.kind) : Looks()[0];
  const float s = look.style.scale;
  scene.BeginConstruction();
  GameObject& root = scene.CreateObject("Enemy");
  root.SetTag("Enemy");
  root.SetLayer(Layers::kEnemy);
  Transform& t = root.transform();

  // Moved by its own steps, never pushed: blows and flying soldiers do not shift it.
  Rigidbody& rb = root.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  rb.useGravity = false;
  rb.mass = 5;
  // The feet stay at y = -1 whatever the size, so a bigger figure grows upwards.
  CapsuleCollider& body = root.AddComponent<CapsuleCollider>();
  body.radius = kBodyRadius * s;
  body.height = kBodyHeight * s;
  body.center = {0, s - 1, 0};
  Animator& animator = root.AddComponent<Animator>(AnimationSet(look.kind));
  animator.speed = look.animationSpeed;
  animator.loopTempoSpread = SoldierTemplates::kStrikeTempoSpread;
  // Most of a big army stands out of view: its rigs wait unposed until a camera looks. The
  // sphere holds the figure and the longest weapon.
  animator.cullingMode = AnimatorCullingMode::CullUpdateTransforms;
  animator.cullingRadius = 2.0f * s + 1.5f;
  HealthControllerEnemy& health = root.AddComponent<HealthControllerEnemy>();
  EnemyController& enemy = root.AddComponent<EnemyController>();

  HumanoidRig& rig = HumanoidRig::Create(t, look.style);
  BuildWeapon(scene, rig, look.weapon);
  Decorate(scene, rig, look);

  health.enemyValue = kind.coins;
  health.maxHealth = kind.health;
  health.damageOffset = {0, 2.0f * s - 0.2f, 0};
  health.gameCamera = w.gameCamera;
  health.bloodEnabler = w.bloodEnabler;
  health.damageEnabler = w.damageEnabler;
  health.thisAnimator = &animator;
  const float top = 2.0f * s - 1.0f;
  HumanoidBuilder::Bar bar =
      HumanoidBuilder::AddHealthBar(scene, t, top + 0.5f, 110 + 40 * s, kBarRed);
  health.healthCanvas = bar.canvas;
  health.healthLine = bar.fill;
  // A full bar tells nothing: it shows from the first hit, so an army waiting in formation
  // costs its thousand bars nothing.
  bar.canvas->SetActive(false);
  EnemyDummy::DressHealth(scene, t, rig, animator, health, top + 0.3f);

  enemy.attackDis = kind.attackDistance;
  enemy.moveSpeed1 = kind.chaseSpeed;
  enemy.moveSpeed2 = kind.formSpeed;
  enemy.turnSpeed = kind.turnSpeed;
  enemy.soldierLayer = Layers::Bit(Layers::kLandedSoldier);
  enemy.thisAnimator = &animator;
  enemy.gameManager = w.gameManager;
  enemy.formationManager = w.formationManager;
  AudioSource& voice = root.AddComponent<AudioSource>();
  voice.spatialBlend = 1;
  // The enemy line is a crowd: its blows sit under the soldiers' own.
  voice.volume = 0.6f;
  enemy.audioSource = &voice;
  enemy.hitSound = SoundLibrary::Get(BlowSound(look.weapon));
  health.audioSource = &voice;
  health.deathSound = SoundLibrary::Get("enemy_death");
  enemy.slashEffect = &StrikeSparks(scene, t, {0.1f, 0.3f * s, kind.attackDistance * 0.6f},
                                    look.weapon == Weapon::Club);

  // The search volume sweeps out from the enemy's middle; off until the ring calls it.
  GameObject& sensorObject = scene.CreateObject("Sensor", &t);
  sensorObject.SetLayer(Layers::kEnemySensor);
  SphereCollider& sphere = sensorObject.AddComponent<SphereCollider>();
  sphere.isTrigger = true;
  sphere.radius = kSensorRadius;
  EnemySensor& sensor = sensorObject.AddComponent<EnemySensor>();
  sensor.controller = &enemy;
  sensor.thisCollider = &sphere;
  sensorObject.SetActive(false);
  enemy.sensor = &sensor;
  scene.EndConstruction();
  return root;
}
