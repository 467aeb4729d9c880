#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

// Triangle mesh built in code. Factories return shared unit shapes (cached), so
// many renderers share one GPU buffer and instanced drawing can batch them.
//   Box: 1 x 1 x 1 centred.  Sphere: diameter 1.  Cylinder: diameter 1, height 1 along y.
//   Capsule: diameter 1, height 2 along y.  Cone: base diameter 1, height 1 along y, base at y =
//   -0.5. Plane: 1 x 1 in x-z facing +y.  RoundedBox: 1 x 1 x 1 with rounded edges of the given
//   radius.
class Mesh {
 public:
  struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  Vector3 boundsMin, boundsMax;

  static std::shared_ptr<Mesh> Box();
  static std::shared_ptr<Mesh> Sphere();
  static std::shared_ptr<Mesh> Cylinder();
  static std::shared_ptr<Mesh> Capsule();
  static std::shared_ptr<Mesh> Cone();
  static std::shared_ptr<Mesh> Plane();
  static std::shared_ptr<Mesh> RoundedBox(float radius = 0.1f);

  // A coarser stand-in the renderer draws when the object covers only a few
  // pixels (and for shadows). The round factory shapes come with one.
  std::shared_ptr<Mesh> lowDetail;

  void RecalculateBounds();
  // Call after editing vertices or indices of a mesh that may already be on the GPU.
  void MarkModified() { ++revision; }
  // GPU side, owned by the renderer; 0 until first drawn.
  uint32_t vao = 0, vbo = 0, ibo = 0;
  uint64_t revision = 0, uploadedRevision = 0;
  int gpuSlot = -1;  // place in the list of uploaded meshes
  ~Mesh();
};
