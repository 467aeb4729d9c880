#pragma once
#include "platform/core/Component.h"

class Camera;

// Keeps a camera's side view on phones taller than the reference shape: below
// `referenceAspect` (width over height) the vertical field of view widens so the view is as wide
// as `fieldOfView` gives at the reference, and a taller screen sees more above and below
// instead of losing the board's sides and the soldiers waiting beside it.
class CameraWidthFit : public Component {
 public:
  float fieldOfView = 55;
  float referenceAspect = 9.0f / 16.0f;

  void Awake() override;
  void Update() override;
  // The vertical field of view, degrees, for a screen of this aspect.
  static float FieldOfViewFor(float fieldOfView, float referenceAspect, float aspect);

 private:
  void Fit();
};
