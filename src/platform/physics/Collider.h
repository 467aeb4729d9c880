#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/PhysicsSetting.h"
#include "platform/physics/RaycastHit.h"

class Rigidbody;
class PhysicsWorld;

// Base of the box, sphere and capsule colliders. A collider belongs to the nearest
// enabled Rigidbody on its object or its parents and moves with it; without one it is
// static and follows its transform. The world scale of the transform applies to its size.
//
// Designer fields (centre, size, isTrigger) are read again at the next physics step or
// query after they change, so changing them at run time just works.
// Switching isTrigger drops the collider's current pairs without an exit, like disabling
// it; the new kind of pair begins at the next step. A change of its object's layer applies
// at the next step too.
class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Capsule };

  ~Collider() override;

  template <class T>
  using Setting = PhysicsSetting<T, Collider>;
  Setting<Vector3> center{this, Vector3{}};  // in the transform's local space (scaled by it)
  Setting<bool> isTrigger{this, false};      // a volume that reports overlaps, not collides

  Shape shape() const { return shape_; }
  // The body this collider moves with; null when it is static.
  Rigidbody* attachedRigidbody() const { return body_; }
  // World-space box around the collider as its transform stands now.
  Bounds bounds() const;
  // The point of the collider closest to `p` on its surface or inside it (for a
  // sphere, box or capsule computed exactly); `p` itself when inside.
  Vector3 ClosestPoint(Vector3 p) const;
  // Where a ray first enters this collider, within maxDistance, as its transform stands
  // now. A ray starting inside does not hit it. Ignores layers, triggers and enabled.
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;

  // World pose of the shape: the transform with the centre applied and the shape's
  // own axis turned (capsules along x or z).
  Vector3 WorldCenter() const;
  Quaternion WorldShapeRotation() const;

  // Makes the Bullet shape while the level is built, not in the frame the collider first
  // switches on (a ragdoll's colliders wait for the death of their owner).
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(Shape shape);
  // The shape's world dimensions for a world scale: box half extents; sphere (radius, 0,
  // 0); capsule (radius, half length of the straight part, 0). Never negative.
  virtual Vector3 WorldDimensions(Vector3 absScale) const = 0;
  // Rotation of the shape's main axis from y into the collider's direction.
  virtual Quaternion AxisRotation() const { return Quaternion::identity(); }

 private:
  friend class PhysicsWorld;
  template <class, class>
  friend class PhysicsSetting;
  // A designer field changed: the world reads this collider again at its next sync.
  void SettingChanged();
  // Bullet's shape and object and the query-tree leaf: ColliderInternal.h.
  struct Impl;

  const Shape shape_;
  PhysicsWorld* world_ = nullptr;
  Rigidbody* body_ = nullptr;
  std::unique_ptr<Impl> impl_;
  uint32_t id_ = 0;
  uint32_t generation_ = 0;  // changes whenever the collider's pairs are dropped
  int childIndex_ = -1;      // index in the body's compound shape; -1 when standalone
  bool registered_ = false;
  bool dirty_ = false;   // standalone object needs (re)adding to the world
  bool noted_ = false;   // on the world's list of colliders whose fields changed
  uint64_t serial_ = 0;  // registration order: the world visits colliders in it
  // Counts changes of the designer fields: the shape and its query box are placed again when
  // it moved (a new centre or capsule axis, which the size alone would not show).
  uint32_t revision_ = 0, appliedRevision_ = 0, leafRevision_ = 0;
  uint64_t pollStamp_ = 0;  // the sync that last listed it
  bool appliedTrigger_ = false;
  int appliedLayer_ = 0;
  const Transform* appliedParent_ = nullptr;
  uint64_t appliedVersion_ = 0;
  uint64_t appliedBodyVersion_ = 0;
  Vector3 appliedDims_{-1, -1, -1};
  // The collider's box in its layer's query tree (the leaf itself is in impl_).
  int leafLayer_ = -1;
  uint64_t leafVersion_ = 0;
  Vector3 leafDims_{-1, -1, -1};
};
