#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

// The aimed bullet pool of the player's side (arrows of archers, rounds of the standing
// units). Unlike the effect pools it places and aims a bullet before activating it, so the
// bullet's own activation (its firing sound) already happens at the muzzle.
class BulletManagerSoldier : public Component {
 public:
  int bulletIndex = 0;
  int totalBullets = 60;
  float offset = 5;
  float creationDelay = 0;
  bool singleObject = false;
  std::vector<Ref<GameObject>> bullets;
  Vector3 bulletDir;
  Template theObject;

  void Start() override;

  // Fires the next bullet from output toward peopleTarget, carrying theDamage.
  void ShootWithTheDamage(Transform* peopleTarget, Transform* output, float theDamage);
  void SetOffset(float theOffset);

 private:
  Routine CreateBullets();
};
