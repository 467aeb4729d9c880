#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

// Where a kinematic body should be at the end of the coming step; Bullet derives the
// body's velocity from it, which is what lets a walking soldier shove a ragdoll.
class PoseMotionState : public btMotionState {
 public:
  explicit PoseMotionState(const btTransform& pose) : pose(pose) {}
  void getWorldTransform(btTransform& out) const override { out = pose; }
  void setWorldTransform(const btTransform& in) override { pose = in; }
  btTransform pose;
};

}  // namespace

Rigidbody::Rigidbody() {
  world_ = &PhysicsWorld::Of(scene());
  motion_ = std::make_unique<PoseMotionState>(
      MakeTransform(transform().position(), transform().rotation()));
  // Bodies hold a handful of colliders: a plain list beats a tree for them.
  compound_ = std::make_unique<btCompoundShape>(false);
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, motion_.get(), world_->emptyShape_.get(),
                                                btVector3(0.1f, 0.1f, 0.1f));
  body_ = std::make_unique<btRigidBody>(info);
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

void Rigidbody::Prepare() {
  if (world_) world_->PrepareBody(*this);
}

void Rigidbody::SetMotionPose(Vector3 origin, Quaternion rotation) {
  static_cast<PoseMotionState&>(*motion_).pose = MakeTransform(origin, rotation);
}

Vector3 Rigidbody::velocity() const {
  if (isKinematic || appliedKinematic_) return {};
  return FromBullet(body_->getLinearVelocity());
}

void Rigidbody::SetVelocity(Vector3 v) {
  Prepare();
  if (appliedKinematic_) return;
  body_->setLinearVelocity(ToBullet(v) * body_->getLinearFactor());
  body_->activate();
}

Vector3 Rigidbody::angularVelocity() const {
  if (isKinematic || appliedKinematic_) return {};
  return FromBullet(body_->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  Prepare();
  if (appliedKinematic_) return;
  body_->setAngularVelocity(ToBullet(w) * body_->getAngularFactor());
  body_->activate();
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  Prepare();
  if (appliedKinematic_) return;
  const btVector3 f = ToBullet(force);
  switch (mode) {
    case ForceMode::Force:
      body_->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      body_->applyCentralForce(f * appliedMass_);
      break;
    case ForceMode::Impulse:
      body_->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      body_->setLinearVelocity(body_->getLinearVelocity() + f * body_->getLinearFactor());
      break;
  }
  body_->activate();
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  Prepare();
  if (appliedKinematic_) return;
  const btVector3 t = ToBullet(torque);
  switch (mode) {
    case ForceMode::Force:
      body_->applyTorque(t);
      break;
    case ForceMode::Acceleration: {
      const btMatrix3x3& inv = body_->getInvInertiaTensorWorld();
      if (std::fabs(inv.determinant()) > 1e-12f) body_->applyTorque(inv.inverse() * t);
      break;
    }
    case ForceMode::Impulse:
      body_->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      body_->setAngularVelocity(body_->getAngularVelocity() + t * body_->getAngularFactor());
      break;
  }
  body_->activate();
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  Prepare();
  if (appliedKinematic_) return;
  btVector3 f = ToBullet(force);
  const btVector3 arm = ToBullet(worldPoint - worldCenterOfMass());
  switch (mode) {
    case ForceMode::Force:
      body_->applyForce(f, arm);
      break;
    case ForceMode::Acceleration:
      body_->applyForce(f * appliedMass_, arm);
      break;
    case ForceMode::Impulse:
      body_->applyImpulse(f, arm);
      break;
    case ForceMode::VelocityChange:
      body_->applyImpulse(f * appliedMass_, arm);
      break;
  }
  body_->activate();
}

void Rigidbody::MovePosition(Vector3 p) {
  hasMovePosition_ = true;
  movePosition_ = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
  hasMoveRotation_ = true;
  moveRotation_ = q.normalized();
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
  customCenterOfMass_ = true;
  centerOfMass_ = local;
  if (registered_) world_->MarkDirty(*this);
}

void Rigidbody::ResetCenterOfMass() {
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
  return transform().position() + transform().rotation() * centerOfMass_;
}

void Rigidbody::Sleep() {
  Prepare();
  if (!inWorld_ || appliedKinematic_) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (inWorld_) body_->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return inWorld_ && body_->getActivationState() == ISLAND_SLEEPING;
}
