#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

// Draws the object's graphic again behind itself in effectColor: a rim of
// effectDistance canvas units around it (an outline, for labels over the
// battle; images get four offset copies) or one copy offset by effectDistance
// (a drop shadow).
class RectTransform;

class Outline : public Component {
 public:
  Outline();
  ~Outline() override;

  Color effectColor = Color(0, 0, 0, 0.5f);
  Vector2 effectDistance{2, -2};
  bool shadowOnly = false;

  // Offsets in pixels for a graphic drawn `pixelsPerUnit` pixels per canvas unit.
  int Offsets(Vector2 out[4], float pixelsPerUnit) const {
    const Vector2 d = effectDistance * pixelsPerUnit;
    if (shadowOnly) {
      out[0] = d;
      return 1;
    }
    out[0] = {d.x, d.y};
    out[1] = {-d.x, d.y};
    out[2] = {d.x, -d.y};
    out[3] = {-d.x, -d.y};
    return 4;
  }

 private:
  Ref<RectTransform> home_;
};
