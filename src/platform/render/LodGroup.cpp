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

// Walks the tree without gathering it into a list: a figure that wakes in the middle of a
// fight (a reserve enemy marching in) must not cost a heap allocation.
void AddUnder(LodGroup& group, Transform& t, uint8_t levels, uint8_t smallLevels, float smallSpan) {
  if (MeshRenderer* r = t.gameObject().GetComponent<MeshRenderer>(); r && !r->lodGroup)
    group.Add(*r, r->mesh && WorldSpan(*r) < smallSpan ? smallLevels : levels);
  for (Transform* child : t.children()) AddUnder(group, *child, levels, smallLevels, smallSpan);
}

}  // namespace

void LodGroup::AddRemaining(uint8_t levels) {
  // The lowest of the levels: a small part keeps to the finest the others are drawn at.
  const uint8_t smallLevels = levels & static_cast<uint8_t>(-levels);
  const float groupScale = transform().lossyScale().y;
  AddUnder(*this, transform(), levels, smallLevels, smallPartShare * height * groupScale);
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
