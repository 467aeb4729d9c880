#include "platform/render/LodGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"

void LodGroup::Add(MeshRenderer& renderer, uint8_t levels) {
  renderer.lodGroup = this;
  renderer.lodLevels = levels;
}

namespace {

// Walks the tree without gathering it into a list: a figure that wakes in the middle of a
// fight (a reserve enemy marching in) must not cost a heap allocation.
void AddUnder(LodGroup& group, Transform& t, uint8_t levels) {
  if (MeshRenderer* r = t.gameObject().GetComponent<MeshRenderer>(); r && !r->lodGroup)
    group.Add(*r, levels);
  for (Transform* child : t.children()) AddUnder(group, *child, levels);
}

}  // namespace

void LodGroup::AddRemaining(uint8_t levels) {
  AddUnder(*this, transform(), levels);
}

int LodGroup::LevelFor(float pixels) const {
  int level = 0;
  const int n = static_cast<int>(switchHeights.size());
  while (level < n && level + 1 < kMaxLevels && pixels < switchHeights[level]) ++level;
  return level;
}

float LodGroup::ToleranceScale(int level) const {
  return level >= 0 && level < static_cast<int>(toleranceScales.size()) ? toleranceScales[level]
                                                                        : 1.0f;
}

float LodGroup::SizeAcross(Vector3 up, Vector3 viewDir) const {
  const float scale = up.magnitude();
  // The up axis's length square to the line of sight: all of it seen from the side, none of it
  // from straight above.
  const float across = Vector3::Cross(up, viewDir).magnitude();
  return std::max(height * across, breadth * scale);
}

void LodGroup::Start() {
  // What the builders hung on the figure after it was made (weapons, gear) joins here.
  AddRemaining(remainingLevels);
}
