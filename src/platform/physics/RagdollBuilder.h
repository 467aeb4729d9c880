#pragma once
#include <vector>

#include "platform/physics/RagdollPart.h"

class GameObject;
class Ragdoll;

// Turns a plain description of a rig into a ragdoll: a body and a collider on every part's
// bone, and a joint to its parent part. The rig's current pose is the rest pose the joint
// limits count from. `owner` (the rig's root, an ancestor of every bone) gets the Ragdoll.
// Parts of one ragdoll never collide with each other. The ragdoll starts animated.
class RagdollBuilder {
 public:
  static Ragdoll& Build(GameObject& owner, const std::vector<RagdollPart>& parts);
};
