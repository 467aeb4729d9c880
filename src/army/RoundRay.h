#pragma once
#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"

// The look-ahead of a round or a rocket. Volumes (sensors, blasts, the ring) are never struck,
// but a body is, whether solid or not: an enemy car drives with a trigger body and must stop
// rounds like a foot soldier. `bodyLayers` names the layers whose volumes are bodies; of the two
// casts, the nearer hit wins.
inline bool RoundRay(Vector3 from, Vector3 direction, float distance, uint32_t layerMask,
                     uint32_t bodyLayers, RaycastHit& hit) {
  RaycastHit solid, body;
  const bool a = Physics::Raycast(from, direction, distance, layerMask & ~bodyLayers, solid,
                                  QueryTriggerInteraction::Ignore);
  const bool b = (layerMask & bodyLayers) != 0 &&
                 Physics::Raycast(from, direction, distance, layerMask & bodyLayers, body,
                                  QueryTriggerInteraction::Collide);
  if (!a && !b) return false;
  hit = (a && (!b || solid.distance <= body.distance)) ? solid : body;
  return true;
}
