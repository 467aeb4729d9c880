#pragma once
#include "platform/core/Component.h"
#include "platform/math/Color.h"

class Light;

// On a level environment: while it is shown, the fog takes the horizon's colour and the sun
// the environment's light, so the sky, the haze and the ground read as one place.
class AmbienceController : public Component {
 public:
  Color fogColor;
  float fogStart = 45;
  float fogEnd = 190;
  Color ambient;
  Color sunColor;
  Ref<Light> sun;

  void OnEnable() override;
};
