#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/math/Vector3.h"

class Transform;

// The enemy's bullets, a fixed ring of copies fired in turn: a bullet still in flight when its
// turn comes again is simply taken again. Nothing is created while the battle plays.
class BulletManagerEnemy : public Component {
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

  void ShootWithTheDamage(Transform* peopleTarget, Transform* output, float theDamage);
  void SetOffset(float theOffset) { offset = theOffset; }
  Routine CreateObjects();
};
