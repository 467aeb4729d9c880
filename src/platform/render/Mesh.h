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
//   radius; BuildRoundedBox makes one with `bend` facets across each half of a rounded edge.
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
  // An uncached rounded box of the given tessellation (RoundedBox uses bend 3 and 1).
  static std::shared_ptr<Mesh> BuildRoundedBox(float radius, int bend);
  // An uncached box whose edges are cut by one bevel each, where a rounding of the given
  // radius would begin, and its corners by a triangle: a rounded box of 44 triangles.
  static std::shared_ptr<Mesh> BuildChamferedBox(float radius);

  // A coarser stand-in the renderer may draw instead, itself perhaps with a coarser one:
  // the round factory shapes come with a chain of them ending in a plain box.
  std::shared_ptr<Mesh> lowDetail;
  // How far each mesh down the chain (lowDetail, its lowDetail, ...) strays from this mesh's
  // true shape, in mesh units. The errors belong to the shape, not to the stand-ins, which are
  // shared between shapes (the plain box ends most chains).
  struct StandInError {
    float distance;  // the largest distance from the true surface
    Vector3 axes;    // the largest part of that distance along each axis
  };
  std::vector<StandInError> standInErrors;
  // The coarsest mesh of the chain whose error stays within `tolerance` world units when the
  // mesh is scaled by `scale` along its axes; this mesh when no stand-in is close enough.
  Mesh* DetailFor(Vector3 scale, float tolerance);

  void RecalculateBounds();
  // Call after editing vertices or indices of a mesh that may already be on the GPU.
  void MarkModified() { ++revision; }
  // GPU side, owned by the renderer; 0 until first drawn.
  uint32_t vao = 0, vbo = 0, ibo = 0;
  uint64_t revision = 0, uploadedRevision = 0;
  int gpuSlot = -1;  // place in the list of uploaded meshes
  ~Mesh();
};
