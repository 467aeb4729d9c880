/*
 * Connects a collider to its physics world and answers geometric queries about it. Construction,
 * waking and enabling pass it to PhysicsWorld, and a changed setting raises its revision and is
 * noted there. bounds, ClosestPoint and Raycast each derive dimensions, centre and rotation from
 * the current transform, so they do not wait for a physics step.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/ColliderInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
Vector3 Abs(Vector3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
}  // namespace

// The Bullet shape and object are made with the component, when its object is built, not when
// it first wakes: pooled objects wake in the middle of a fight.
Collider::Collider(Shape shape) : shape_(shape), impl_(std::make_unique<Impl>()) {
  // The derived class is not built yet, so a call to WorldDimensions from here would reach the
  // pure virtual one.
  PhysicsWorld::Of(scene()).EnsureShape(*this);
}

Collider::~Collider() {
  if (world_) world_->ForgetCollider(*this);
}

void Collider::Awake() {
  PhysicsWorld::Of(scene()).EnsureShape(*this);
}

void Collider::OnEnable() {
  PhysicsWorld::Of(scene()).RegisterCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->UnregisterCollider(*this);
}

void Collider::SettingChanged() {
  // The revision rises even while the collider is unregistered; only the note to the world is left
  // out.
  ++revision_;
  if (world_ && registered_) world_->NoteCollider(*this);
}

Vector3 Collider::WorldCenter() const {
  return transform().TransformPoint(center);
}

Quaternion Collider::WorldShapeRotation() const {
  // AxisRotation acts first, within the local frame, and the transform's rotation after it.
  return (transform().rotation() * AxisRotation()).normalized();
}

Bounds Collider::bounds() const {
  const Vector3 dims = WorldDimensions(Abs(transform().lossyScale()));
  const Vector3 c = WorldCenter();
  const Quaternion q = WorldShapeRotation();
  switch (shape_) {
    case Shape::Box: {
      // Each world axis gathers the |projection| of every box axis.
      const Vector3 ax = q * Vector3::right(), ay = q * Vector3::up(), az = q * Vector3::forward();
      // A box with half extents of 1, turned 45 degrees about y, reaches 0.707 + 0.707 = 1.41
      // along world x.
      const Vector3 e = Abs(ax) * dims.x + Abs(ay) * dims.y + Abs(az) * dims.z;
      return Bounds(c, e * 2.0f);
    }
    case Shape::Sphere:
      return Bounds(c, Vector3::one() * (2.0f * dims.x));
    case Shape::Capsule: {
      const Vector3 axis = q * Vector3::up();
      // The end of the straight part is projected on each world axis, and the cap adds the full
      // radius to each.
      const Vector3 e = Abs(axis) * dims.y + Vector3::one() * dims.x;
      return Bounds(c, e * 2.0f);
    }
  }
  return Bounds(c, Vector3{});
}

Vector3 Collider::ClosestPoint(Vector3 p) const {
  const Vector3 dims = WorldDimensions(Abs(transform().lossyScale()));
  const Vector3 c = WorldCenter();
  const Quaternion q = WorldShapeRotation();
  // Only position and rotation are undone, since dims already include the scale.
  const Vector3 local = Quaternion::Inverse(q) * (p - c);
  Vector3 nearest;
  switch (shape_) {
    case Shape::Box:
      nearest = {std::clamp(local.x, -dims.x, dims.x), std::clamp(local.y, -dims.y, dims.y),
                 std::clamp(local.z, -dims.z, dims.z)};
      break;
    case Shape::Sphere:
    case Shape::Capsule: {
      const float h = shape_ == Shape::Capsule ? dims.y : 0.0f;
      // The nearest point on the centre line reduces the capsule to a sphere around that point; a
      // real sphere has a line of length 0.
      const Vector3 spine{0, std::clamp(local.y, -h, h), 0};
      const Vector3 d = local - spine;
      const float r = dims.x;
      // The inside test also catches a zero d, which has no direction to normalise.
      nearest = d.sqrMagnitude() <= r * r ? local : spine + d.normalized() * r;
      break;
    }
  }
  return c + q * nearest;
}

namespace {

// First entry t >= 0 of a ray (origin outside) into a sphere at the origin.
bool RaySphere(Vector3 o, Vector3 d, float r, float& t) {
  // Needs a unit d, which removes the leading factor of the quadratic. From 5 units away, aimed at
  // the centre of a sphere of radius 1: b = -5, c = 24, disc = 1 and t = 4.
  const float b = Vector3::Dot(o, d);
  const float c = Vector3::Dot(o, o) - r * r;
  const float disc = b * b - c;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return t >= 0;
}

}  // namespace

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Vector3 dir = ray.direction.normalized();
  // The negated comparison also refuses a NaN distance.
  if (dir == Vector3{} || !(maxDistance > 0)) return false;
  const Vector3 dims = WorldDimensions(Abs(transform().lossyScale()));
  const Vector3 c = WorldCenter();
  const Quaternion q = WorldShapeRotation();
  const Quaternion inv = Quaternion::Inverse(q);
  // In the shape's own frame: centred, main axis along y.
  const Vector3 o = inv * (ray.origin - c);
  const Vector3 d = inv * dir;
  float t = 0;
  Vector3 n;
  switch (shape_) {
    case Shape::Sphere: {
      if (o.sqrMagnitude() <= dims.x * dims.x || !RaySphere(o, d, dims.x, t)) return false;
      n = (o + d * t) / dims.x;
      break;
    }
    case Shape::Box: {
      if (std::fabs(o.x) <= dims.x && std::fabs(o.y) <= dims.y && std::fabs(o.z) <= dims.z)
        return false;
      // The ray is inside the box between its last entry into a pair of faces and its first exit
      // from one. axis remembers the last entry, whose face gives the normal.
      float enter = -INFINITY, exit = INFINITY;
      int axis = 0;
      for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces cannot cross them: it misses if it starts outside them,
        // and otherwise they set no limit.
        if (std::fabs(d[i]) < 1e-12f) {
          if (std::fabs(o[i]) > dims[i]) return false;
          continue;
        }
        float t0 = (-dims[i] - o[i]) / d[i], t1 = (dims[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
          enter = t0;
          axis = i;
        }
        exit = std::min(exit, t1);
      }
      // Either the ray leaves one pair of faces before entering another, or the box lies behind
      // it.
      if (enter > exit || enter < 0) return false;
      t = enter;
      n = Vector3{};
      n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
      break;
    }
    case Shape::Capsule: {
      const float r = dims.x, h = dims.y;
      const Vector3 spine{0, std::clamp(o.y, -h, h), 0};
      if ((o - spine).sqrMagnitude() <= r * r) return false;
      bool found = false;
      // The straight side: the infinite cylinder, kept where it lies between the caps.
      const float a = d.x * d.x + d.z * d.z;
      if (a > 1e-12f) {
        const float b = o.x * d.x + o.z * d.z;
        const float cc = o.x * o.x + o.z * o.z - r * r;
        const float disc = b * b - a * cc;
        if (disc >= 0) {
          // An origin inside the infinite cylinder but beyond a cap gives a negative ts, and the
          // cap spheres below decide.
          const float ts = (-b - std::sqrt(disc)) / a;
          const float y = o.y + d.y * ts;
          if (ts >= 0 && std::fabs(y) <= h) {
            t = ts;
            n = Vector3{o.x + d.x * ts, 0, o.z + d.z * ts} / r;
            found = true;
          }
        }
      }
      for (float capY : {h, -h}) {
        const Vector3 cap{0, capY, 0};
        float tc;
        // The earliest hit wins, so a cap can replace the side or the other cap.
        if (RaySphere(o - cap, d, r, tc) && (!found || tc < t)) {
          t = tc;
          n = (o + d * tc - cap) / r;
          found = true;
        }
      }
      if (!found) return false;
      break;
    }
  }
  if (t > maxDistance) return false;
  // hit is written only from here on, so a miss leaves it untouched.
  hit.distance = t;
  // Rotation keeps lengths, so the t found in the shape's frame also holds along the world ray.
  hit.point = ray.origin + dir * t;
  hit.normal = (q * n).normalized();
  hit.collider = const_cast<Collider*>(this);
  hit.rigidbody = body_;
  hit.transform = &transform();
  return true;
}
