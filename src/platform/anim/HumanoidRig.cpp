#include "platform/anim/HumanoidRig.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/LodGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace {

// The root last: PartNames() leaves it out.
constexpr std::array<std::string_view, 16> kPartNames = {
    HumanoidRig::kPelvis,        HumanoidRig::kChest,         HumanoidRig::kHead,
    HumanoidRig::kLeftUpperArm,  HumanoidRig::kLeftLowerArm,  HumanoidRig::kLeftFist,
    HumanoidRig::kRightUpperArm, HumanoidRig::kRightLowerArm, HumanoidRig::kRightFist,
    HumanoidRig::kLeftUpperLeg,  HumanoidRig::kLeftLowerLeg,  HumanoidRig::kLeftFoot,
    HumanoidRig::kRightUpperLeg, HumanoidRig::kRightLowerLeg, HumanoidRig::kRightFoot,
    HumanoidRig::kRoot,
};

// Multiplies the colour and keeps alpha. The result is not clamped, so a factor above 1, such as
// the 1.3 of the helmet spike, may push a channel past 1.
Color Shade(Color c, float f) {
  return {c.r * f, c.g * f, c.b * f, c.a};
}

// Packs the colour into 8 bits per channel, red in the top byte and alpha in the lowest. Rounding
// to nearest turns 0.5 into 128, and colours that differ by less than a step may get the same key.
uint32_t ColorKey(Color c) {
  auto q = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  return (q(c.r) << 24) | (q(c.g) << 16) | (q(c.b) << 8) | q(c.a);
}

// Rigs of one colour share one material, so the renderer can batch a whole army.
// Hit flashes and dead looks swap a renderer's material; nobody edits these.
std::shared_ptr<Material> SharedMaterial(Color c) {
  // Weak pointers keep the cache from owning materials: once the last user lets go, the slot
  // expires and the next request creates a new one. The slot itself stays in the map.
  static std::map<uint32_t, std::weak_ptr<Material>> cache;
  std::weak_ptr<Material>& slot = cache[ColorKey(c)];
  if (auto m = slot.lock()) return m;
  auto m = Material::Create(c);
  m->name = "RigPaint";
  slot = m;
  return m;
}

// Body measures of one physique, in units of the regular figure.
struct Measures {
  float torsoWidth, torsoDepth, limb, head, hips;
};

// Limb scales only the thickness of arms and legs. Joint heights are the same for every physique
// except for what sits on the head, so the feet reach the same level and clips need no variants.
Measures MeasuresOf(HumanoidRig::Physique p) {
  switch (p) {
    case HumanoidRig::Physique::Brute:
      return {1.32f, 1.2f, 1.35f, 0.88f, 1.2f};
    case HumanoidRig::Physique::Slim:
      return {0.84f, 0.88f, 0.8f, 1.0f, 0.9f};
    case HumanoidRig::Physique::Regular:
      break;
  }
  return {1, 1, 1, 1, 1};
}

class RigBuilder {
 public:
  explicit RigBuilder(Scene& scene) : scene_(scene) {}

  GameObject& Part(std::string_view name, Transform& parent, Vector3 localPosition) {
    GameObject& g = scene_.CreateObject(std::string(name), &parent);
    g.transform().SetLocalPosition(localPosition);
    made_.emplace_back(std::string(name), Ref<Transform>(g.transform()));
    return g;
  }
  std::vector<std::pair<std::string, Ref<Transform>>>& made() { return made_; }

  // A shape under a part: the part keeps unit scale so its children stay undistorted.
  // Shapes are drawn up close only, unless a level's mask says otherwise (see Levels).
  MeshRenderer& Shape(std::string_view name, Transform& part, std::shared_ptr<Mesh> mesh,
                      Color color, Vector3 center, Vector3 size, Vector3 euler = Vector3::zero(),
                      uint8_t levels = kNear) {
    GameObject& g = scene_.CreateObject(std::string(name), &part);
    g.transform().SetLocalPosition(center);
    g.transform().SetLocalScale(size);
    if (euler != Vector3::zero()) g.transform().SetLocalEulerAngles(euler);
    MeshRenderer& r = g.AddComponent<MeshRenderer>(std::move(mesh), SharedMaterial(color));
    shapes_.emplace_back(&r, levels);
    return r;
  }
  const std::vector<std::pair<MeshRenderer*, uint8_t>>& shapes() const { return shapes_; }

  // The figure's levels of detail: every part up close; a stand-in of eleven parts (jacket,
  // head, helmet, each arm in one piece, each leg in two and its boot) once it stands a few
  // dozen pixels tall, where fists, shoulder pads, eyes and belt are a pixel or two; one piece
  // in the jacket's colour for a figure a dot on screen (the minimap, the far end of a horde).
  // The stand-in is drawn at two levels, the far one without the gear's minor parts.
  static constexpr uint8_t kNear = 1, kStandIn = 2 | 4, kDot = 8;

 private:
  Scene& scene_;
  std::vector<std::pair<std::string, Ref<Transform>>> made_;
  std::vector<std::pair<MeshRenderer*, uint8_t>> shapes_;
};

struct TorsoSize {
  float pelvisWidth, pelvisDepth, chestWidth, chestHeight, chestDepth;
};

// Eleven bodies, the usual split: pelvis, chest, head, two bodies per limb. Fists
// and feet ride on the lower limbs. Masses follow a stocky toy: heavy trunk, light arms.
RagdollDescription DescribeRagdoll(const HumanoidRig& rig, const Measures& m, const TorsoSize& t) {
  RagdollDescription d;
  // Exactly the number of bones added below, so the vector does not reallocate while a reference
  // returned by `add` is in use. Raise it when adding a bone.
  d.bones.reserve(11);
  auto add = [&](std::string_view part, RagdollShape shape, int parent,
                 float mass) -> RagdollBone& {
    RagdollBone bone;
    bone.part = std::string(part);
    bone.transform = Ref<Transform>(rig.Part(part));
    bone.shape = shape;
    bone.parent = parent;
    bone.massFraction = mass;
    d.bones.push_back(bone);
    return d.bones.back();
  };
  // Limbs hang along -y from their joint, so centerY is negative: about half the limb's length
  // down.
  auto capsule = [](RagdollBone& b, float centerY, float radius, float height) {
    b.center = {0, centerY, 0};
    b.radius = radius;
    b.height = height;
  };
  auto cone = [](RagdollBone& b, Vector3 axis, float swing1, float swing2, float twist) {
    b.joint = RagdollJoint::ConeTwist;
    b.axis = axis;
    b.swingSpan1 = swing1;
    b.swingSpan2 = swing2;
    b.twistSpan = twist;
  };
  auto hinge = [](RagdollBone& b, float low, float high) {
    b.joint = RagdollJoint::Hinge;
    b.axis = Vector3::right();
    b.lowLimit = low;
    b.highLimit = high;
  };

  // Parents are given as indices in order of adding: pelvis 0, chest 1, head 2. Reordering these
  // calls breaks the literal parents below. The mass shares sum to 1: 0.15 + 0.25 + 0.08, two arms
  // of 0.05 + 0.04 and two legs of 0.1 + 0.07.
  RagdollBone& pelvis = add(HumanoidRig::kPelvis, RagdollShape::Box, -1, 0.15f);
  pelvis.center = {0, -0.03f, 0};
  pelvis.halfExtents = {t.pelvisWidth * 0.5f, 0.11f, t.pelvisDepth * 0.5f};

  RagdollBone& chest = add(HumanoidRig::kChest, RagdollShape::Box, 0, 0.25f);
  chest.center = {0, t.chestHeight * 0.5f, 0};
  chest.halfExtents = {t.chestWidth * 0.5f, t.chestHeight * 0.5f, t.chestDepth * 0.5f};
  cone(chest, Vector3::up(), 30, 30, 20);

  RagdollBone& head = add(HumanoidRig::kHead, RagdollShape::Sphere, 1, 0.08f);
  // Centre height equals the radius, so the sphere rests on the neck joint, as the head mesh does.
  head.center = {0, 0.22f * m.head, 0};
  head.radius = 0.22f * m.head;
  cone(head, Vector3::up(), 40, 40, 45);

  const float l = m.limb;
  for (int i = 0; i < 2; ++i) {
    const bool right = i == 1;
    // Read before `add`, this is the index the upper arm is about to get: 3 on the left, 5 on the
    // right. The lower arm uses it as its parent.
    const int upper = static_cast<int>(d.bones.size());
    RagdollBone& ua = add(right ? HumanoidRig::kRightUpperArm : HumanoidRig::kLeftUpperArm,
                          RagdollShape::Capsule, 1, 0.05f);
    capsule(ua, -0.14f, 0.075f * l, 0.34f);
    cone(ua, Vector3::down(), 80, 80, 45);
    RagdollBone& la = add(right ? HumanoidRig::kRightLowerArm : HumanoidRig::kLeftLowerArm,
                          RagdollShape::Capsule, upper, 0.04f);
    // Longer than the forearm mesh because the fist has no body of its own: it runs from 0.01
    // above the elbow to 0.35 below, over most of the fist.
    capsule(la, -0.17f, 0.07f * l, 0.36f);
    hinge(la, -130, 0);  // elbows fold forward only
  }
  for (int i = 0; i < 2; ++i) {
    const bool right = i == 1;
    // Same scheme as the arms: 7 for the left leg, 9 for the right.
    const int upper = static_cast<int>(d.bones.size());
    RagdollBone& ul = add(right ? HumanoidRig::kRightUpperLeg : HumanoidRig::kLeftUpperLeg,
                          RagdollShape::Capsule, 0, 0.1f);
    capsule(ul, -0.18f, 0.09f * l, 0.42f);
    cone(ul, Vector3::down(), 70, 35, 20);
    RagdollBone& ll = add(right ? HumanoidRig::kRightLowerLeg : HumanoidRig::kLeftLowerLeg,
                          RagdollShape::Capsule, upper, 0.07f);
    // Covers the boot too: the lower end is at -0.23 - 0.25 = -0.48, just above the sole at -0.49.
    capsule(ll, -0.23f, 0.085f * l, 0.5f);
    hinge(ll, 0, 130);  // knees fold backward only
  }
  return d;
}

}  // namespace

// Dropping the last entry works only while kRoot stays at the end of the array.
std::span<const std::string_view> HumanoidRig::PartNames() {
  return std::span<const std::string_view>(kPartNames.data(), kPartNames.size() - 1);
}

// A linear search over some twenty entries. Code that needs a part every frame may prefer to keep
// the result.
Transform* HumanoidRig::Part(std::string_view name) const {
  for (const auto& [n, t] : parts_)
    if (n == name) return t.get();
  return nullptr;
}

HumanoidRig& HumanoidRig::Create(Transform& parent, const Style& style) {
  Scene& scene = parent.gameObject().scene();
  RigBuilder b(scene);
  const Measures m = MeasuresOf(style.physique);
  const float s = style.scale > 0 ? style.scale : 1.0f;
  const Color body = style.body;
  const Color legs = style.legs.value_or(Shade(body, 0.72f));
  const Color helmetColor = style.helmetColor.value_or(Shade(body, 0.6f));
  const Color dark = Color::Hex(0x1B1B22);

  // Scale about the feet: they stay at y = -1 however big the figure is.
  GameObject& rootObj = scene.CreateObject(std::string(kRoot), &parent);
  Transform& root = rootObj.transform();
  root.SetLocalPosition({0, s - 1.0f, 0});
  root.SetLocalScale({s, s, s});

  // Pelvis at hip height; everything else hangs off it.
  const float pelvisW = 0.44f * m.hips, pelvisD = 0.28f * m.torsoDepth;
  Transform& pelvis = b.Part(kPelvis, root, {0, -0.06f, 0}).transform();
  b.Shape("PelvisMesh", pelvis, Mesh::RoundedBox(0.08f), legs, {0, -0.03f, 0},
          {pelvisW, 0.22f, pelvisD});

  const float chestW = 0.56f * m.torsoWidth, chestD = 0.34f * m.torsoDepth, chestH = 0.54f;
  Transform& chest = b.Part(kChest, pelvis, {0, 0.06f, 0}).transform();
  constexpr uint8_t kNearAndStandIn = RigBuilder::kNear | RigBuilder::kStandIn;
  b.Shape("ChestMesh", chest, Mesh::RoundedBox(0.18f), body, {0, chestH * 0.5f, 0},
          {chestW, chestH, chestD}, Vector3::zero(), kNearAndStandIn);
  // Belt, buckle and eyes sit inside the outline of the chest or head: no shadow of their own.
  b.Shape("BeltMesh", chest, Mesh::Box(), style.boots, {0, 0.05f, 0},
          {chestW * 1.03f, 0.07f, chestD * 1.05f})
      .castShadows = false;
  b.Shape("BuckleMesh", chest, Mesh::Box(), Color::Hex(0xE8C547), {0, 0.05f, chestD * 0.53f},
          {0.08f, 0.06f, 0.02f})
      .castShadows = false;

  const float hs = m.head;
  Transform& head = b.Part(kHead, chest, {0, chestH, 0}).transform();
  b.Shape("HeadMesh", head, Mesh::Sphere(), style.skin, {0, 0.22f * hs, 0},
          {0.44f * hs, 0.44f * hs, 0.44f * hs}, Vector3::zero(), kNearAndStandIn);
  if (style.eyes) {
    for (float side : {-1.0f, 1.0f})
      b.Shape(side < 0 ? "LeftEyeMesh" : "RightEyeMesh", head, Mesh::Sphere(), dark,
              {side * 0.085f * hs, 0.25f * hs, 0.195f * hs}, {0.06f * hs, 0.075f * hs, 0.04f * hs})
          .castShadows = false;
  }
  const Vector3 domeCenter{0, 0.3f * hs, -0.01f};
  const Vector3 domeSize{0.5f * hs, 0.38f * hs, 0.5f * hs};
  switch (style.helmet) {
    case Helmet::None:
      break;
    case Helmet::Cap:
      b.Shape("HelmetMesh", head, Mesh::Cylinder(), helmetColor, {0, 0.38f * hs, 0},
              {0.46f * hs, 0.16f * hs, 0.46f * hs}, Vector3::zero(), kNearAndStandIn);
      b.Shape("HelmetBrimMesh", head, Mesh::Box(), helmetColor, {0, 0.31f * hs, 0.2f * hs},
              {0.3f * hs, 0.03f * hs, 0.16f * hs});
      break;
    case Helmet::Dome:
    case Helmet::Spiked:
    case Helmet::Horned:
      b.Shape("HelmetMesh", head, Mesh::Sphere(), helmetColor, domeCenter, domeSize,
              Vector3::zero(), kNearAndStandIn);
      b.Shape("HelmetRimMesh", head, Mesh::Cylinder(), helmetColor, {0, 0.25f * hs, -0.01f},
              {0.54f * hs, 0.035f * hs, 0.54f * hs});
      if (style.helmet == Helmet::Spiked)
        b.Shape("HelmetSpikeMesh", head, Mesh::Cone(), Shade(helmetColor, 1.3f),
                {0, 0.55f * hs, -0.01f}, {0.1f * hs, 0.2f * hs, 0.1f * hs});
      if (style.helmet == Helmet::Horned) {
        for (float side : {-1.0f, 1.0f})
          b.Shape(side < 0 ? "LeftHornMesh" : "RightHornMesh", head, Mesh::Cone(),
                  Color::Hex(0xEFE6CF), {side * 0.27f * hs, 0.42f * hs, 0},
                  {0.09f * hs, 0.24f * hs, 0.09f * hs}, {0, 0, -side * 55.0f}, kNearAndStandIn);
      }
      break;
  }

  // Arms: shoulder pads make the toy silhouette; fists carry the mounts.
  const float l = m.limb;
  const float shoulderX = chestW * 0.5f + 0.065f * l;
  for (int i = 0; i < 2; ++i) {
    const bool right = i == 1;
    const float side = right ? 1.0f : -1.0f;
    Transform& upper =
        b.Part(right ? kRightUpperArm : kLeftUpperArm, chest, {side * shoulderX, chestH - 0.07f, 0})
            .transform();
    b.Shape(right ? "RightShoulderMesh" : "LeftShoulderMesh", upper, Mesh::Sphere(), body,
            {0, -0.01f, 0}, {0.2f * l, 0.18f * l, 0.2f * l});
    b.Shape(right ? "RightUpperArmMesh" : "LeftUpperArmMesh", upper, Mesh::Capsule(), body,
            {0, -0.14f, 0}, {0.15f * l, 0.17f, 0.15f * l});
    Transform& lower =
        b.Part(right ? kRightLowerArm : kLeftLowerArm, upper, {0, -0.3f, 0}).transform();
    b.Shape(right ? "RightLowerArmMesh" : "LeftLowerArmMesh", lower, Mesh::Capsule(),
            Shade(body, 0.9f), {0, -0.13f, 0}, {0.13f * l, 0.15f, 0.13f * l});
    Transform& fist = b.Part(right ? kRightFist : kLeftFist, lower, {0, -0.28f, 0}).transform();
    b.Shape(right ? "RightFistMesh" : "LeftFistMesh", fist, Mesh::Sphere(), style.skin,
            {0, -0.05f, 0}, {0.14f * l, 0.15f * l, 0.14f * l});
    // The stand-in's arm, shoulder to fist in one piece: it swings with the upper arm.
    b.Shape(right ? "RightArmLod" : "LeftArmLod", upper, Mesh::Capsule(), body, {0, -0.28f, 0},
            {0.17f * l, 0.34f, 0.17f * l}, Vector3::zero(), RigBuilder::kStandIn);
    GameObject& mount = b.Part(right ? kRightHandMount : kLeftHandMount, fist, {0, -0.055f, 0.0f});
    mount.transform().SetLocalEulerAngles({90, 0, 0});
  }
  b.Part(kBackMount, chest, {0, chestH * 0.55f, -chestD * 0.55f});

  // Legs: trousers and boots.
  const float hipX = pelvisW * 0.28f;
  for (int i = 0; i < 2; ++i) {
    const bool right = i == 1;
    const float side = right ? 1.0f : -1.0f;
    Transform& upper =
        b.Part(right ? kRightUpperLeg : kLeftUpperLeg, pelvis, {side * hipX, -0.08f, 0})
            .transform();
    b.Shape(right ? "RightUpperLegMesh" : "LeftUpperLegMesh", upper, Mesh::Capsule(), legs,
            {0, -0.18f, 0}, {0.18f * l, 0.21f, 0.18f * l});
    Transform& lower =
        b.Part(right ? kRightLowerLeg : kLeftLowerLeg, upper, {0, -0.37f, 0}).transform();
    b.Shape(right ? "RightLowerLegMesh" : "LeftLowerLegMesh", lower, Mesh::Capsule(), legs,
            {0, -0.17f, 0}, {0.16f * l, 0.2f, 0.16f * l});
    Transform& foot = b.Part(right ? kRightFoot : kLeftFoot, lower, {0, -0.37f, 0}).transform();
    // Boots stay in the stand-in: the dark soles under a figure read from far off.
    b.Shape(right ? "RightFootMesh" : "LeftFootMesh", foot, Mesh::RoundedBox(0.05f), style.boots,
            {0, -0.06f, 0.05f}, {0.17f * l, 0.12f, 0.3f}, Vector3::zero(), kNearAndStandIn);
    // The stand-in's leg, two pieces that bend at the knee: thigh reaching up over the hips,
    // shin down to the sole.
    b.Shape(right ? "RightThighLod" : "LeftThighLod", upper, Mesh::Capsule(), legs, {0, -0.135f, 0},
            {0.19f * l, 0.235f, 0.19f * l}, Vector3::zero(), RigBuilder::kStandIn);
    b.Shape(right ? "RightShinLod" : "LeftShinLod", lower, Mesh::Capsule(), legs, {0, -0.23f, 0},
            {0.17f * l, 0.26f, 0.17f * l}, Vector3::zero(), RigBuilder::kStandIn);
  }
  // The dot: one piece from the soles to the top of the head and across the arms, in the
  // jacket's colour.
  b.Shape("DotLod", pelvis, Mesh::Capsule(), body, {0, 0.05f, 0},
          {chestW + 0.3f * l, 0.99f, chestD + 0.12f}, Vector3::zero(), RigBuilder::kDot);

  HumanoidRig& rig = rootObj.AddComponent<HumanoidRig>();
  rig.style_ = style;
  rig.parts_ = std::move(b.made());
  rig.parts_.emplace_back(std::string(kRoot), Ref<Transform>(root));
  rig.ragdoll_ = DescribeRagdoll(rig, m, {pelvisW, pelvisD, chestW, chestH, chestD});

  // The figure spans y = -1 to 1 in the root's units, at any scale.
  LodGroup& lod = rootObj.AddComponent<LodGroup>();
  lod.height = 2.0f;
  lod.breadth = chestW + 0.3f * l;  // across the arms, as the dot spans them
  lod.localCenter = Vector3::zero();
  lod.switchHeights = {kStandInBelowPixels, kFarStandInBelowPixels, kDotBelowPixels};
  // The stand-in has no fists or feet, a few pixels each: its pieces may stray as far.
  // The dot is drawn in the minimap and casts the far crowd's shadows, soft blobs both.
  lod.toleranceScales = {1.0f, kStandInTolerance, kDotTolerance, kDotTolerance};
  for (const auto& [renderer, levels] : b.shapes()) lod.Add(*renderer, levels);
  // What is hung on the figure later (weapons, shields, gear) keeps its outline in the
  // stand-in, and leaves the dot.
  lod.remainingLevels = RigBuilder::kNear | RigBuilder::kStandIn;
  // Studs, pommels and buckles of gear, under a sixth of a unit, stay with the fists.
  lod.smallPartShare = 0.08f;
  // Horns, pauldrons, a club's head or a sword's guard, under a fifth, a few pixels at most
  // in the far stand-in: it keeps the blades, shafts and shields that say what a figure holds.
  lod.minorPartShare = 0.19f;
  return rig;
}
