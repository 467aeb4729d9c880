#pragma once
#include <vector>

class Mesh;

// GPU copies of meshes. Meshes upload on first draw and whenever their revision
// changes; the list of uploaded meshes lets the renderer free them all when its
// context goes away, so a mesh that outlives the context (the cached unit shapes
// live until exit) never calls GL without one.
class MeshBuffers {
 public:
  // Uploads if needed; false without a live context or for an empty mesh.
  static bool Prepare(Mesh& mesh);
  static void Release(Mesh& mesh);
  static void ReleaseAll();
  static void SetContextAlive(bool alive) { contextAlive_ = alive; }
  static bool contextAlive() { return contextAlive_; }
  // Instance attributes start here (0-2 are position, normal, uv).
  static constexpr int kFirstInstanceAttribute = 3;
  static constexpr int kInstanceAttributes = 6;

 private:
  static inline bool contextAlive_ = false;
  static inline std::vector<Mesh*> uploaded_;
};
