#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/math/Vector3.h"

// A pool of ready-made effect copies used in turn (dust, flashes, blood, explosions). The
// battle shows these many times a second, so nothing is created or destroyed while it plays:
// the copies are placed by the designer or made once, one per frame, after a delay.
class Enabler : public Component {
 public:
  std::vector<Ref<GameObject>> objects;
  int index = 0;
  int totalObject = 0;
  Vector3 offset;
  bool selfCreation = false;
  float creationDelay = 0;
  Template theObject;

  void Awake() override;

  // Shows the next copy at appearPlace + offset; a positive damage re-arms its carrier.
  void EnableObject(Vector3 appearPlace, float damage);

  // All copies are there: a self-creating pool serves nothing while it is still filling.
  bool ready() const;

 private:
  Routine CreateObjects();
};
