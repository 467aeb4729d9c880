#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class Collider;
class MeshRenderer;
class PointSensor;
class Rigidbody;
struct Collision;

// A prop on the battlefield that shatters. The intact model and its colliders go, the
// fragments (real rigid bodies, waiting inactive under `enableParent`) appear and fly away
// from the burst centre with the designer's force, and five seconds later they freeze where
// they lie.
//
// Any player damage breaks it through ExplodeWithHit(hitter): bullets call it with themselves
// when their ray meets a prop, and the prop calls it by itself when a damage volume (a swing,
// a flying soldier's blast, an explosion) or a thrown soldier's body reaches it. Enemy fire
// comes in through Explode(true), which leaves the prop standing.
class PropController : public Component {
 public:
  Ref<MeshRenderer> _renderer;
  std::vector<Ref<Collider>> colliders;
  std::vector<Ref<Rigidbody>> rayfireParts;
  int partsCount = 0;
  Vector3 dir;
  float force = 0;
  Ref<GameObject> enableParent;
  Ref<GameObject> disableParent;
  // The battlefield has no navigation mesh: whatever object stands in for the obstacle is
  // switched off with the prop.
  Ref<GameObject> navMeshObstacle;
  // The volume that holds the patrol points under the prop out of reach; they come free when
  // the prop breaks.
  Ref<PointSensor> pointSensor;
  Vector3 offset;
  bool unhittable = false;

  // Layers whose volumes and bodies break the prop when they reach it (player damage).
  uint32_t breakingLayers = 0;

  static constexpr float kFreezeDelay = 5.0f;
  // A hit breaks from below the hitter, so pieces fly away from it and upwards.
  static constexpr float kHitDepth = 2.0f;

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(Collision& collision) override;

  void Explode(bool enemyShoot);
  void ExplodeWithHit(Transform* hitter);
  Routine StopThem();

  bool broken() const { return broken_; }

 private:
  void Burst(Vector3 center);
  bool Breaks(const GameObject& other) const;

  bool broken_ = false;
};
