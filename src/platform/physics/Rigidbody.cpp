/*
 * Passes velocities, forces and moves on to a Bullet body and reports its state back. Calls that
 * push the body or set its speed run Prepare first, so that pending designer fields reach Bullet,
 * then give up if the body is kinematic and otherwise wake it, since Bullet does not move a
 * sleeping body. The getters skip Prepare and read what is there. Moves and a custom centre of
 * mass are only stored here, for the world to pick up later.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletMathInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldInternal.h"
#include "platform/physics/RigidbodyInternal.h"

// Members are built in the order the struct declares them, so motion already holds the pose when
// the body's constructor reads it. The mass and inertia are starting values, and the compound is
// not attached to the body here.
Rigidbody::Impl::Impl(const btTransform& pose, btCollisionShape& emptyShape)
    : motion(pose),
      // Bodies hold a handful of colliders: a plain list beats a tree for them.
      compound(false),
      body(btRigidBody::btRigidBodyConstructionInfo(1.0f, &motion, &emptyShape,
                                                    btVector3(0.1f, 0.1f, 0.1f))) {}

Rigidbody::Rigidbody() {
  world_ = &PhysicsWorld::Of(scene());
  impl_ = std::make_unique<Impl>(MakeTransform(transform().position(), transform().rotation()),
                                 world_->impl_->emptyShape);
  // Colliders join and leave a body all through a battle (a ragdoll's limbs switch on, a
  // destroyed child's colliders fall to the body above): room for them is taken now, while
  // the object is built, so that no frame of the fight grows these lists.
  solids_.reserve(kReservedColliders);
  triggers_.reserve(kReservedColliders);
}

Rigidbody::~Rigidbody() {
  if (world_) world_->ForgetBody(*this);
}

void Rigidbody::OnEnable() {
  if (world_) world_->RegisterBody(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->UnregisterBody(*this);
}

void Rigidbody::SettingChanged() {
  if (world_ && registered_) world_->NoteBody(*this);
}

void Rigidbody::Prepare() {
  if (world_) world_->PrepareBody(*this);
}

void Rigidbody::SetMotionPose(Vector3 origin, Quaternion rotation) {
  impl_->motion.pose = MakeTransform(origin, rotation);
}

Vector3 Rigidbody::velocity() const {
  // isKinematic is the wanted state and appliedKinematic_ the one Bullet has. While a switch is
  // pending the two differ, and either one being true gives zero.
  if (isKinematic || appliedKinematic_) return {};
  return FromBullet(impl_->body.getLinearVelocity());
}

void Rigidbody::SetVelocity(Vector3 v) {
  Prepare();
  if (appliedKinematic_) return;
  // Bullet applies the linear factor to forces and impulses but not to a velocity set directly, so
  // it is multiplied in here: (3, 2, 0) with factor (1, 0, 1) becomes (3, 0, 0).
  impl_->body.setLinearVelocity(ToBullet(v) * impl_->body.getLinearFactor());
  impl_->body.activate();
}

Vector3 Rigidbody::angularVelocity() const {
  if (isKinematic || appliedKinematic_) return {};
  return FromBullet(impl_->body.getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  Prepare();
  if (appliedKinematic_) return;
  impl_->body.setAngularVelocity(ToBullet(w) * impl_->body.getAngularFactor());
  impl_->body.activate();
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  Prepare();
  if (appliedKinematic_) return;
  const btVector3 f = ToBullet(force);
  switch (mode) {
    case ForceMode::Force:
      impl_->body.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides a force by the mass, so multiplying first cancels it: an acceleration of 2
      // on mass 4 is applied as force 8.
      impl_->body.applyCentralForce(f * appliedMass_);
      break;
    case ForceMode::Impulse:
      impl_->body.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      impl_->body.setLinearVelocity(impl_->body.getLinearVelocity() +
                                    f * impl_->body.getLinearFactor());
      break;
  }
  impl_->body.activate();
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  Prepare();
  if (appliedKinematic_) return;
  const btVector3 t = ToBullet(torque);
  switch (mode) {
    case ForceMode::Force:
      impl_->body.applyTorque(t);
      break;
    case ForceMode::Acceleration: {
      const btMatrix3x3& inv = impl_->body.getInvInertiaTensorWorld();
      // Bullet keeps the inverse inertia tensor. Inverting it gives the torque that produces the
      // wanted spin acceleration; a determinant near zero has no usable inverse, so nothing is
      // applied.
      if (std::fabs(inv.determinant()) > 1e-12f) impl_->body.applyTorque(inv.inverse() * t);
      break;
    }
    case ForceMode::Impulse:
      impl_->body.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      impl_->body.setAngularVelocity(impl_->body.getAngularVelocity() +
                                     t * impl_->body.getAngularFactor());
      break;
  }
  impl_->body.activate();
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  Prepare();
  if (appliedKinematic_) return;
  btVector3 f = ToBullet(force);
  // Bullet takes the point of attack relative to the centre of mass, in world axes.
  const btVector3 arm = ToBullet(worldPoint - worldCenterOfMass());
  switch (mode) {
    case ForceMode::Force:
      impl_->body.applyForce(f, arm);
      break;
    case ForceMode::Acceleration:
      impl_->body.applyForce(f * appliedMass_, arm);
      break;
    case ForceMode::Impulse:
      impl_->body.applyImpulse(f, arm);
      break;
    case ForceMode::VelocityChange:
      // The mass cancels for the straight motion, so the centre gains exactly `force` as velocity;
      // the spin still depends on the arm and the inertia.
      impl_->body.applyImpulse(f * appliedMass_, arm);
      break;
  }
  impl_->body.activate();
}

void Rigidbody::MovePosition(Vector3 p) {
  hasMovePosition_ = true;
  movePosition_ = p;
  // A registered body that is out of the simulation is put on the world's separate list for such
  // moves.
  if (world_ && registered_ && !inWorld_) world_->ParkMove(*this);
}

void Rigidbody::MoveRotation(Quaternion q) {
  hasMoveRotation_ = true;
  moveRotation_ = q.normalized();
  if (world_ && registered_ && !inWorld_) world_->ParkMove(*this);
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
  customCenterOfMass_ = true;
  centerOfMass_ = local;
  if (registered_) world_->MarkDirty(*this);
}

void Rigidbody::ResetCenterOfMass() {
  // centerOfMass_ keeps its old value here; only the flag changes, and a registered body is marked
  // for the world to rework.
  customCenterOfMass_ = false;
  if (registered_) world_->MarkDirty(*this);
}

Vector3 Rigidbody::position() const {
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  return transform().rotation();
}

Vector3 Rigidbody::worldCenterOfMass() const {
  // No scale is applied, so a caller with a scaled offset multiplies it in first, as
  // RagdollBuilder does. With position (5, 0, 0), a quarter turn about z and centre (0, 1, 0), the
  // result is (4, 0, 0).
  return transform().position() + transform().rotation() * centerOfMass_;
}

void Rigidbody::Sleep() {
  Prepare();
  if (!inWorld_ || appliedKinematic_) return;
  impl_->body.setLinearVelocity(btVector3(0, 0, 0));
  impl_->body.setAngularVelocity(btVector3(0, 0, 0));
  impl_->body.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  // Passing true makes Bullet wake kinematic bodies too, which a plain activate() leaves alone.
  if (inWorld_) impl_->body.activate(true);
}

bool Rigidbody::IsSleeping() const {
  return inWorld_ && impl_->body.getActivationState() == ISLAND_SLEEPING;
}
