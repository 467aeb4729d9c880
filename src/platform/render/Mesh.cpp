#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "platform/render/MeshBuffers.h"

namespace {

constexpr int kRoundSegments = 12;    // around y: low-poly, still reads as round
constexpr int kCoarseSegments = 8;    // the first stand-in
constexpr int kCoarsestSegments = 6;  // the last round stand-in before the box
constexpr int kFewestSegments = 4;    // a capsule's last, smooth-shaded where a box shows faces

// Builds triangles so that every one winds the same way against its face
// normal; the renderer relies on that for back-face culling.
class MeshBuilder {
 public:
  explicit MeshBuilder(Mesh& m) : mesh_(m) {}

  uint32_t Add(Vector3 p, Vector3 n, Vector2 uv) {
    mesh_.vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
  }
  // Orients the triangle so that cross(b - a, c - a) points along the vertices' normals.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = mesh_.vertices;
    Vector3 n = v[a].normal + v[b].normal + v[c].normal;
    Vector3 cr = Vector3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
    if (cr.sqrMagnitude() < 1e-14f) return;  // degenerate (a pole): nothing to draw
    if (Vector3::Dot(cr, n) < 0) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A flat quad with its own four vertices.
  void FlatQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    uint32_t i0 = Add(a, n, {0, 0}), i1 = Add(b, n, {1, 0}), i2 = Add(c, n, {1, 1}),
             i3 = Add(d, n, {0, 1});
    Quad(i0, i1, i2, i3);
  }

 private:
  Mesh& mesh_;
};

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m) {
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> BuildBox() {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  const float h = 0.5f;
  // Each face: its normal and two in-plane axes.
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : normals) {
    Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    Vector3 v = Vector3::Cross(n, u);
    Vector3 c = n * h;
    b.FlatQuad(c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
  }
  return Finish(m);
}

std::shared_ptr<Mesh> BuildPlane() {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  const Vector3 n{0, 1, 0};
  b.FlatQuad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, n);
  return Finish(m);
}

// A surface of revolution about y from a profile of (radius, y, normal radius, normal y).
struct ProfilePoint {
  float radius, y, nr, ny;
};

void Revolve(MeshBuilder& b, Mesh& m, const std::vector<ProfilePoint>& profile, float vScale,
             int segments) {
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  const int rings = static_cast<int>(profile.size());
  for (int r = 0; r < rings; ++r) {
    const ProfilePoint& p = profile[r];
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * Mathf::kPi * s / segments;
      const float ca = std::cos(a), sa = std::sin(a);
      Vector3 n = Vector3{p.nr * sa, p.ny, p.nr * ca}.normalized();
      b.Add({p.radius * sa, p.y, p.radius * ca}, n,
            {static_cast<float>(s) / segments, (p.y + 0.5f * vScale) / vScale});
    }
  }
  const uint32_t stride = segments + 1;
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t i0 = base + r * stride + s, i1 = i0 + 1, i2 = i0 + stride + 1, i3 = i0 + stride;
      b.Quad(i0, i1, i2, i3);
    }
}

void Cap(MeshBuilder& b, float radius, float y, float ny, int segments) {
  const Vector3 n{0, ny, 0};
  uint32_t centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
  uint32_t first = 0;
  for (int s = 0; s <= segments; ++s) {
    const float a = 2.0f * Mathf::kPi * s / segments;
    uint32_t i = b.Add({radius * std::sin(a), y, radius * std::cos(a)}, n,
                       {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    if (s > 0) b.Triangle(centre, first, i);
    first = i;
  }
}

std::shared_ptr<Mesh> BuildSphere(int segments, int stacks) {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  std::vector<ProfilePoint> prof;
  for (int i = 0; i <= stacks; ++i) {
    const float phi = Mathf::kPi * i / stacks;  // 0 at the bottom pole
    const float r = std::sin(phi), y = -std::cos(phi);
    prof.push_back({0.5f * r, 0.5f * y, r, y});
  }
  Revolve(b, *m, prof, 1.0f, segments);
  return Finish(m);
}

// Twenty faces round the unit sphere: the roundest shape for its few triangles, the last
// round stand-in before the box.
std::shared_ptr<Mesh> BuildIcosahedron() {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  const float t = 0.5f * (1.0f + std::sqrt(5.0f));
  const Vector3 corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                               {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                               {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (const Vector3& c : corners) {
    const Vector3 n = c.normalized();
    b.Add(n * 0.5f, n, {0.5f + std::atan2(n.x, n.z) / (2 * Mathf::kPi), 0.5f + 0.5f * n.y});
  }
  const uint32_t faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                 {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                 {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                 {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (const auto& f : faces) b.Triangle(f[0], f[1], f[2]);
  return Finish(m);
}

// Eight faces round the unit sphere, smooth-shaded: for a part a few pixels across (a far
// figure's fist or head) it reads round where the box it costs less than shows its faces.
std::shared_ptr<Mesh> BuildOctahedron() {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  const Vector3 corners[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& c : corners) b.Add(c * 0.5f, c, {0.5f + 0.25f * c.x, 0.5f + 0.5f * c.y});
  for (uint32_t x : {0u, 1u})
    for (uint32_t y : {2u, 3u})
      for (uint32_t z : {4u, 5u}) b.Triangle(x, y, z);
  return Finish(m);
}

std::shared_ptr<Mesh> BuildCapsule(int segments, int quarter) {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  std::vector<ProfilePoint> prof;
  for (int i = 0; i <= quarter; ++i) {  // lower hemisphere, centred at y = -0.5
    const float phi = 0.5f * Mathf::kPi * i / quarter;
    const float r = std::sin(phi), y = -std::cos(phi);
    prof.push_back({0.5f * r, -0.5f + 0.5f * y, r, y});
  }
  for (int i = 0; i <= quarter; ++i) {  // upper hemisphere, centred at y = +0.5
    const float phi = 0.5f * Mathf::kPi + 0.5f * Mathf::kPi * i / quarter;
    const float r = std::sin(phi), y = -std::cos(phi);
    prof.push_back({0.5f * r, 0.5f + 0.5f * y, r, y});
  }
  Revolve(b, *m, prof, 2.0f, segments);
  return Finish(m);
}

std::shared_ptr<Mesh> BuildCylinder(int segments) {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  Revolve(b, *m, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, 1.0f, segments);
  Cap(b, 0.5f, 0.5f, 1, segments);
  Cap(b, 0.5f, -0.5f, -1, segments);
  return Finish(m);
}

std::shared_ptr<Mesh> BuildCone(int segments) {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  // Side normal of a cone of base radius 0.5 and height 1: (1, 0.5) normalised.
  const float nr = 1.0f, ny = 0.5f;
  // The tip ring has a tiny radius so each side strip keeps a proper normal.
  Revolve(b, *m, {{0.5f, -0.5f, nr, ny}, {0.0005f, 0.5f, nr, ny}}, 1.0f, segments);
  Cap(b, 0.5f, -0.5f, -1, segments);
  return Finish(m);
}

}  // namespace

std::shared_ptr<Mesh> Mesh::BuildRoundedBox(float radius, int bend) {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  radius = Mathf::Clamp(radius, 0.0f, 0.5f);
  bend = radius > 0 ? std::max(bend, 1) : 0;
  const float inner = 0.5f - radius;
  // Grid coordinates along one face axis: `bend` steps across each rounded band. A face's grid
  // reaches the 45-degree line of its edges, so an edge's quarter round has 2 * bend facets.
  std::vector<float> coords;
  if (bend == 0) {
    coords = {-0.5f, 0.5f};
  } else {
    for (int i = 0; i <= bend; ++i)
      coords.push_back(-inner - radius * std::cos(0.5f * Mathf::kPi * i / bend));
    for (int i = bend; i >= 0; --i)
      coords.push_back(inner + radius * std::cos(0.5f * Mathf::kPi * i / bend));
  }
  const int n = static_cast<int>(coords.size());
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& fn : normals) {
    Vector3 u = std::fabs(fn.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    Vector3 v = Vector3::Cross(fn, u);
    const uint32_t base = static_cast<uint32_t>(m->vertices.size());
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        Vector3 p = fn * 0.5f + u * coords[i] + v * coords[j];
        Vector3 core = {Mathf::Clamp(p.x, -inner, inner), Mathf::Clamp(p.y, -inner, inner),
                        Mathf::Clamp(p.z, -inner, inner)};
        Vector3 d = p - core;
        Vector3 nn = d.sqrMagnitude() > 1e-12f ? d.normalized() : fn;
        b.Add(core + nn * radius, nn, {coords[i] + 0.5f, coords[j] + 0.5f});
      }
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        uint32_t i0 = base + j * n + i;
        b.Quad(i0, i0 + 1, i0 + n + 1, i0 + n);
      }
  }
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::BuildChamferedBox(float radius) {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  const float inner = 0.5f - Mathf::Clamp(radius, 0.0f, 0.5f);
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // The corners of the inner box, bit i set for + along axis i; each face has a vertex over
  // each of the four corners on its side, with the face's own normal, so the bevels between
  // faces shade from one face's light to the other's like the rounding they stand for.
  auto cornerAt = [&](int c) {
    return Vector3{c & 1 ? inner : -inner, c & 2 ? inner : -inner, c & 4 ? inner : -inner};
  };
  auto onSide = [](int face, int c) {
    const int axis = face / 2;
    const bool positive = face % 2 == 0;
    return ((c >> axis) & 1) == (positive ? 1 : 0);
  };
  int at[8][6];
  for (int c = 0; c < 8; ++c)
    for (int f = 0; f < 6; ++f)
      at[c][f] = onSide(f, c) ? static_cast<int>(b.Add(cornerAt(c) + normals[f] * (0.5f - inner),
                                                       normals[f], {0.5f, 0.5f}))
                              : -1;
  auto v = [&](int c, int f) { return static_cast<uint32_t>(at[c][f]); };
  for (int f = 0; f < 6; ++f) {
    // The face's four corners in a cycle: the two axes across it, as a Gray code.
    const int axis = f / 2, a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    const int base = f % 2 == 0 ? 1 << axis : 0;
    const int cycle[4] = {base, base | 1 << a1, base | 1 << a1 | 1 << a2, base | 1 << a2};
    b.Quad(v(cycle[0], f), v(cycle[1], f), v(cycle[2], f), v(cycle[3], f));
  }
  // A bevel along each edge of the inner box, between the two faces that meet there.
  for (int c1 = 0; c1 < 8; ++c1)
    for (int axis = 0; axis < 3; ++axis) {
      if ((c1 >> axis) & 1) continue;
      const int c2 = c1 | 1 << axis;
      int faces[2], n = 0;
      for (int f = 0; f < 6; ++f)
        if (f / 2 != axis && onSide(f, c1)) faces[n++] = f;
      b.Quad(v(c1, faces[0]), v(c2, faces[0]), v(c2, faces[1]), v(c1, faces[1]));
    }
  // A triangle over each corner, between its three faces.
  for (int c = 0; c < 8; ++c) {
    uint32_t corner[3];
    int n = 0;
    for (int f = 0; f < 6; ++f)
      if (at[c][f] >= 0) corner[n++] = v(c, f);
    b.Triangle(corner[0], corner[1], corner[2]);
  }
  return Finish(m);
}

namespace {

using Distance = std::function<float(Vector3)>;

// The distance from the true surface of each unit shape (negative inside).
float SphereDistance(Vector3 p) {
  return p.magnitude() - 0.5f;
}
float CapsuleDistance(Vector3 p) {
  const Vector3 axis{0, Mathf::Clamp(p.y, -0.5f, 0.5f), 0};
  return (p - axis).magnitude() - 0.5f;
}
// A surface of revolution by its profile in (distance from the axis, y): the distance to
// the nearest of its outline's segments. Only the size of the distance is used.
float ProfileDistance(Vector3 p, std::initializer_list<Vector2> outline) {
  const Vector2 q{std::sqrt(p.x * p.x + p.z * p.z), p.y};
  float best = 1e9f;
  const Vector2* prev = nullptr;
  for (const Vector2& c : outline) {
    if (prev) {
      const Vector2 d = c - *prev;
      const float t =
          Mathf::Clamp01(Vector2::Dot(q - *prev, d) / std::max(d.sqrMagnitude(), 1e-12f));
      best = std::min(best, (q - (*prev + d * t)).magnitude());
    }
    prev = &c;
  }
  return best;
}
float CylinderDistance(Vector3 p) {
  return ProfileDistance(p, {{0, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {0, -0.5f}});
}
float ConeDistance(Vector3 p) {
  return ProfileDistance(p, {{0, 0.5f}, {0.5f, -0.5f}, {0, -0.5f}});
}
Distance RoundedBoxDistance(float radius) {
  return [radius](Vector3 p) {
    const float inner = 0.5f - radius;
    const Vector3 q{std::fabs(p.x) - inner, std::fabs(p.y) - inner, std::fabs(p.z) - inner};
    const Vector3 out = Vector3::Max(q, Vector3::zero());
    return out.magnitude() + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - radius;
  };
}

// The largest distance from the true surface over the vertices, edge midpoints and centres of
// the triangles: where a faceted stand-in strays furthest (a chord's middle, a box's corner).
// Each axis keeps the largest part of a distance along it (from the surface's normal there),
// so that a stretched part is judged by how far it strays along each of its stretches.
Mesh::StandInError SurfaceError(const Mesh& m, const Distance& distance) {
  Mesh::StandInError e{0, Vector3::zero()};
  auto at = [&](Vector3 p) {
    const float d = std::fabs(distance(p));
    if (d <= 0) return;
    constexpr float h = 1e-3f;
    Vector3 g{distance(p + Vector3{h, 0, 0}) - distance(p - Vector3{h, 0, 0}),
              distance(p + Vector3{0, h, 0}) - distance(p - Vector3{0, h, 0}),
              distance(p + Vector3{0, 0, h}) - distance(p - Vector3{0, 0, h})};
    // Where the gradient is lost (a cone's tip) any direction may be the one.
    g = g.sqrMagnitude() > 1e-12f ? g.normalized() : Vector3{1, 1, 1};
    e.distance = std::max(e.distance, d);
    e.axes = Vector3::Max(e.axes, Vector3{std::fabs(g.x), std::fabs(g.y), std::fabs(g.z)} * d);
  };
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vector3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                  c = m.vertices[m.indices[i + 2]].position;
    at(a);
    at((a + b) * 0.5f);
    at((b + c) * 0.5f);
    at((c + a) * 0.5f);
    at((a + b + c) / 3.0f);
  }
  return e;
}

// A box over a mesh's bounds: the last stand-in, for an object a few pixels across (a minimap
// figure) or the shadow of a small part, where no outline shows more than its extent.
std::shared_ptr<Mesh> FittedBox(const Mesh& like) {
  // Most unit shapes fill the unit cube: they share the plain box, and so its draw call.
  if ((like.boundsMin - Vector3{-0.5f, -0.5f, -0.5f}).sqrMagnitude() < 1e-8f &&
      (like.boundsMax - Vector3{0.5f, 0.5f, 0.5f}).sqrMagnitude() < 1e-8f)
    return Mesh::Box();
  auto box = BuildBox();
  const Vector3 size = like.boundsMax - like.boundsMin;
  const Vector3 mid = (like.boundsMax + like.boundsMin) * 0.5f;
  for (Mesh::Vertex& v : box->vertices) v.position = Vector3::Scale(v.position, size) + mid;
  box->RecalculateBounds();
  return box;
}

// Links finest to coarsest through lowDetail and gives the finest the error of each stand-in
// against the true shape.
std::shared_ptr<Mesh> Chain(const std::vector<std::shared_ptr<Mesh>>& meshes,
                            const Distance& distance) {
  for (size_t i = 0; i + 1 < meshes.size(); ++i) meshes[i]->lowDetail = meshes[i + 1];
  Mesh& head = *meshes.front();
  head.standInErrors.clear();
  for (size_t i = 1; i < meshes.size(); ++i)
    head.standInErrors.push_back(SurfaceError(*meshes[i], distance));
  return meshes.front();
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Box() {
  static const std::shared_ptr<Mesh> m = BuildBox();
  return m;
}
std::shared_ptr<Mesh> Mesh::Sphere() {
  static const std::shared_ptr<Mesh> m = [] {
    auto fine = BuildSphere(kRoundSegments, 8);
    return Chain({fine, BuildSphere(kCoarseSegments, 6), BuildIcosahedron(), BuildOctahedron()},
                 SphereDistance);
  }();
  return m;
}
std::shared_ptr<Mesh> Mesh::Cylinder() {
  static const std::shared_ptr<Mesh> m = [] {
    auto fine = BuildCylinder(kRoundSegments);
    return Chain(
        {fine, BuildCylinder(kCoarseSegments), BuildCylinder(kCoarsestSegments), FittedBox(*fine)},
        CylinderDistance);
  }();
  return m;
}
std::shared_ptr<Mesh> Mesh::Capsule() {
  static const std::shared_ptr<Mesh> m = [] {
    auto fine = BuildCapsule(kRoundSegments, 3);
    return Chain({fine, BuildCapsule(kCoarseSegments, 2), BuildCapsule(kCoarsestSegments, 1),
                  BuildCapsule(kFewestSegments, 1), FittedBox(*fine)},
                 CapsuleDistance);
  }();
  return m;
}
std::shared_ptr<Mesh> Mesh::Cone() {
  static const std::shared_ptr<Mesh> m = [] {
    auto fine = BuildCone(kRoundSegments);
    return Chain({fine, BuildCone(kCoarseSegments), BuildCone(kCoarsestSegments), FittedBox(*fine)},
                 ConeDistance);
  }();
  return m;
}
std::shared_ptr<Mesh> Mesh::Plane() {
  static const std::shared_ptr<Mesh> m = BuildPlane();
  return m;
}
namespace {

// The coarse stand-in of a rounded box, shared by nearby roundings so that the middle distance
// takes a few draw calls, not one per rounding (each rounding's chain still measures it against
// its own true shape). All of them end in the shared plain box.
constexpr float kRoundingSteps[] = {0.05f, 0.1f, 0.2f, 0.3f, 0.5f};
constexpr int kRoundingStepCount = sizeof(kRoundingSteps) / sizeof(kRoundingSteps[0]);

int RoundingStep(float radius) {
  int i = 0;
  while (i + 1 < kRoundingStepCount && radius > 0.5f * (kRoundingSteps[i] + kRoundingSteps[i + 1]))
    ++i;
  return i;
}

// The bevelled box after it, shared the same way: a quarter of the coarse one's triangles for
// a part a few dozen pixels across (a far figure's jacket), where its rounding is a pixel.
std::shared_ptr<Mesh> ChamferedRoundedBox(float radius) {
  static std::shared_ptr<Mesh> shared[kRoundingStepCount];
  const int i = RoundingStep(radius);
  if (!shared[i]) {
    shared[i] = Mesh::BuildChamferedBox(kRoundingSteps[i]);
    shared[i]->lowDetail = Mesh::Box();
  }
  return shared[i];
}

std::shared_ptr<Mesh> CoarseRoundedBox(float radius) {
  static std::shared_ptr<Mesh> shared[kRoundingStepCount];
  const int i = RoundingStep(radius);
  if (!shared[i]) {
    shared[i] = Mesh::BuildRoundedBox(kRoundingSteps[i], 1);
    // The least rounding's bevels would stray further from its shapes than the plain box.
    shared[i]->lowDetail = i > 0 ? ChamferedRoundedBox(radius) : Mesh::Box();
  }
  return shared[i];
}

}  // namespace

std::shared_ptr<Mesh> Mesh::RoundedBox(float radius) {
  // Keyed by the radius in thousandths, so near-equal requests share one mesh.
  static std::map<int, std::shared_ptr<Mesh>> cache;
  const int key = static_cast<int>(std::lround(radius * 1000.0f));
  auto& slot = cache[key];
  if (!slot) {
    const float r = key / 1000.0f;
    // A box with next to no rounding is its own coarse stand-in.
    if (r < 0.025f)
      slot = Chain({BuildRoundedBox(r, 3), Box()}, RoundedBoxDistance(r));
    else if (RoundingStep(r) == 0)
      slot = Chain({BuildRoundedBox(r, 3), CoarseRoundedBox(r), Box()}, RoundedBoxDistance(r));
    else
      slot = Chain({BuildRoundedBox(r, 3), CoarseRoundedBox(r), ChamferedRoundedBox(r), Box()},
                   RoundedBoxDistance(r));
  }
  return slot;
}

Mesh* Mesh::DetailFor(Vector3 scale, float tolerance) {
  const float largest = std::max(scale.x, std::max(scale.y, scale.z));
  Mesh* chosen = this;
  Mesh* m = this;
  for (const StandInError& e : standInErrors) {
    m = m->lowDetail.get();
    if (!m) break;
    // Either bound holds: the whole distance at the largest scale, or the parts along each
    // axis at that axis's scale (tighter for a stretched part, looser for an even one).
    const float world = std::min(e.distance * largest, Vector3::Scale(e.axes, scale).magnitude());
    // Errors need not grow down a chain (a coarse stand-in shared by several roundings may
    // fit one of them better than its finer one): the coarsest close enough wins.
    if (world <= tolerance) chosen = m;
  }
  return chosen;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vector3::zero();
    return;
  }
  boundsMin = boundsMax = vertices[0].position;
  for (const Vertex& v : vertices) {
    boundsMin = Vector3::Min(boundsMin, v.position);
    boundsMax = Vector3::Max(boundsMax, v.position);
  }
}

Mesh::~Mesh() {
  MeshBuffers::Release(*this);
}
