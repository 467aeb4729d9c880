#include "platform/render/Mesh.h"

#include <cmath>
#include <map>

#include "platform/render/MeshBuffers.h"

namespace {

constexpr int kRoundSegments = 12;  // around y: low-poly, still reads as round
constexpr int kCoarseSegments = 8;  // for the low-detail stand-ins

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

std::shared_ptr<Mesh> BuildRoundedBox(float radius) {
  auto m = std::make_shared<Mesh>();
  MeshBuilder b(*m);
  radius = Mathf::Clamp(radius, 0.0f, 0.5f);
  const float inner = 0.5f - radius;
  // Grid coordinates along one face axis: denser across the rounded bands.
  std::vector<float> coords;
  const int bend = radius > 0 ? 3 : 0;
  for (int i = 0; i <= bend; ++i)
    coords.push_back(-inner - radius * std::cos(0.5f * Mathf::kPi * i / std::max(bend, 1)));
  if (bend == 0) coords = {-0.5f};
  for (int i = bend; i >= 0; --i)
    coords.push_back(inner + radius * std::cos(0.5f * Mathf::kPi * i / std::max(bend, 1)));
  if (bend == 0) coords.push_back(0.5f);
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

// A box over a mesh's bounds: the last stand-in, for an object a few pixels across (a minimap
// figure) or the shadow of a small part, where no outline shows more than its extent.
std::shared_ptr<Mesh> FittedBox(const Mesh& like) {
  auto box = BuildBox();
  const Vector3 size = like.boundsMax - like.boundsMin;
  const Vector3 mid = (like.boundsMax + like.boundsMin) * 0.5f;
  for (Mesh::Vertex& v : box->vertices) v.position = Vector3::Scale(v.position, size) + mid;
  box->RecalculateBounds();
  return box;
}

std::shared_ptr<Mesh> WithLowDetail(std::shared_ptr<Mesh> fine, std::shared_ptr<Mesh> coarse) {
  if (!coarse->lowDetail && coarse->indices.size() > 36) coarse->lowDetail = FittedBox(*coarse);
  fine->lowDetail = std::move(coarse);
  return fine;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Box() {
  static const std::shared_ptr<Mesh> m = BuildBox();
  return m;
}
std::shared_ptr<Mesh> Mesh::Sphere() {
  static const std::shared_ptr<Mesh> m =
      WithLowDetail(BuildSphere(kRoundSegments, 8), BuildSphere(kCoarseSegments, 6));
  return m;
}
std::shared_ptr<Mesh> Mesh::Cylinder() {
  static const std::shared_ptr<Mesh> m =
      WithLowDetail(BuildCylinder(kRoundSegments), BuildCylinder(kCoarseSegments));
  return m;
}
std::shared_ptr<Mesh> Mesh::Capsule() {
  static const std::shared_ptr<Mesh> m =
      WithLowDetail(BuildCapsule(kRoundSegments, 3), BuildCapsule(kCoarseSegments, 2));
  return m;
}
std::shared_ptr<Mesh> Mesh::Cone() {
  static const std::shared_ptr<Mesh> m =
      WithLowDetail(BuildCone(kRoundSegments), BuildCone(kCoarseSegments));
  return m;
}
std::shared_ptr<Mesh> Mesh::Plane() {
  static const std::shared_ptr<Mesh> m = BuildPlane();
  return m;
}
std::shared_ptr<Mesh> Mesh::RoundedBox(float radius) {
  // Keyed by the radius in thousandths, so near-equal requests share one mesh.
  static std::map<int, std::shared_ptr<Mesh>> cache;
  const int key = static_cast<int>(std::lround(radius * 1000.0f));
  auto& slot = cache[key];
  // From afar the rounding is not seen: a plain box stands in.
  if (!slot) slot = WithLowDetail(BuildRoundedBox(key / 1000.0f), Box());
  return slot;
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
