/*
 * Forwards static queries to the active scene's physics world and edits a layer matrix that
 * outlives any scene. The two halves meet only through the version counter: a world compares it
 * with the last one it applied and, on a difference, marks its registered colliders or their
 * bodies for rebuilding.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
// Looks the world up without adding one, so a query in a scene without physics finds nothing and
// creates nothing.
PhysicsWorld* ActiveWorld() {
  Scene* scene = Scene::Active();
  return scene ? scene->GetSystem<PhysicsWorld>() : nullptr;
}
bool ValidLayer(int layer) {
  return layer >= 0 && layer < Physics::kLayerCount;
}
}  // namespace

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
  // Unsigned, since layer 31 needs the top bit. Ignoring layers 3 and 5 clears 0x20 in mask 3 and
  // 0x08 in mask 5.
  const uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
  if (ignore) {
    masks_[layerA] &= ~bitB;
    masks_[layerB] &= ~bitA;
  } else {
    masks_[layerA] |= bitB;
    masks_[layerB] |= bitA;
  }
  // Without this the world's sync would return early or keep the old masks. It rises even when no
  // bit changed, so a redundant call still costs a full rebuild.
  ++matrixVersion_;
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
  // One side is enough, because every write keeps the matrix symmetric.
  return (masks_[layerA] & (1u << layerB)) == 0;
}

uint32_t Physics::CollisionMask(int layer) {
  // A layer out of range collides with nothing, though GetIgnoreLayerCollision reports it as not
  // ignored.
  return ValidLayer(layer) ? masks_[layer] : 0;
}

void Physics::ResetLayerCollisions() {
  for (uint32_t& m : masks_) m = kAllLayers;
  ++matrixVersion_;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                      RaycastHit& hit, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = ActiveWorld();
  // With no world, hit keeps whatever the caller had in it.
  return w && w->Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                      QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, maxDistance, layerMask, hit, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            uint32_t layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  if (PhysicsWorld* w = ActiveWorld())
    w->RaycastAll(origin, direction, maxDistance, layerMask, triggers, hits);
  return hits;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  if (PhysicsWorld* w = ActiveWorld()) w->OverlapSphere(center, radius, layerMask, triggers, out);
  return out;
}

void Physics::SyncTransforms() {
  // During a step the world ignores this call.
  if (PhysicsWorld* w = ActiveWorld()) w->SyncTransforms();
}
