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

// The widest of a renderer's mesh across, in world units.
float WorldSpan(const MeshRenderer& r) {
  const Matrix4x4& m = r.transform().localToWorldMatrix();
  const Vector3 size = r.mesh->boundsMax - r.mesh->boundsMin;
  float widest = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const Vector3 column{m.At(0, axis), m.At(1, axis), m.At(2, axis)};
    widest = std::max(widest, column.magnitude() * size[axis]);
  }
  return widest;
}

// The levels a part joins at, by its widest span in world units.
struct RemainingLevels {
  uint8_t levels, minorLevels, smallLevels;
  float minorSpan, smallSpan;
};

// Walks the tree without gathering it into a list: a figure that wakes in the middle of a
// fight (a reserve enemy marching in) must not cost a heap allocation.
void AddUnder(LodGroup& group, Transform& t, const RemainingLevels& to) {
  if (MeshRenderer* r = t.gameObject().GetComponent<MeshRenderer>(); r && !r->lodGroup) {
    uint8_t levels = to.levels;
    if (r->mesh) {
      const float span = WorldSpan(*r);
      levels = span < to.smallSpan ? to.smallLevels : span < to.minorSpan ? to.minorLevels : levels;
    }
    group.Add(*r, levels);
  }
  for (Transform* child : t.children()) AddUnder(group, *child, to);
}

}  // namespace

void LodGroup::AddRemaining(uint8_t levels) {
  // The lowest of the levels: a small part keeps to the finest the others are drawn at.
  const uint8_t smallLevels = levels & static_cast<uint8_t>(-levels);
  // All but the highest: a minor part leaves the coarsest level, unless that is its only one.
  uint8_t highest = 0x80;
  while (highest && !(levels & highest)) highest >>= 1;
  const uint8_t minorLevels = levels == highest ? levels : static_cast<uint8_t>(levels & ~highest);
  const float unit = height * transform().lossyScale().y;
  AddUnder(*this, transform(),
           {levels, minorLevels, smallLevels, minorPartShare * unit, smallPartShare * unit});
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
