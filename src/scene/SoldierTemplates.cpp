/*
 * Builds the player's soldiers, the weapons they hold and the shield that lies beside a card's
 * sword. Models gives one template per figure; when run, it calls BuildSoldier, which makes the
 * root and lets a row of helpers add body, voice, weapons, volumes and looks, passing on the
 * components made before. What differs between kinds comes from the UnitKinds table: several lists
 * on the SoldierController are filled by walking it in the same order, so one index means the same
 * kind in each. BuildArmedFigure reuses the figures and weapons without the fighting components.
 */
#include "scene/SoldierTemplates.h"

#include <memory>
#include <string>
#include <vector>

#include "army/AxeHitter.h"
#include "army/HealthController.h"
#include "army/Hitter.h"
#include "army/RagdollManager.h"
#include "army/SoldierController.h"
#include "army/SoldierSensor.h"
#include "army/WeaponController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidClips.h"
#include "platform/anim/HumanoidControllers.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "scene/CardFactory.h"
#include "scene/HumanoidBuilder.h"
#include "scene/Layers.h"
#include "scene/MeshPart.h"
#include "scene/UnitKinds.h"

namespace {

constexpr Color kSteel = Color::Hex(0xC9D1DA);
constexpr Color kDarkSteel = Color::Hex(0x4A5260);
constexpr Color kWood = Color::Hex(0x9A6234);
constexpr Color kOlive = Color::Hex(0x5E7A3A);
constexpr Color kGold = Color::Hex(0xD4A83A);
// Also paints the wrench's grip, so a new shade here shows on both weapons.
constexpr Color kWarhead = Color::Hex(0xE04A3A);
constexpr Color kDeadBlue = Color::Hex(0x59606E);
constexpr Color kBarGreen = Color::Hex(0x4CC35A);

// The four figures of the waiting row: caps, domes, bare heads and a spiked veteran, in a few
// shades of the player's blue.
HumanoidRig::Style StyleOf(int model) {
  // What a case does not set keeps the Style's own default; the first figure, for one, leaves
  // skin, physique and scale alone.
  HumanoidRig::Style s;
  // Model numbers wrap round: with a count of four, model 6 gets the look of case 2. If the count
  // grows, the added models look like the veteran until they have cases of their own.
  switch (model % SoldierTemplates::kModelCount) {
    case 0:
      s.body = HumanoidRig::kPlayerBlue;
      s.helmet = HumanoidRig::Helmet::Cap;
      break;
    case 1:
      s.body = Color::Hex(0x2A62D0);
      s.skin = Color::Hex(0xE0B088);
      s.helmet = HumanoidRig::Helmet::Dome;
      break;
    case 2:
      s.body = Color::Hex(0x3B7BEA);
      s.skin = Color::Hex(0xC68E62);
      s.physique = HumanoidRig::Physique::Slim;
      break;
    default:
      s.body = Color::Hex(0x2858C0);
      s.helmet = HumanoidRig::Helmet::Spiked;
      s.physique = HumanoidRig::Physique::Brute;
      // This enlarges the figure alone; the capsule from AddBody has the same size for all models.
      s.scale = 1.05f;
      break;
  }
  return s;
}

// The animation set of a card type's soldier: its kind's attack clip; type 0, no kind, is the
// unarmed set of the waiting row.
ControllerPtr BuildSet(int type) {
  // Of gives null for a type without a kind, and both choices below hang on that one pointer. Type
  // 3, if it has a kind, is named SoldierType3 and gets that kind's strike clip; type 0 gets no
  // clip.
  const UnitKind* kind = UnitKinds::Of(type);
  return HumanoidControllers::Soldier(
      kind ? "SoldierType" + std::to_string(type) : "SoldierUnarmed",
      kind ? kind->strike() : nullptr);
}

ParticleSystem& SlashParticles(Scene& scene, Transform& parent, const char* name, Vector3 at,
                               void (*preset)(ParticleSystem&)) {
  GameObject& g = scene.CreateObject(name, &parent);
  g.transform().SetLocalPosition(at);
  ParticleSystem& ps = g.AddComponent<ParticleSystem>();
  // The preset runs first, so the two settings below hold whatever it chose.
  preset(ps);
  // Played by the attack clip, never by arming or spawning.
  ps.playOnAwake = false;
  // Particles already thrown stay where they are while the soldier moves or turns on.
  ps.simulationSpace = ParticleSpace::World;
  return ps;
}

void FlameSlash(ParticleSystem& ps) {
  ParticlePresets::Flames(ps);
  // Makes one puff out of a steady fire: the rate is zero, and a single burst of 22 at the start
  // supplies all the particles.
  ps.looping = false;
  ps.duration = 0.5f;
  ps.rateOverTime = 0;
  ps.bursts = {{0.0f, 22}};
  ps.startSpeed = {2.0f, 4.5f};
  ps.startSize = {0.35f, 0.7f};
}

void SlamDust(ParticleSystem& ps) {
  ParticlePresets::Dust(ps);
  ps.bursts = {{0.0f, 12}};
  ps.startSpeed = {2.0f, 4.0f};
}

void Wind(ParticleSystem& ps) {
  // At 35 a second and a life of at most 0.45 seconds, about 16 particles are alive at once for
  // each flying soldier.
  ParticlePresets::Glow(ps, {.rate = 35,
                             .radius = 0.6f,
                             .speed = {0.2f, 0.6f},
                             .lifetime = {0.25f, 0.45f},
                             .size = {0.12f, 0.25f},
                             .colorMin = Color(1, 1, 1, 0.5f),
                             .colorMax = Color(0.85f, 0.93f, 1, 0.7f),
                             .softness = 0.8f});
  // Left behind as the weapon swings, and thinning out as it goes.
  ps.simulationSpace = ParticleSpace::World;
  ps.sizeOverLifetime = {{0, 1}, {1, 0.3f}};
}

void TorchFlame(ParticleSystem& ps) {
  // The preset must come first, since the lines below cut it down to the size of a torch. At 22 a
  // second and at most 0.45 seconds of life, about 10 flames burn at a time.
  ParticlePresets::Flames(ps);
  ps.radius = 0.05f;
  ps.rateOverTime = 22;
  ps.startSpeed = {0.6f, 1.2f};
  ps.startSize = {0.18f, 0.32f};
  ps.startLifetime = {0.25f, 0.45f};
}

}  // namespace

// Returns a reference into the shared list, which is cleared when the table of kinds changes. A
// caller that keeps the set across such a change has to copy the pointer, not hold the reference.
const ControllerPtr& SoldierTemplates::AnimationSet(int cardType) {
  // Built for every kind at once, and again only when the table of kinds changes.
  static std::vector<ControllerPtr> sets;
  static int builtAt = -1;
  if (builtAt != UnitKinds::Revision()) {
    sets.clear();
    // Runs up to and including Count, because place 0 is taken by the unarmed set. With 8 kinds
    // this makes 9 sets, and the place in the list equals the card type.
    for (int t = 0; t <= UnitKinds::Count(); ++t) sets.push_back(BuildSet(t));
    builtAt = UnitKinds::Revision();
  }
  // Static, because the function returns a reference and a local empty pointer would be gone by
  // then. Types below zero or past the last kind get this one.
  static const ControllerPtr none;
  return cardType >= 0 && cardType < static_cast<int>(sets.size()) ? sets[cardType] : none;
}

// A figure for show: rig, weapon and perhaps a shield, with no body, health or controller added
// here. A card type without a kind gives the bare figure.
HumanoidRig& SoldierTemplates::BuildArmedFigure(Scene& scene, Transform& parent, int cardType,
                                                int model, float weaponScale) {
  HumanoidRig& rig = HumanoidRig::Create(parent, StyleOf(model));
  if (const UnitKind* kind = UnitKinds::Of(cardType)) {
    Transform& mount = *rig.Part(kind->hand == kOffHand ? HumanoidRig::kLeftHandMount
                                                        : HumanoidRig::kRightHandMount);
    const Vector3 scale{weaponScale, weaponScale, weaponScale};
    BuildHeldWeapon(scene, mount, cardType).transform().SetLocalScale(scale);
    // Any kind with an extra on its card gets the round shield here, since cardExtra is tested but
    // not called. A second sort of extra would need its own choice at this point.
    if (kind->cardExtra)
      BuildShield(scene, *rig.Part(HumanoidRig::kLeftHandMount)).transform().SetLocalScale(scale);
  }
  return rig;
}

// Returns an object even for a type without a kind, in which case it is empty, so callers can
// scale or hide the result without a check. The weapon's parts are children of it, which lets one
// call act on them all.
GameObject& SoldierTemplates::BuildHeldWeapon(Scene& scene, Transform& mount, int cardType) {
  GameObject& w = scene.CreateObject("Held" + std::to_string(cardType), &mount);
  if (const UnitKind* kind = UnitKinds::Of(cardType)) kind->heldWeapon(scene, w.transform());
  return w;
}

// Rifle with a bayonet, held like a short spear.
void SoldierTemplates::HeldRifle(Scene& scene, Transform& t) {
  // As in the other held weapons, y runs along the weapon and the origin is where the mount holds
  // it. Parts are placed by their centres: the barrel covers 0.44 to 0.80, and the bayonet goes on
  // from 0.80 to 1.06.
  auto box = Mesh::RoundedBox(0.03f);
  auto cyl = Mesh::Cylinder();
  MeshPart(scene, t, "RifleStock", box, kWood, {0, -0.22f, 0}, {0.1f, 0.32f, 0.08f});
  MeshPart(scene, t, "RifleBody", box, kDarkSteel, {0, 0.2f, 0}, {0.08f, 0.5f, 0.08f});
  MeshPart(scene, t, "RifleBarrel", cyl, kDarkSteel, {0, 0.62f, 0}, {0.045f, 0.36f, 0.045f});
  MeshPart(scene, t, "Bayonet", box, kSteel, {0, 0.93f, 0}, {0.035f, 0.26f, 0.012f});
}

// The rocket tube swung like a club.
void SoldierTemplates::HeldRocketTube(Scene& scene, Transform& t) {
  auto cyl = Mesh::Cylinder();
  MeshPart(scene, t, "Tube", cyl, kOlive, {0, 0.35f, 0}, {0.15f, 0.9f, 0.15f});
  MeshPart(scene, t, "TubeWarhead", Mesh::Cone(), kWarhead, {0, 0.92f, 0}, {0.15f, 0.24f, 0.15f});
}

// Axe.
void SoldierTemplates::HeldAxe(Scene& scene, Transform& t) {
  auto box = Mesh::RoundedBox(0.03f);
  auto cyl = Mesh::Cylinder();
  MeshPart(scene, t, "AxeHandle", cyl, kWood, {0, 0.3f, 0}, {0.055f, 0.9f, 0.055f});
  MeshPart(scene, t, "AxeBlade", box, kSteel, {0, 0.68f, 0.13f}, {0.035f, 0.26f, 0.24f});
  MeshPart(scene, t, "AxeBack", box, kDarkSteel, {0, 0.68f, -0.05f}, {0.06f, 0.1f, 0.1f});
}

// War hammer.
void SoldierTemplates::HeldHammer(Scene& scene, Transform& t) {
  auto box = Mesh::RoundedBox(0.03f);
  auto cyl = Mesh::Cylinder();
  MeshPart(scene, t, "HammerHandle", cyl, kWood, {0, 0.35f, 0}, {0.07f, 1.0f, 0.07f});
  MeshPart(scene, t, "HammerHead", box, kSteel, {0, 0.86f, 0}, {0.24f, 0.24f, 0.44f});
  // Slightly thicker than the head, 0.26 against 0.24, so the band shows around it instead of
  // sharing its faces.
  MeshPart(scene, t, "HammerBand", box, kGold, {0, 0.86f, 0}, {0.26f, 0.26f, 0.1f});
}

// A big wrench.
void SoldierTemplates::HeldWrench(Scene& scene, Transform& t) {
  auto box = Mesh::RoundedBox(0.03f);
  MeshPart(scene, t, "WrenchBar", box, kDarkSteel, {0, 0.35f, 0}, {0.07f, 0.8f, 0.05f});
  MeshPart(scene, t, "WrenchJaw", box, kSteel, {0, 0.8f, 0}, {0.2f, 0.14f, 0.06f});
  MeshPart(scene, t, "WrenchGrip", box, kWarhead, {0, -0.02f, 0}, {0.09f, 0.22f, 0.07f});
}

// Torch.
void SoldierTemplates::HeldTorch(Scene& scene, Transform& t) {
  auto cyl = Mesh::Cylinder();
  MeshPart(scene, t, "TorchHandle", cyl, kWood, {0, 0.2f, 0}, {0.06f, 0.6f, 0.06f});
  MeshPart(scene, t, "TorchHead", cyl, Color::Hex(0x3A2A1E), {0, 0.55f, 0}, {0.11f, 0.14f, 0.11f});
  // The glowing core the flames rise from.
  static const std::shared_ptr<Material> glow = [] {
    auto m = Material::Create(Color::Hex(0xFFA21F));
    m->unlit = true;
    return m;
  }();
  MeshPart(scene, t, "TorchGlow", Mesh::Cone(), glow, {0, 0.72f, 0}, {0.13f, 0.22f, 0.13f});
  GameObject& fire = scene.CreateObject("TorchFire", &t);
  fire.transform().SetLocalPosition({0, 0.66f, 0});
  fire.transform().SetLocalEulerAngles({-90, 0, 0});
  // Unlike the slash effects, the flame keeps the preset's own settings for starting and looping.
  TorchFlame(fire.AddComponent<ParticleSystem>());
}

// Spear.
void SoldierTemplates::HeldSpear(Scene& scene, Transform& t) {
  auto cyl = Mesh::Cylinder();
  MeshPart(scene, t, "SpearShaft", cyl, kWood, {0, 0.45f, 0}, {0.05f, 2.0f, 0.05f});
  // The shaft ends at 1.45 and the point begins at 1.44, so the two overlap a little and no gap
  // shows.
  MeshPart(scene, t, "SpearPoint", Mesh::Cone(), kSteel, {0, 1.56f, 0}, {0.1f, 0.24f, 0.1f});
}

// Sword.
void SoldierTemplates::HeldSword(Scene& scene, Transform& t) {
  auto box = Mesh::RoundedBox(0.03f);
  auto cyl = Mesh::Cylinder();
  MeshPart(scene, t, "SwordBlade", box, kSteel, {0, 0.52f, 0}, {0.08f, 0.8f, 0.02f});
  MeshPart(scene, t, "SwordGuard", box, kGold, {0, 0.1f, 0}, {0.28f, 0.04f, 0.06f});
  MeshPart(scene, t, "SwordGrip", cyl, kWood, {0, 0, 0}, {0.04f, 0.16f, 0.04f});
  MeshPart(scene, t, "SwordPommel", Mesh::Sphere(), kGold, {0, -0.1f, 0}, {0.06f, 0.06f, 0.06f});
}

// Bow, upright in the off hand with the string towards the archer.
void SoldierTemplates::HeldBow(Scene& scene, Transform& t) {
  auto box = Mesh::RoundedBox(0.03f);
  // The tilt brings the limb's tip back to the string: half its length, 0.275, times the sine of
  // 14 degrees is about 0.067, which takes the tip from z = 0.05 to about -0.02. Changing the
  // length, angle or offset of one limb needs the same change on the other, mirrored, and on the
  // string.
  MeshPart(scene, t, "BowUpperLimb", box, kWood, {0, 0.27f, 0.05f}, {0.04f, 0.55f, 0.04f},
           {-14, 0, 0});
  MeshPart(scene, t, "BowLowerLimb", box, kWood, {0, -0.27f, 0.05f}, {0.04f, 0.55f, 0.04f},
           {14, 0, 0});
  MeshPart(scene, t, "BowString", box, Color::Hex(0xF4F1E8), {0, 0, -0.02f},
           {0.012f, 1.05f, 0.012f});
}

GameObject& SoldierTemplates::BuildShield(Scene& scene, Transform& parent) {
  GameObject& s = scene.CreateObject("Shield", &parent);
  // A round shield whose face looks along +y, forward from a hanging arm.
  MeshPart(scene, s.transform(), "ShieldFace", Mesh::Cylinder(), Color::Hex(0x3D9BE9),
           {0, 0.05f, 0}, {0.72f, 0.06f, 0.72f});
  // Wider than the face and lower than its front, so a gold ring of 0.03 shows around the blue.
  MeshPart(scene, s.transform(), "ShieldRim", Mesh::Cylinder(), kGold, {0, 0.04f, 0},
           {0.78f, 0.04f, 0.78f});
  MeshPart(scene, s.transform(), "ShieldBoss", Mesh::Sphere(), kGold, {0, 0.09f, 0},
           {0.18f, 0.1f, 0.18f});
  return s;
}

// Null when the type has no kind or its kind has no extra, so the caller has to check the result.
// `main` is handed on as it is and may be null.
GameObject* SoldierTemplates::BuildCardExtraWeapon(Scene& scene, Transform& slot, int cardType,
                                                   WeaponController* main) {
  const UnitKind* kind = UnitKinds::Of(cardType);
  return kind && kind->cardExtra ? kind->cardExtra(scene, slot, *kind, main) : nullptr;
}

GameObject* SoldierTemplates::CardShield(Scene& scene, Transform& slot, const UnitKind& kind,
                                         WeaponController* main) {
  // Lies flat on the card beside the sword: in the slot's space -x is the card's up.
  GameObject& holder = scene.CreateObject("ExtraSlot", &slot);
  holder.transform().SetLocalPosition({-0.1f, 0, 0.5f});
  // A quarter turn about z takes the shield's +y, where its face looks, to the slot's -x, so the
  // face points up from the card.
  holder.transform().SetLocalEulerAngles({0, 0, 90});
  holder.transform().SetLocalScale({1.1f, 1.1f, 1.1f});
  GameObject& shield = BuildShield(scene, holder.transform());
  // Without a main weapon the shield is a mere model. With one, it becomes an extra tied to that
  // weapon and of the same type; its index 0 is also the place ArmHands gives the shield in the
  // soldier's extraWeapons.
  if (main) {
    WeaponController& w = shield.AddComponent<WeaponController>();
    w.itsExtra = true;
    w.extraIndex = 0;
    w.weaponParentIndex = kOffHand;
    w.weaponType = kind.type;
    w.connectedWeapon = main;
  }
  // The shield is returned, not its holder, so the placing on the card stays with the parent if
  // the caller moves the shield.
  return &shield;
}

std::vector<Template> SoldierTemplates::Models(const Wiring& wiring) {
  std::vector<Template> models;
  // The number and the wiring are captured by value, because the function runs later, when the
  // caller's Wiring may be gone. What the wiring points to still has to exist at that time.
  for (int m = 0; m < kModelCount; ++m)
    models.emplace_back("Soldier" + std::to_string(m), [m, wiring](Scene& scene) -> GameObject& {
      return BuildSoldier(scene, m, wiring);
    });
  return models;
}

namespace {

using T = SoldierTemplates;

// Kinematic until the throw, so walking moves it directly.
void AddBody(GameObject& root) {
  Rigidbody& rb = root.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  rb.mass = T::kMass;
  rb.drag = 0;
  // The capsule gets no centre of its own. The helpers below likewise measure their offsets from
  // the root, so moving the body's origin would mean shifting all of them.
  CapsuleCollider& body = root.AddComponent<CapsuleCollider>();
  body.radius = T::kBodyRadius;
  body.height = T::kBodyHeight;
}

SoldierController& AddController(GameObject& root, Animator& animator, const T::Wiring& w) {
  SoldierController& soldier = root.AddComponent<SoldierController>();
  soldier.thisAnimator = &animator;
  soldier.spoonParent = w.spoonParent;
  soldier.bucketTop = w.bucketTop;
  soldier.landEffects = w.landEffects;
  soldier.appearWeaponEnabler = w.appearWeaponEnabler;
  soldier.bulletManagerSoldier = w.bulletManagerSoldier;
  // These layer fields hold bit masks, not layer numbers, unlike the SetLayer calls elsewhere.
  soldier.groundLayer = Layers::Bit(Layers::kGround);
  soldier.vehicleLayer = Layers::Bit(Layers::kEnemy);
  // Long enough a look down for the falling soldier to straighten up before it touches down.
  soldier.rayDis1 = T::kGroundLookAhead;
  soldier.afterLandLayer = Layers::Bit(Layers::kLandedSoldier);
  soldier.speed = 5;
  soldier.turnSpeed = 5;
  return soldier;
}

// Its blows, each kind's in type order, its landing and its death.
void AddVoice(GameObject& root, SoldierController& soldier, HealthController& health) {
  // One source serves both components: the soldier for its blows and landing, the health for the
  // death cry. A change of volume or blend touches all of these sounds.
  AudioSource& voice = root.AddComponent<AudioSource>();
  voice.spatialBlend = 1;
  // A whole wave lands and fights at once: each soldier a little under the interface's sounds.
  voice.volume = 0.7f;
  soldier.audioSource = &voice;
  // Adds an entry for each kind, in table order, so the sounds line up with the weapons from
  // ArmHands.
  for (const UnitKind& kind : UnitKinds::All())
    soldier.blowSounds.push_back(SoundLibrary::Get(kind.blowSound));
  soldier.landSound = SoundLibrary::Get("landing_thud");
  health.audioSource = &voice;
  health.deathSound = SoundLibrary::Get("soldier_death");
}

// Every kind's weapon waits hidden on its mount, with the kind's animation set beside it; the
// shield waits on the off hand.
void ArmHands(Scene& scene, HumanoidRig& rig, SoldierController& soldier) {
  Transform* rightHand = rig.Part(HumanoidRig::kRightHandMount);
  Transform* leftHand = rig.Part(HumanoidRig::kLeftHandMount);
  Transform* back = rig.Part(HumanoidRig::kBackMount);
  // The order right, left, back is part of the contract: a weapon's parent index picks from this
  // list.
  soldier.weaponParents = {rightHand, leftHand, back};
  for (const UnitKind& kind : UnitKinds::All()) {
    Transform& mount = kind.hand == T::kOffHand ? *leftHand : *rightHand;
    GameObject& held = T::BuildHeldWeapon(scene, mount, kind.type);
    held.SetActive(false);
    // Weapon and animation set are pushed together so that they share an index. With types counted
    // from 1, type 3 stands at index 2 here, while AnimationSet is asked for 3, since its place 0
    // is the unarmed set.
    soldier.weapons.emplace_back(held);
    soldier.soldierAnimatorControllers.push_back(T::AnimationSet(kind.type));
  }
  GameObject& shield = T::BuildShield(scene, *leftHand);
  shield.SetActive(false);
  soldier.extraWeapons = {&shield};
}

// The moments of the attack clips: sparks of a blade or a club, the torch's flame, the dust
// of a hammer blow. Kinds share the systems; each kind's row says which it plays.
void AddSlashEffects(Scene& scene, Transform& t, SoldierController& soldier) {
  GameObject& slash = scene.CreateObject("Slash", &t);
  slash.transform().SetLocalPosition({0, 0.2f, 1.0f});
  ParticleSystem& sparks =
      SlashParticles(scene, slash.transform(), "SlashSparks", {}, ParticlePresets::Sparks);
  ParticleSystem& flame = SlashParticles(scene, slash.transform(), "SlashFlame", {}, FlameSlash);
  // The offset adds to that of the parent: 0.2 - 1.1 puts the dust at y = -0.9, low by the feet,
  // and 1.3 ahead of the soldier.
  ParticleSystem& dust =
      SlashParticles(scene, slash.transform(), "SlashDust", {0, -1.1f, 0.3f}, SlamDust);
  // Maps a kind's choice to one of the three systems of this soldier. There is no default case, so
  // a compiler that checks switches over enums can point out a new value left unhandled.
  auto system = [&](UnitKind::Slash which) -> ParticleSystem* {
    switch (which) {
      case UnitKind::Slash::Sparks:
        return &sparks;
      case UnitKind::Slash::Flame:
        return &flame;
      case UnitKind::Slash::Dust:
        return &dust;
      case UnitKind::Slash::None:
        break;
    }
    return nullptr;
  };
  for (const UnitKind& kind : UnitKinds::All()) {
    // Null goes in as well for a kind without an effect. Skipping it would shift the later kinds
    // to the wrong index.
    soldier.slashEffects.emplace_back(system(kind.slash));
    soldier.slashEffects2.emplace_back(system(kind.slash2));
  }
}

// The swing's damage volume in front of the soldier where the blade sweeps, and the volume
// that hurts what the flying soldier comes close to.
void AddStrikeVolumes(Scene& scene, Transform& t, SoldierController& soldier, const T::Wiring& w) {
  GameObject& axe = scene.CreateObject("AxeHitter", &t);
  axe.SetLayer(Layers::kSoldierWeapon);
  // With a depth of 1.8 around z = 1.1, the volume reaches from 0.2 to 2.0 ahead of the soldier
  // and 1.1 to either side.
  axe.transform().SetLocalPosition({0, 0.1f, 1.1f});
  BoxCollider& axeVolume = axe.AddComponent<BoxCollider>();
  axeVolume.isTrigger = true;
  axeVolume.size = {2.2f, 1.6f, 1.8f};
  AxeHitter& axeHitter = axe.AddComponent<AxeHitter>();
  axeHitter.controller = &soldier;
  axeHitter.gameManager = w.gameManager;
  // Starts switched off, so standing near an enemy does no harm by itself; the soldier holds the
  // object in order to switch it.
  axe.SetActive(false);
  soldier.axeHitter = &axe;

  // Centred on the root and, unlike the axe volume and the sensor, left active. The soldier gets
  // no reference to it; the link runs from the Hitter to the soldier.
  GameObject& blast = scene.CreateObject("Hitter", &t);
  blast.SetLayer(Layers::kSoldierWeapon);
  SphereCollider& blastVolume = blast.AddComponent<SphereCollider>();
  blastVolume.isTrigger = true;
  blastVolume.radius = T::kHitterRadius;
  blast.AddComponent<Hitter>().soldierController = &soldier;
}

// The landed soldier's volume, switched on when it lands.
void AddSensor(Scene& scene, Transform& t, SoldierController& soldier) {
  GameObject& sensorObject = scene.CreateObject("Sensor", &t);
  sensorObject.SetLayer(Layers::kSoldierSensor);
  SphereCollider& sensorVolume = sensorObject.AddComponent<SphereCollider>();
  sensorVolume.isTrigger = true;
  sensorVolume.radius = T::kSensorRadius;
  SoldierSensor& sensor = sensorObject.AddComponent<SoldierSensor>();
  sensor.soldierController = &soldier;
  // Deactivated after it is wired, and reachable through the component stored in the soldier.
  sensorObject.SetActive(false);
  soldier.sensor = &sensor;
}

// The wind trailing the flight, and where an archer's arrows leave from.
void AddFlightAndBowMarks(Scene& scene, Transform& t, SoldierController& soldier) {
  GameObject& wind = scene.CreateObject("Wind", &t);
  Wind(wind.AddComponent<ParticleSystem>());
  wind.SetActive(false);
  soldier.windEffect = &wind;

  GameObject& arrowOutput = scene.CreateObject("ArrowOutput", &t);
  // A fixed spot on the soldier, not on the bow: 0.25 to the side and 0.6 ahead. Arrows therefore
  // start from the same place whatever the arm's animation is doing.
  arrowOutput.transform().SetLocalPosition({-0.25f, 0.45f, 0.6f});
  soldier.arrowOutput = &arrowOutput.transform();
}

// The health bar over its head, the looks of a hit and a fallen soldier, and the ragdoll.
void AddHealthLooks(Scene& scene, Transform& t, HumanoidRig& rig, Animator& animator,
                    HealthController& health, const T::Wiring& w) {
  HumanoidBuilder::Bar bar = HumanoidBuilder::AddHealthBar(scene, t, T::kBarHeight, 150, kBarGreen);
  health.healthCanvas = bar.canvas;
  health.healthLine = bar.fill;
  // The bar starts hidden, after health has taken its canvas and fill.
  bar.canvas->SetActive(false);
  health.gameCamera = w.gameCamera;
  health.cardManager = w.cardManager;
  health.dodgeEnabler = w.dodgeEnabler;
  const HumanoidBuilder::Looks looks = HumanoidBuilder::BodyLooks(rig, kDeadBlue);
  // Health gets the three looks and the renderers they belong to, so a hit or a death swaps
  // materials without searching the rig.
  health.normalMat = looks.normal;
  health.whiteMat = looks.white;
  health.deadMat = looks.dead;
  for (MeshRenderer* r : looks.renderers) health.renderes.emplace_back(r);
  // Fallen soldiers sink away once frozen, so a long level does not pile them up.
  health.ragdollManager = &HumanoidBuilder::AddRagdoll(rig, &animator, t, true);
}

}  // namespace

// The order of the calls follows what each needs: the voice wants both soldier and health, the
// weapons and health looks want the rig, and the controller wants the animator. The whole build
// stays between BeginConstruction and EndConstruction, so a return added midway would leave
// construction open.
GameObject& SoldierTemplates::BuildSoldier(Scene& scene, int model, const Wiring& w) {
  scene.BeginConstruction();
  GameObject& root = scene.CreateObject("Soldier");
  root.SetLayer(Layers::kSoldier);
  Transform& t = root.transform();
  AddBody(root);
  HealthController& health = root.AddComponent<HealthController>();
  // Begins with the unarmed set, which fits the hands: ArmHands leaves all the weapons and the
  // shield hidden.
  Animator& animator = root.AddComponent<Animator>(AnimationSet(0));
  animator.loopTempoSpread = SoldierTemplates::kStrikeTempoSpread;
  SoldierController& soldier = AddController(root, animator, w);
  AddVoice(root, soldier, health);
  HumanoidRig& rig = HumanoidRig::Create(t, StyleOf(model));
  ArmHands(scene, rig, soldier);
  AddSlashEffects(scene, t, soldier);
  AddStrikeVolumes(scene, t, soldier, w);
  AddSensor(scene, t, soldier);
  AddFlightAndBowMarks(scene, t, soldier);
  AddHealthLooks(scene, t, rig, animator, health, w);
  scene.EndConstruction();
  return root;
}
