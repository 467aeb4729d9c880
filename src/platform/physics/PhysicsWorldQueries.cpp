// Queries: rays and sphere overlaps. Guarantees: a query sees the scene as it stands at the
// call, not as of the last step, meets only enabled colliders on layers of its mask (triggers
// included), and reports exact shapes in order of distance.
// How: every enabled collider sits in a box tree of its own layer (QueryTrees), its box padded
// by kLeafPadding so small moves need no re-insertion; a query first syncs moved objects
// (SyncForQueries), then walks only the trees of the layers in its mask, so big sensors on a
// layer of their own cost a ray nothing, and tests each candidate's exact shape.
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldInternal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"

using namespace physics_internal;

class PhysicsWorld::RayVisitor : public btDbvt::ICollide {
 public:
  RayVisitor(const PhysicsWorld& world, const Ray& ray, float length, uint32_t mask,
             QueryTriggerInteraction triggers, std::vector<RaycastHit>* all)
      : world_(world), ray_(ray), length_(length), mask_(mask), triggers_(triggers), all_(all) {}

  void Process(const btDbvtNode* leaf) override {
    const auto* c = static_cast<const Collider*>(leaf->data);
    if (!world_.Accepts(*c, mask_, triggers_)) return;
    RaycastHit h;
    if (!c->Raycast(ray_, all_ || !found ? length_ : best.distance, h)) return;
    if (all_) {
      all_->push_back(h);
    } else if (!found || h.distance < best.distance) {
      best = h;
      found = true;
    }
  }

  RaycastHit best;
  bool found = false;

 private:
  const PhysicsWorld& world_;
  Ray ray_;
  float length_;
  uint32_t mask_;
  QueryTriggerInteraction triggers_;
  std::vector<RaycastHit>* all_;
};

class PhysicsWorld::SphereVisitor : public btDbvt::ICollide {
 public:
  SphereVisitor(const PhysicsWorld& world, Vector3 center, float radius, uint32_t mask,
                QueryTriggerInteraction triggers, std::vector<Collider*>& out)
      : world_(world),
        center_(center),
        radius_(radius),
        mask_(mask),
        triggers_(triggers),
        out_(out) {}

  void Process(const btDbvtNode* leaf) override {
    auto* c = static_cast<Collider*>(leaf->data);
    if (!world_.Accepts(*c, mask_, triggers_)) return;
    if ((c->ClosestPoint(center_) - center_).sqrMagnitude() <= radius_ * radius_) out_.push_back(c);
  }

 private:
  const PhysicsWorld& world_;
  Vector3 center_;
  float radius_;
  uint32_t mask_;
  QueryTriggerInteraction triggers_;
  std::vector<Collider*>& out_;
};

// ------------------------------------------------------------------ queries

void PhysicsWorld::UpdateLeaf(Collider& c, Vector3 dims) {
  c.leafVersion_ = c.transform().version();
  c.leafDims_ = dims;
  c.leafRevision_ = c.revision_;
  const Bounds b = c.bounds();
  btDbvtVolume box = btDbvtVolume::FromMM(ToBullet(b.min()), ToBullet(b.max()));
  const int layer = c.gameObject().layer() & 31;
  if (c.impl_->leaf && layer == c.leafLayer_) {
    // Moving a little within its padded box costs nothing.
    queries_->trees[layer].update(c.impl_->leaf, box, kLeafPadding);
    return;
  }
  RemoveLeaf(c);
  box.Expand(btVector3(kLeafPadding, kLeafPadding, kLeafPadding));
  c.impl_->leaf = queries_->trees[layer].insert(box, &c);
  c.leafLayer_ = layer;
}

void PhysicsWorld::RemoveLeaf(Collider& c) {
  if (!c.impl_->leaf) return;
  queries_->trees[c.leafLayer_].remove(c.impl_->leaf);
  c.impl_->leaf = nullptr;
  c.leafLayer_ = -1;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, QueryTriggerInteraction triggers) {
  const Vector3 dir = direction.normalized();
  if (dir == Vector3{} || !(maxDistance > 0)) return false;
  SyncForQueries();
  RayVisitor visitor(*this, Ray{origin, dir}, std::min(maxDistance, kFarDistance), layerMask,
                     triggers, nullptr);
  WalkRay(origin, dir, std::min(maxDistance, kFarDistance), layerMask, visitor);
  if (!visitor.found) return false;
  hit = visitor.best;
  return true;
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                             uint32_t layerMask, QueryTriggerInteraction triggers,
                             std::vector<RaycastHit>& out) {
  const Vector3 dir = direction.normalized();
  if (dir == Vector3{} || !(maxDistance > 0)) return 0;
  SyncForQueries();
  const size_t first = out.size();
  RayVisitor visitor(*this, Ray{origin, dir}, std::min(maxDistance, kFarDistance), layerMask,
                     triggers, &out);
  WalkRay(origin, dir, std::min(maxDistance, kFarDistance), layerMask, visitor);
  // Nearest first, and hits at the same distance in the order the walk met them: std::sort
  // would leave those in an order of its library's choosing, which differs between the native
  // and the browser build. An insertion sort keeps them, needs no buffer, and a ray meets few.
  for (size_t i = first + 1; i < out.size(); ++i)
    for (size_t j = i; j > first && out[j].distance < out[j - 1].distance; --j)
      std::swap(out[j], out[j - 1]);
  return static_cast<int>(out.size() - first);
}

void PhysicsWorld::WalkRay(Vector3 origin, Vector3 dir, float length, uint32_t layerMask,
                           RayVisitor& visitor) {
  const btVector3 from = ToBullet(origin), to = ToBullet(origin + dir * length);
  btVector3 inverse;
  unsigned int signs[3];
  for (int i = 0; i < 3; ++i) {
    inverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[i];
    signs[i] = inverse[i] < 0;
  }
  const btVector3 none(0, 0, 0);
  for (int layer = 0; layer < Physics::kLayerCount; ++layer) {
    const btDbvt& tree = queries_->trees[layer];
    if ((layerMask & (1u << layer)) == 0 || !tree.m_root) continue;
    tree.rayTestInternal(tree.m_root, from, to, inverse, signs, length, none, none, queries_->stack,
                         visitor);
  }
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                QueryTriggerInteraction triggers, std::vector<Collider*>& out) {
  if (!(radius >= 0)) return 0;
  SyncForQueries();
  const size_t first = out.size();
  SphereVisitor visitor(*this, center, radius, layerMask, triggers, out);
  const btDbvtVolume box = btDbvtVolume::FromCR(ToBullet(center), radius);
  for (int layer = 0; layer < Physics::kLayerCount; ++layer) {
    const btDbvt& tree = queries_->trees[layer];
    if ((layerMask & (1u << layer)) == 0 || !tree.m_root) continue;
    tree.collideTV(tree.m_root, box, visitor);
  }
  return static_cast<int>(out.size() - first);
}
