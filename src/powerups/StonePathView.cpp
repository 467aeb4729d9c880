/*
 * Previews the throw with AirStone's own path function, so the dots and the flight share one
 * curve; LateUpdate runs after Update has moved the marker.
 */
#include "powerups/StonePathView.h"

#include "platform/core/Transform.h"
#include "powerups/AirStone.h"

void StonePathView::LateUpdate() {
  if (!stone || !marker) return;
  const Vector3 to = marker->transform().position();
  transform().SetPosition(to + dropOffset);
  // The stone waits at its parent's origin until it is thrown.
  const Transform* parent = stone->transform().parent();
  const Vector3 from = parent ? parent->position() : stone->transform().position();
  for (size_t i = 0; i < dots.size(); ++i) {
    if (!dots[i]) continue;
    // Four dots sit at 0.2, 0.4, 0.6 and 0.8, leaving both ends free.
    const float s = static_cast<float>(i + 1) / static_cast<float>(dots.size() + 1);
    dots[i]->transform().SetPosition(AirStone::PathPoint(from, to, stone->curveOffset, s));
  }
}
