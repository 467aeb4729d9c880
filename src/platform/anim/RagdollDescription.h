#pragma once
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

// What a ragdoll needs to know about a rig: one body per listed part, its shape,
// and the joint that ties it to its parent body. Everything is in the part's own
// local space before scale (the world scale of the part applies on top, as it
// does for colliders), and each joint's pivot is the child part's origin: rig
// parts are built so that their origin sits at the joint.
enum class RagdollShape { Box, Capsule, Sphere };
enum class RagdollJoint { None, Hinge, ConeTwist };

struct RagdollBone {
  std::string part;          // the rig part's object name
  Ref<Transform> transform;  // that part
  RagdollShape shape = RagdollShape::Capsule;
  Vector3 center;          // of the shape, in the part's local space
  Vector3 halfExtents;     // box
  float radius = 0;        // capsule and sphere
  float height = 0;        // capsule, end to end including the caps, along local y
  float massFraction = 0;  // share of the whole body's mass; all bones add up to 1
  int parent = -1;         // index of the parent bone; -1 for the root (the pelvis)
  RagdollJoint joint = RagdollJoint::None;
  // Hinge: rotation about `axis` (the part's local x for knees and elbows) between
  // the two limits. Cone-twist: `axis` is the twist axis (along the limb), the
  // swing spans limit bending away from it, `twistSpan` the roll about it.
  Vector3 axis = Vector3::right();
  float lowLimit = 0, highLimit = 0;                    // degrees, hinge
  float swingSpan1 = 0, swingSpan2 = 0, twistSpan = 0;  // degrees, cone-twist
};

struct RagdollDescription {
  std::vector<RagdollBone> bones;  // parents before children
};
