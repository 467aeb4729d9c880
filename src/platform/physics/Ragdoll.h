#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"

class Collider;
class JointConstraint;
class Rigidbody;

// The loose bodies of a rig, made by RagdollBuilder. Animated (the default), every part is a
// kinematic body following its bone and its collider is off; ragdolled, the parts are
// dynamic bodies hanging from their joints and write their pose back to the bones.
class Ragdoll : public Component {
 public:
  ~Ragdoll() override;

  // Keep the part colliders on while animated (so sensors and rays see the limbs).
  bool collidersWhenAnimated = false;

  bool ragdolled() const { return ragdolled_; }
  // Switches between animated and ragdoll. Going loose starts every part at rest in the pose
  // the bones have now.
  void SetActive(bool ragdoll);
  // Goes loose and pushes one part (the root by default) with an impulse.
  void SetActive(bool ragdoll, Vector3 impulse, int part = 0);
  void AddImpulse(Vector3 impulse, int part = 0);

  int partCount() const { return static_cast<int>(parts_.size()); }
  Rigidbody* body(int part) const;
  Collider* collider(int part) const;
  int jointCount() const { return static_cast<int>(joints_.size()); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RagdollBuilder;
  struct Part {
    Ref<Rigidbody> body;
    Ref<Collider> collider;
  };
  struct Joint {
    std::unique_ptr<JointConstraint> constraint;
    int parent;
    int child;
  };
  void AddJoints();
  void RemoveJoints();

  std::vector<Part> parts_;
  std::vector<Joint> joints_;
  bool ragdolled_ = false;
  bool jointsAdded_ = false;
};
