/*
 * Collects the object's children once, at start, in the order children() gives.
 */
#include "powerups/MinePlaceFinder.h"

void MinePlaceFinder::Start() {
  for (Transform* child : transform().children()) minePlaces.push_back(Ref<Transform>(*child));
}
