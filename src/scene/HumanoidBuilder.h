#pragma once
#include <memory>
#include <vector>

#include "platform/math/Color.h"

class Animator;
class GameObject;
class HumanoidRig;
class Image;
class Material;
class MeshRenderer;
class RagdollManager;
class Scene;
class Transform;

// What every humanoid template shares, soldiers and enemies alike: the rig's ragdoll with the
// manager that lets it fall, the health bar over the head, and the looks a hit and a death
// swap in.
class HumanoidBuilder {
 public:
  struct Looks {
    std::shared_ptr<Material> normal;
    std::shared_ptr<Material> white;
    std::shared_ptr<Material> dead;
    // The parts painted in the body colour: the jacket flashes and greys, skin and boots stay.
    std::vector<MeshRenderer*> renderers;
  };
  struct Bar {
    GameObject* canvas = nullptr;
    Image* fill = nullptr;
  };

  // World units per canvas unit of the health bars.
  static constexpr float kBarScale = 0.01f;
  // Total mass of a ragdoll; its pelvis takes the death push.
  static constexpr float kRagdollMass = 60.0f;

  static Looks BodyLooks(const HumanoidRig& rig, Color deadColor);
  // One body per bone of the rig's own description, jointed, on the ragdoll layer, and the
  // manager on the rig's root. The character starts animated; `characterRoot` is what sinks
  // into the ground when `disappear` is set.
  static RagdollManager& AddRagdoll(HumanoidRig& rig, Animator* animator, Transform& characterRoot,
                                    bool disappear);
  // A bar `height` above its parent's origin, `width` canvas units wide, filled in `fill`.
  static Bar AddHealthBar(Scene& scene, Transform& parent, float height, float width, Color fill);
  // The white of every hit flash.
  static std::shared_ptr<Material> FlashMaterial();
};
