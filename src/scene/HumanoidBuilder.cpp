/*
 * Equips a humanoid rig with what it needs to be hit, die and show its health. The rig's bone
 * description is translated into physics parts, from which the ragdoll bodies are built before a
 * manager collects them. The flash and death materials are kept in statics and shared between
 * characters, while the normal one is looked up on the rig. The health bar is a small world-space
 * canvas that depends on none of the other steps.
 */
#include "scene/HumanoidBuilder.h"

#include <map>
#include <string>

#include "army/RagdollManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/RagdollBuilder.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scene/Layers.h"
#include "scene/UiFactory.h"

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators can point at a
// new joint kind; until it is mapped it would end up as None.
RagdollJointType JointOf(RagdollJoint j) {
  switch (j) {
    case RagdollJoint::Hinge:
      return RagdollJointType::Hinge;
    case RagdollJoint::ConeTwist:
      return RagdollJointType::ConeTwist;
    case RagdollJoint::None:
      break;
  }
  return RagdollJointType::None;
}

// The rig's description in the physics layer's terms. A sphere is a capsule as long as it is wide.
std::vector<RagdollPart> PartsOf(const RagdollDescription& d, float totalMass) {
  std::vector<RagdollPart> parts;
  parts.reserve(d.bones.size());
  for (const RagdollBone& bone : d.bones) {
    RagdollPart p;
    p.transform = bone.transform.get();
    p.center = bone.center;
    // Only the measures that belong to the shape are filled in; the others keep the defaults of
    // RagdollPart.
    switch (bone.shape) {
      case RagdollShape::Box:
        p.halfExtents = bone.halfExtents;
        break;
      case RagdollShape::Capsule:
        p.radius = bone.radius;
        p.height = bone.height;
        break;
      case RagdollShape::Sphere:
        p.radius = bone.radius;
        p.height = bone.radius * 2;
        break;
    }
    // The fractions should add up to 1 for the body to weigh totalMass. With a total of 60, a bone
    // of 0.15 weighs 9.
    p.mass = bone.massFraction * totalMass;
    // The parent is an index into the bone list, so parts must keep the order of the bones, with
    // none skipped.
    p.parentIndex = bone.parent;
    p.joint = JointOf(bone.joint);
    p.jointAxis = bone.axis;
    p.swingLimit1 = bone.swingSpan1;
    p.swingLimit2 = bone.swingSpan2;
    p.twistLimit = bone.twistSpan;
    p.hingeMin = bone.lowLimit;
    p.hingeMax = bone.highLimit;
    parts.push_back(p);
  }
  return parts;
}

std::shared_ptr<Material> DeadMaterial(Color c) {
  static std::map<uint32_t, std::shared_ptr<Material>> cache;
  auto byte = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  // The key packs the colour into 24 bits: (1, 0.5, 0) gives 255, 128, 0, so 0xFF8000. Colours
  // that round to the same bytes share one material, and alpha is not part of the key. A new key
  // starts with a null pointer, which the next line fills.
  auto& m = cache[byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b)];
  if (!m) m = Material::Create(c, Color::black(), "Dead");
  return m;
}

}  // namespace

std::shared_ptr<Material> HumanoidBuilder::FlashMaterial() {
  // Made at the first call and then shared, so changing this material would change the flash of
  // every character using it.
  static const std::shared_ptr<Material> white = [] {
    auto m = Material::Create(Color::white(), Color(0.55f, 0.55f, 0.55f), "HitFlash");
    return m;
  }();
  return white;
}

// Call this while the rig still wears its own materials: after a swap, the chest's material would
// be taken for the normal one.
HumanoidBuilder::Looks HumanoidBuilder::BodyLooks(const HumanoidRig& rig, Color deadColor) {
  Looks looks;
  looks.white = FlashMaterial();
  looks.dead = DeadMaterial(deadColor);
  // Rigs share one material per colour: the chest's is the body colour.
  if (Transform* chest = rig.Part(HumanoidRig::kChest))
    if (Transform* mesh = chest->Find("ChestMesh"))
      if (auto* r = mesh->gameObject().GetComponent<MeshRenderer>()) looks.normal = r->material;
  // Without a body material the list stays empty. Going on would compare with null and pick up
  // renderers that have no material.
  if (!looks.normal) return looks;
  // Pointers are compared, not colours, so a part with its own copy of the same colour is left
  // out. Inactive children are searched too.
  for (MeshRenderer* r : rig.gameObject().GetComponentsInChildren<MeshRenderer>(true))
    if (r->material == looks.normal) looks.renderers.push_back(r);
  return looks;
}

RagdollManager& HumanoidBuilder::AddRagdoll(HumanoidRig& rig, Animator* animator,
                                            Transform& characterRoot, bool disappear) {
  GameObject& owner = rig.gameObject();
  // The bodies must exist first: the layer, the pelvis lookup and the collecting of limbs below
  // all work on what this creates.
  RagdollBuilder::Build(owner, PartsOf(rig.ragdoll(), kRagdollMass));
  // Limbs meet only the ground; everything else under the rig carries no collider.
  owner.SetLayerRecursively(Layers::kRagdoll);
  RagdollManager& manager = owner.AddComponent<RagdollManager>();
  manager.animator = animator;
  if (Transform* pelvis = rig.Part(HumanoidRig::kPelvis))
    manager.pelvisRb = pelvis->gameObject().GetComponent<Rigidbody>();
  manager.soldierT = &characterRoot;
  manager.disappear = disappear;
  // Comes last, when the bodies are built and the manager's fields are set.
  manager.CollectLimbs();
  return manager;
}

HumanoidBuilder::Bar HumanoidBuilder::AddHealthBar(Scene& scene, Transform& parent, float height,
                                                   float width, Color fill) {
  GameObject& bar = scene.CreateObject("HealthBar", &parent);
  bar.SetLayer(Layers::kUi);
  bar.transform().SetLocalPosition({0, height, 0});
  // At this scale a bar 100 units wide measures 1 world unit, and its height of 20 units measures
  // 0.2.
  bar.transform().SetLocalScale({kBarScale, kBarScale, kBarScale});
  Canvas& canvas = bar.AddComponent<Canvas>();
  canvas.renderMode = RenderMode::WorldSpace;
  canvas.takesPresses = false;
  RectTransform::Of(bar).SetSizeDelta({width, 20});
  // A dark frame around the fill; nothing in the bar takes presses meant for the board.
  GameObject& back = UiFactory::Fill(scene, bar.transform(), "Back");
  UiFactory::AddImage(back, Color(0.05f, 0.07f, 0.12f, 0.8f), "white").raycastTarget = false;
  GameObject& line = UiFactory::Fill(scene, bar.transform(), "Fill");
  // The fill stretches with its parent, so a negative size shrinks it: 3 units on each side, where
  // the frame shows. A 100 by 20 bar has a 94 by 14 fill.
  RectTransform::Of(line).SetSizeDelta({-6, -6});
  Image& image = UiFactory::AddImage(line, fill, "white");
  // A filled image draws only a share of itself, so health can drop without resizing the
  // rectangle.
  image.type = ImageType::Filled;
  image.fillMethod = FillMethod::Horizontal;
  image.fillOrigin = 0;
  image.raycastTarget = false;
  return {&bar, &image};
}
