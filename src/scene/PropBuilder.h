#pragma once
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "scene/VehicleData.h"

class GameObject;
class PropController;
class Scene;
class Transform;

// Breakable props: crates, barrels, fences, rocks and tents that stand on the field of battle.
// Each is an intact model with a static collider and, waiting inactive beside it, the same
// shape cut into loose pieces with their own rigid bodies, which fly apart when it breaks.
class PropBuilder {
 public:
  // The prop stands this much larger than the scenery's props: it has to read as cover.
  static constexpr float kPropScale = 1.4f;
  // Props keep this far from each other and from cars and bases, and this far from the spots
  // foot soldiers stand on, so the battle is fought among them.
  static constexpr float kRoom = 6.0f;
  static constexpr float kSlotRoom = 2.5f;

  static PropController& Build(Scene& scene, Transform& parent, const VehicleData::PropKind& kind,
                               Vector3 position, float yaw);
  // `theme`'s props at places drawn from a fixed seed inside the data's field, clear of
  // `keepClear` and of the formation `slots`.
  static std::vector<PropController*> ScatterField(Scene& scene, Transform& parent,
                                                   const VehicleData& data, int theme,
                                                   const std::vector<Vector3>& keepClear,
                                                   const std::vector<Vector3>& slots);
};
