/*
 * Switches a rig's parts between following the animation and falling freely, and keeps their
 * joints in the physics world while the component is enabled. SetActive changes only body and
 * collider settings, so the joints stay where they are in both states. RagdollBuilder fills the
 * part and joint lists, and a joint names its two parts by index, resolved through body().
 */
#include "platform/physics/Ragdoll.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/JointConstraintInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

Ragdoll::~Ragdoll() {
  // The world has to let go of the constraints before joints_ destroys them.
  RemoveJoints();
}

Rigidbody* Ragdoll::body(int part) const {
  return part >= 0 && part < partCount() ? parts_[part].body.get() : nullptr;
}

Collider* Ragdoll::collider(int part) const {
  return part >= 0 && part < partCount() ? parts_[part].collider.get() : nullptr;
}

void Ragdoll::SetActive(bool ragdoll) {
  ragdolled_ = ragdoll;
  for (Part& p : parts_) {
    if (Rigidbody* rb = p.body.get()) rb->isKinematic = !ragdoll;
    if (Collider* c = p.collider.get()) c->SetEnabled(ragdoll || collidersWhenAnimated);
  }
}

void Ragdoll::SetActive(bool ragdoll, Vector3 impulse, int part) {
  SetActive(ragdoll);
  if (ragdoll) AddImpulse(impulse, part);
}

void Ragdoll::AddImpulse(Vector3 impulse, int part) {
  // An index out of range, or a part without a body, drops the impulse.
  if (Rigidbody* rb = body(part)) rb->AddForce(impulse, ForceMode::Impulse);
}

void Ragdoll::OnEnable() {
  AddJoints();
}

void Ragdoll::OnDisable() {
  RemoveJoints();
}

void Ragdoll::AddJoints() {
  // The world ignores a joint it already has, so this may run again after the build.
  jointsAdded_ = true;
  PhysicsWorld& world = PhysicsWorld::Of(scene());
  for (Joint& j : joints_) {
    Rigidbody* a = body(j.parent);
    Rigidbody* b = body(j.child);
    if (a && b) world.AddJoint(*j.constraint, *a, *b);
  }
}

void Ragdoll::RemoveJoints() {
  if (!jointsAdded_) return;
  jointsAdded_ = false;
  PhysicsWorld* world = scene().GetSystem<PhysicsWorld>();
  if (!world) return;
  for (Joint& j : joints_) world->RemoveJoint(*j.constraint);
}
