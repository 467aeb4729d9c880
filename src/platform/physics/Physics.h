#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"
#include "platform/physics/RaycastHit.h"

class Collider;

enum class QueryTriggerInteraction { Collide, Ignore };

// Queries against the running scene's physics, and the layer collision matrix.
//
// The matrix belongs to the game, not to a scene: it survives scene loads. Every pair of
// layers collides by default. A change applies to every object at the next step.
class Physics {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // The layers a layer collides with, one bit each.
  static uint32_t CollisionMask(int layer);
  static void ResetLayerCollisions();
  static uint64_t layerMatrixVersion() { return matrixVersion_; }

  // Nearest hit of an enabled collider on a layer of the mask, triggers included unless
  // asked otherwise. A ray starting inside a collider does not see it.
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                      RaycastHit& hit,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                      uint32_t layerMask = kAllLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  static bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  // Every hit along the ray, nearest first, one per collider.
  static std::vector<RaycastHit> RaycastAll(
      Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
      uint32_t layerMask = kAllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  // Every enabled collider on a mask layer that touches the sphere.
  static std::vector<Collider*> OverlapSphere(
      Vector3 center, float radius, uint32_t layerMask = kAllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  // Pushes every transform change into the world now (queries do this by themselves).
  static void SyncTransforms();

 private:
  static inline uint32_t masks_[kLayerCount] = {
      kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers,
      kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers,
      kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers,
      kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers,
      kAllLayers, kAllLayers, kAllLayers, kAllLayers};
  static inline uint64_t matrixVersion_ = 1;
};
