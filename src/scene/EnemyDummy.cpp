/*
 * Assembles a stationary enemy from code: a tagged and layered root with a kinematic body,
 * capsule, animator and health component, then a humanoid rig, health bar, stun stars and ragdoll.
 * Recipe wraps Build so that a dummy can be made later from stored wiring. Build creates the parts
 * in dependency order and lets DressHealth connect the health component to what depends on the
 * finished rig.
 */
#include "scene/EnemyDummy.h"

#include "army/RagdollManager.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidControllers.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "scene/HumanoidBuilder.h"
#include "scene/Layers.h"

namespace {

constexpr Color kDeadRed = Color::Hex(0x4A3432);
constexpr Color kBarRed = Color::Hex(0xE5484D);

}  // namespace

// At 10 particles a second living 0.5 to 0.8 seconds, about 5 to 8 stars show at once.
void EnemyDummy::StunStars(ParticleSystem& ps) {
  ParticlePresets::Glow(ps, {.rate = 10,
                             .radius = 0.35f,
                             .speed = {0.1f, 0.3f},
                             .lifetime = {0.5f, 0.8f},
                             .size = {0.14f, 0.22f},
                             .colorMin = Color::Hex(0xFFE066),
                             .colorMax = Color::Hex(0xFFF6C0),
                             .softness = 0.3f});
}

// The wiring is captured by value, so the recipe does not depend on the caller's object staying
// alive, and later changes to that object do not reach it.
Template EnemyDummy::Recipe(const Wiring& wiring) {
  return Template("EnemyDummy",
                  [wiring](Scene& scene) -> GameObject& { return Build(scene, wiring); });
}

GameObject& EnemyDummy::Build(Scene& scene, const Wiring& w) {
  // Created on the first call and shared by every dummy built afterwards, so nothing specific to
  // one dummy belongs in it.
  static const ControllerPtr animation = HumanoidControllers::Enemy("EnemyDummy", nullptr);
  // Paired with EndConstruction at the bottom. All components are added and wired between the two,
  // so new wiring belongs inside and an early return would leave the pair open.
  scene.BeginConstruction();
  GameObject& root = scene.CreateObject("EnemyDummy");
  root.SetTag("Enemy");
  root.SetLayer(Layers::kEnemy);
  Transform& t = root.transform();
  // It stands where it is put: blows and flying soldiers do not shift it.
  Rigidbody& rb = root.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  rb.mass = 5;
  CapsuleCollider& body = root.AddComponent<CapsuleCollider>();
  body.radius = kBodyRadius;
  body.height = kBodyHeight;
  // Added before the health component, which stores its address below.
  Animator& animator = root.AddComponent<Animator>(animation);
  HealthControllerEnemy& health = root.AddComponent<HealthControllerEnemy>();
  health.maxHealth = w.maxHealth;
  health.enemyValue = w.enemyValue;
  health.damageOffset = {0, 2.0f, 0};
  health.gameCamera = w.gameCamera;
  health.bloodEnabler = w.bloodEnabler;
  health.damageEnabler = w.damageEnabler;
  health.thisAnimator = &animator;

  HumanoidRig::Style style;
  style.body = HumanoidRig::kEnemyRed;
  style.legs = HumanoidRig::kEnemyDarkRed;
  style.helmet = HumanoidRig::Helmet::Horned;
  style.helmetColor = HumanoidRig::kEnemyDarkRed;
  // Has to exist before DressHealth runs, since the body materials and the ragdoll are both taken
  // from it.
  HumanoidRig& rig = HumanoidRig::Create(t, style);

  HumanoidBuilder::Bar bar = HumanoidBuilder::AddHealthBar(scene, t, kBarHeight, 150, kBarRed);
  health.healthCanvas = bar.canvas;
  health.healthLine = bar.fill;

  DressHealth(scene, t, rig, animator, health, 1.3f);
  scene.EndConstruction();
  return root;
}

// Expects the rig, animator and health component to belong to the figure under root. It leaves the
// health numbers, camera and bar alone; Build sets those itself.
void EnemyDummy::DressHealth(Scene& scene, Transform& root, HumanoidRig& rig, Animator& animator,
                             HealthControllerEnemy& health, float starsHeight) {
  GameObject& stars = scene.CreateObject("StunStars", &root);
  stars.transform().SetLocalPosition({0, starsHeight, 0});
  StunStars(stars.AddComponent<ParticleSystem>());
  // Hidden from the start; the health component gets the whole object, not just the particle
  // system, so it can be switched on and off. As a child of root it moves with the figure.
  stars.SetActive(false);
  health.stunParticle = &stars;
  const HumanoidBuilder::Looks looks = HumanoidBuilder::BodyLooks(rig, kDeadRed);
  health.normalMat = looks.normal;
  health.whiteMat = looks.white;
  health.deadMat = looks.dead;
  // Appends to the list instead of replacing it, so dressing the same health component twice would
  // enter its renderers twice.
  for (MeshRenderer* r : looks.renderers) health.renderes.emplace_back(r);
  // Corpses sink away once they lie still, so long levels do not pile them up.
  health.ragdollManager = &HumanoidBuilder::AddRagdoll(rig, &animator, root, true);
}
