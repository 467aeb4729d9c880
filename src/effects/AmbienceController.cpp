/*
 * Writes one environment's fog and ambient light into the global render settings and tints its
 * sun. The environment enabled last decides the look.
 */
#include "effects/AmbienceController.h"

#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"

void AmbienceController::OnEnable() {
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Linear;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogStartDistance = fogStart;
  RenderSettings::fogEndDistance = fogEnd;
  RenderSettings::ambientLight = ambient;
  if (sun) sun->color = sunColor;
}
