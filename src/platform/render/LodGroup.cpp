#include "platform/render/LodGroup.h"

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

void LodGroup::Add(MeshRenderer& renderer, uint8_t levels) {
  renderer.lodGroup = this;
  renderer.lodLevels = levels;
}

void LodGroup::AddRemaining(uint8_t levels) {
  for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true))
    if (!r->lodGroup) Add(*r, levels);
}

int LodGroup::LevelFor(float pixels) const {
  int level = 0;
  const int n = static_cast<int>(switchHeights.size());
  while (level < n && level + 1 < kMaxLevels && pixels < switchHeights[level]) ++level;
  return level;
}

void LodGroup::Start() {
  // What the builders hung on the figure after it was made (weapons, gear) joins here.
  AddRemaining(remainingLevels);
}
