/*
 * Registers a light while it is enabled; destruction also removes it, so the registry keeps no
 * dangling pointer.
 */
#include "platform/render/Light.h"

#include "platform/core/Transform.h"
#include "platform/render/RenderRegistry.h"

Vector3 Light::direction() const {
  return transform().forward();
}

Light::~Light() {
  RenderRegistry<Light>::Remove(this);
}
void Light::OnEnable() {
  RenderRegistry<Light>::Add(this);
}
void Light::OnDisable() {
  RenderRegistry<Light>::Remove(this);
}
