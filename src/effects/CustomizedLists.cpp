#include "effects/CustomizedLists.h"

void CustomizedLists::Toggle() {
  for (auto& o : objectsToEnable)
    if (o) o->SetActive(true);
  // Hiding comes second, so an object in both lists ends up hidden.
  for (auto& o : objectsToDisable)
    if (o) o->SetActive(false);
}
