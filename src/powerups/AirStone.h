#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"

class GameManager;
class ProjectileNeeds;

// The air strike's stone: thrown from high up, it flies a quadratic curve onto the marked
// point and, touching anything, sets off its impact and goes back under its parent, ready for
// the next strike. Its damage rides in its projectile data; the impact is what deals it.
class AirStone : public Component {
 public:
  int armyType = 6;
  Ref<GameObject> stonePaticle;
  Ref<GameObject> theParent;
  Ref<ProjectileNeeds> projectileNeeds;
  Ref<GameManager> gameManager;
  Ref<GameObject> target;
  float speed = 1;
  Vector3 curveOffset{0, 2, 0};
  Vector3 startPos;
  float t = 0;

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

  // The point of the stone's path at progress s in [0, 1].
  static Vector3 PathPoint(Vector3 from, Vector3 to, Vector3 curveOffset, float s);
};
