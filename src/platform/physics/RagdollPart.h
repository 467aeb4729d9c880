#pragma once
#include "platform/math/Vector3.h"

class Transform;

enum class RagdollJointType {
  None,       // loose (or the root part)
  ConeTwist,  // ball joint with a swing cone and a twist range: shoulders, hips, neck, spine
  Hinge,      // one bending axis: knees, elbows
};

// One body part of a rig, as the rig builder describes it. The part's transform is its bone:
// its origin sits at the joint with the parent part, and it gets the body and the collider.
struct RagdollPart {
  Transform* transform = nullptr;
  // A box when any half extent is set, else a capsule of `radius` and full `height`.
  Vector3 halfExtents;
  float radius = 0.0f;
  float height = 0.0f;
  int capsuleAxis = 1;  // 0 x, 1 y, 2 z in the bone's space
  Vector3 center;       // the collider's centre in the bone's space (also the centre of mass)
  float mass = 1.0f;
  int parentIndex = -1;  // the part this one hangs from; -1 for the root (pelvis)
  RagdollJointType joint = RagdollJointType::None;
  // In the bone's space: the hinge's bending axis, or the cone twist's twist axis (along
  // the limb). Limits count from the pose the rig has when the ragdoll is built.
  Vector3 jointAxis = Vector3::right();
  float swingLimit1 = 30.0f;  // degrees, half-angles of the swing cone
  float swingLimit2 = 30.0f;
  float twistLimit = 15.0f;  // degrees, half-angle of the twist range
  // Degrees the child may turn about jointAxis, by the right-hand rule: with the rig facing
  // +z and jointAxis +x, a knee bends through positive angles (the foot goes back).
  float hingeMin = 0.0f;
  float hingeMax = 120.0f;
};
