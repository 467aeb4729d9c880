#include "platform/physics/RagdollBuilder.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletMathInternal.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/JointConstraintInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/RigidbodyInternal.h"

namespace {

// The frame Bullet simulates a part in: its bone moved to the part's centre of mass.
btTransform PartFrame(const Transform& bone, Vector3 centerOfMass) {
  const Quaternion r = bone.rotation();
  return MakeTransform(bone.position() + r * centerOfMass, r);
}

float Radians(float degrees) {
  return degrees * Mathf::kDeg2Rad;
}

// Bullet's default hinge stops give back most of the speed that hits them; a falling body
// should come to rest against them (a knee kicked straight rebounds some 25 degrees, not 65).
// Cone twists keep Bullet's own setting: theirs go unstable below it.
constexpr float kLimitRelaxation = 0.3f;

}  // namespace

Ragdoll& RagdollBuilder::Build(GameObject& owner, const std::vector<RagdollPart>& parts) {
  Ragdoll& ragdoll = owner.AddComponent<Ragdoll>();
  PhysicsWorld& world = PhysicsWorld::Of(owner.scene());
  std::vector<Vector3> centers(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    const RagdollPart& part = parts[i];
    if (!part.transform) {
      ragdoll.parts_.push_back({});
      continue;
    }
    GameObject& bone = part.transform->gameObject();
    Rigidbody* rb = bone.GetComponent<Rigidbody>();
    if (!rb) rb = &bone.AddComponent<Rigidbody>();
    rb->mass = part.mass;
    rb->isKinematic = true;
    const Vector3 scale = part.transform->lossyScale();
    centers[i] = Vector3::Scale(scale, part.center);
    // Joint frames are fixed to the centre of mass: it must not wander as colliders switch.
    rb->SetCenterOfMass(centers[i]);
    Collider* collider = nullptr;
    if (part.halfExtents != Vector3{}) {
      auto& box = bone.AddComponent<BoxCollider>();
      box.size = part.halfExtents * 2.0f;
      collider = &box;
    } else {
      auto& capsule = bone.AddComponent<CapsuleCollider>();
      capsule.radius = part.radius;
      capsule.height = part.height;
      capsule.direction = part.capsuleAxis;
      collider = &capsule;
    }
    collider->center = part.center;
    collider->SetEnabled(ragdoll.collidersWhenAnimated);
    ragdoll.parts_.push_back({Ref<Rigidbody>(rb), Ref<Collider>(collider)});
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const RagdollPart& part = parts[i];
    const int parent = part.parentIndex;
    if (part.joint == RagdollJointType::None || parent < 0 ||
        parent >= static_cast<int>(parts.size()) || !part.transform || !parts[parent].transform)
      continue;
    Rigidbody* a = ragdoll.body(parent);
    Rigidbody* b = ragdoll.body(static_cast<int>(i));
    // The joint sits at the child's bone origin. Its frame turns with the child bone, so the
    // limits mean the same on every rig: x is the twist axis, z the hinge axis.
    const Vector3 axis =
        part.jointAxis.normalized() == Vector3{} ? Vector3::right() : part.jointAxis.normalized();
    const bool hinge = part.joint == RagdollJointType::Hinge;
    const Quaternion toAxis =
        Quaternion::FromToRotation(hinge ? Vector3::forward() : Vector3::right(), axis);
    const btTransform jointWorld =
        MakeTransform(part.transform->position(), part.transform->rotation() * toAxis);
    const btTransform inA =
        PartFrame(*parts[parent].transform, centers[parent]).inverse() * jointWorld;
    const btTransform inB = PartFrame(*part.transform, centers[i]).inverse() * jointWorld;
    std::unique_ptr<JointConstraint> constraint;
    if (hinge) {
      auto h = std::make_unique<BulletJointConstraint<btHingeConstraint>>(a->impl_->body,
                                                                          b->impl_->body, inA, inB);
      // Bullet counts the hinge angle the other way round from the child's turn.
      h->constraint.setLimit(Radians(-part.hingeMax), Radians(-part.hingeMin), 0.9f, 0.3f,
                             kLimitRelaxation);
      constraint = std::move(h);
    } else {
      auto c = std::make_unique<BulletJointConstraint<btConeTwistConstraint>>(
          a->impl_->body, b->impl_->body, inA, inB);
      c->constraint.setLimit(Radians(part.swingLimit1), Radians(part.swingLimit2),
                             Radians(part.twistLimit));
      constraint = std::move(c);
    }
    ragdoll.joints_.push_back({std::move(constraint), parent, static_cast<int>(i)});
  }
  for (size_t i = 0; i < parts.size(); ++i)
    for (size_t k = i + 1; k < parts.size(); ++k) {
      Rigidbody* a = ragdoll.body(static_cast<int>(i));
      Rigidbody* b = ragdoll.body(static_cast<int>(k));
      if (a && b && a != b) world.IgnoreCollision(*a, *b);
    }
  // Built while the owner was already awake: the joints join the world now.
  if (ragdoll.isActiveAndEnabled()) ragdoll.AddJoints();
  return ragdoll;
}
