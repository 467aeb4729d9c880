#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "platform/render/Mesh.h"

namespace {

struct Shape {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> make;
  Vector3 min, max;
};

class MeshShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(MeshShapes, HasTheDocumentedBounds) {
  const Shape& s = GetParam();
  auto m = s.make();
  ASSERT_FALSE(m->indices.empty());
  EXPECT_EQ(m->indices.size() % 3, 0u);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(m->boundsMin[a], s.min[a], 1e-3f) << s.name << " axis " << a;
    EXPECT_NEAR(m->boundsMax[a], s.max[a], 1e-3f) << s.name << " axis " << a;
  }
}

TEST_P(MeshShapes, EveryTriangleFacesOutwardAlongItsNormals) {
  // The renderer culls back faces: one triangle wound the wrong way is a hole.
  auto m = GetParam().make();
  const Vector3 centre = (m->boundsMin + m->boundsMax) * 0.5f;
  const bool flat = m->boundsMax.y - m->boundsMin.y < 1e-4f;
  for (size_t i = 0; i < m->indices.size(); i += 3) {
    const auto& a = m->vertices[m->indices[i]];
    const auto& b = m->vertices[m->indices[i + 1]];
    const auto& c = m->vertices[m->indices[i + 2]];
    const Vector3 cross = Vector3::Cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(cross.magnitude(), 0.0f) << "degenerate triangle " << i / 3;
    const Vector3 n = a.normal + b.normal + c.normal;
    EXPECT_GT(Vector3::Dot(cross, n), 0.0f) << GetParam().name << " triangle " << i / 3;
    // Convex shapes round the origin: the face also points away from the middle.
    const Vector3 mid = (a.position + b.position + c.position) / 3.0f;
    if (!flat) {
      EXPECT_GT(Vector3::Dot(cross, mid - centre), 0.0f) << GetParam().name << " " << i / 3;
    }
    EXPECT_NEAR(a.normal.magnitude(), 1.0f, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Factories, MeshShapes,
    ::testing::Values(Shape{"Box", Mesh::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Shape{"Sphere", Mesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Shape{"Cylinder", Mesh::Cylinder, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Shape{"Capsule", Mesh::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      Shape{"Cone", Mesh::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Shape{"Plane", Mesh::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
                      Shape{"RoundedBox",
                            [] { return Mesh::RoundedBox(0.2f); },
                            {-0.5f, -0.5f, -0.5f},
                            {0.5f, 0.5f, 0.5f}},
                      Shape{"ChamferedBox",
                            [] { return Mesh::BuildChamferedBox(0.2f); },
                            {-0.5f, -0.5f, -0.5f},
                            {0.5f, 0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mesh, FactoriesShareOneMeshPerShape) {
  EXPECT_EQ(Mesh::Box(), Mesh::Box());
  EXPECT_EQ(Mesh::RoundedBox(0.1f), Mesh::RoundedBox(0.1f));
  EXPECT_NE(Mesh::RoundedBox(0.1f), Mesh::RoundedBox(0.25f));
}

TEST(Mesh, RoundedBoxIsFlatInTheMiddleOfEachFace) {
  auto m = Mesh::RoundedBox(0.2f);
  int flatTop = 0;
  for (const auto& v : m->vertices) {
    if (std::fabs(v.position.x) <= 0.3f && std::fabs(v.position.z) <= 0.3f && v.position.y > 0) {
      EXPECT_NEAR(v.position.y, 0.5f, 1e-5f);
      EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f);
      ++flatTop;
    }
    // Every vertex lies on the surface of the rounded cube.
    const Vector3 core{Mathf::Clamp(v.position.x, -0.3f, 0.3f),
                       Mathf::Clamp(v.position.y, -0.3f, 0.3f),
                       Mathf::Clamp(v.position.z, -0.3f, 0.3f)};
    EXPECT_NEAR((v.position - core).magnitude(), 0.2f, 1e-4f);
  }
  EXPECT_GT(flatTop, 0);
}

int Triangles(const Mesh& m) {
  return static_cast<int>(m.indices.size() / 3);
}

TEST(Mesh, RoundedBoxTessellationsLieOnTheRoundedSurface) {
  struct Case {
    float radius;
    int bend, triangles;
  };
  // Each face is a grid of (2 bend + 1) squared quads; no rounding leaves one quad a face.
  for (const Case& c : {Case{0.2f, 3, 588}, Case{0.2f, 2, 300}, Case{0.2f, 1, 108},
                        Case{0.05f, 1, 108}, Case{0.0f, 3, 12}}) {
    auto m = Mesh::BuildRoundedBox(c.radius, c.bend);
    EXPECT_EQ(Triangles(*m), c.triangles) << c.radius << " bend " << c.bend;
    const float inner = 0.5f - c.radius;
    for (const auto& v : m->vertices) {
      const Vector3 core{Mathf::Clamp(v.position.x, -inner, inner),
                         Mathf::Clamp(v.position.y, -inner, inner),
                         Mathf::Clamp(v.position.z, -inner, inner)};
      ASSERT_NEAR((v.position - core).magnitude(), c.radius, 1e-4f) << c.radius << " " << c.bend;
    }
  }
}

// Six faces, a bevel on each of the twelve edges, a triangle on each of the eight corners,
// closed: every edge of a triangle is the edge of exactly one other.
TEST(Mesh, AChamferedBoxIsClosedAndItsCornersLieOnTheRounding) {
  for (float radius : {0.05f, 0.2f, 0.35f}) {
    auto m = Mesh::BuildChamferedBox(radius);
    EXPECT_EQ(Triangles(*m), 44) << radius;
    const float inner = 0.5f - radius;
    // The faces, bevels and corners share their vertices, so a closed box shares its edges.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t i = 0; i < m->indices.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        const uint32_t a = m->indices[i + k], b = m->indices[i + (k + 1) % 3];
        ++edges[{std::min(a, b), std::max(a, b)}];
      }
    for (const auto& [edge, count] : edges) EXPECT_EQ(count, 2) << radius;
    for (const auto& v : m->vertices) {
      const Vector3 core{Mathf::Clamp(v.position.x, -inner, inner),
                         Mathf::Clamp(v.position.y, -inner, inner),
                         Mathf::Clamp(v.position.z, -inner, inner)};
      ASSERT_NEAR((v.position - core).magnitude(), radius, 1e-4f) << radius;
    }
  }
}

struct Chained {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> make;
  float lastError;  // how far the coarsest stand-in strays: a box's corners, mostly
  int lastTriangles = 12;
};

class MeshChains : public ::testing::TestWithParam<Chained> {};

TEST_P(MeshChains, StandInsGetCoarserDownToTheShapesBounds) {
  auto m = GetParam().make();
  ASSERT_FALSE(m->standInErrors.empty());
  int steps = 0;
  const Mesh* last = m.get();
  float lastError = 0;
  for (const Mesh::StandInError& e : m->standInErrors) {
    const Mesh* next = last->lowDetail.get();
    ASSERT_NE(next, nullptr) << "a stand-in error with no stand-in";
    EXPECT_LT(Triangles(*next), Triangles(*last)) << GetParam().name << " step " << steps;
    EXPECT_GT(e.distance, lastError) << GetParam().name << " step " << steps;
    // The parts along the axes make up at least the whole distance, none more than it.
    EXPECT_GE(e.axes.magnitude(), e.distance - 1e-4f) << GetParam().name << " step " << steps;
    for (int a = 0; a < 3; ++a) {
      EXPECT_LE(e.axes[a], e.distance + 1e-6f);
      EXPECT_GE(e.axes[a], 0.0f);
    }
    lastError = e.distance;
    last = next;
    ++steps;
  }
  EXPECT_EQ(last->lowDetail, nullptr);
  EXPECT_EQ(Triangles(*last), GetParam().lastTriangles);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(last->boundsMin[a], m->boundsMin[a], 1e-4f);
    EXPECT_NEAR(last->boundsMax[a], m->boundsMax[a], 1e-4f);
  }
  EXPECT_NEAR(lastError, GetParam().lastError, 2e-3f) << GetParam().name;
}

const float kCorner = std::sqrt(3.0f) - 1.0f;  // a unit box corner past a rounding of 1

INSTANTIATE_TEST_SUITE_P(
    Factories, MeshChains,
    ::testing::Values(
        // An octahedron's faces are 1 / sqrt 3 of the way out to its corners.
        Chained{"Sphere", Mesh::Sphere, 0.5f * (1.0f - 1.0f / std::sqrt(3.0f)), 8},
        Chained{"Capsule", Mesh::Capsule, 0.5f * kCorner},
        Chained{"Cylinder", Mesh::Cylinder, 0.5f * (std::sqrt(2.0f) - 1.0f)},
        Chained{"Cone", Mesh::Cone, 0.632f},  // a top corner to the tip's slope
        Chained{"RoundedBox03", [] { return Mesh::RoundedBox(0.03f); }, 0.03f * kCorner},
        Chained{"RoundedBox08", [] { return Mesh::RoundedBox(0.08f); }, 0.08f * kCorner},
        Chained{"RoundedBox18", [] { return Mesh::RoundedBox(0.18f); }, 0.18f * kCorner},
        Chained{"RoundedBox30", [] { return Mesh::RoundedBox(0.3f); }, 0.3f * kCorner}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mesh, NearbyRoundingsShareTheirCoarseStandInButNotItsError) {
  auto a = Mesh::RoundedBox(0.04f), b = Mesh::RoundedBox(0.06f);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->lowDetail, b->lowDetail);
  // Each is judged against its own rounding: the box strays further from the rounder one.
  EXPECT_LT(a->standInErrors.back().distance, b->standInErrors.back().distance);
  // The chains of shapes that fill the unit cube end in the one plain box, so far figures
  // batch together; a sphere's ends in the octahedron, rounder for fewer triangles.
  EXPECT_EQ(a->lowDetail->lowDetail, Mesh::Box());
  EXPECT_EQ(Mesh::RoundedBox(0.2f)->lowDetail->lowDetail->lowDetail, Mesh::Box());
  EXPECT_EQ(Mesh::Cylinder()->lowDetail->lowDetail->lowDetail, Mesh::Box());
  EXPECT_EQ(Triangles(*Mesh::Sphere()->lowDetail->lowDetail->lowDetail), 8);
  EXPECT_EQ(Mesh::Box()->lowDetail, nullptr);
}

TEST(Mesh, DetailForPicksTheCoarsestStandInWithinTheTolerance) {
  Mesh& sphere = *Mesh::Sphere();
  const auto& errors = sphere.standInErrors;
  ASSERT_EQ(errors.size(), 3u);
  const Vector3 one{1, 1, 1};
  struct Case {
    float tolerance;
    int depth;  // how far down the chain
  };
  for (const Case& c :
       {Case{0, 0}, Case{errors[0].distance * 0.99f, 0}, Case{errors[0].distance, 1},
        Case{errors[1].distance * 1.01f, 2}, Case{errors[2].distance * 0.99f, 2},
        Case{errors[2].distance, 3}, Case{100, 3}}) {
    const Mesh* expected = &sphere;
    for (int i = 0; i < c.depth; ++i) expected = expected->lowDetail.get();
    EXPECT_EQ(sphere.DetailFor(one, c.tolerance), expected) << c.tolerance;
  }
  // Twice the size, twice the error in world units.
  EXPECT_EQ(sphere.DetailFor(one * 2, errors[2].distance), sphere.lowDetail->lowDetail.get());
}

TEST(Mesh, AStretchedPartIsJudgedByHowFarItStraysAlongEachStretch) {
  // A rod's facets stray only across it: a long thin one takes the coarse mesh a fat one of
  // the same length would not.
  Mesh& cylinder = *Mesh::Cylinder();
  const float tolerance = 0.05f;
  EXPECT_EQ(cylinder.DetailFor({0.1f, 10, 0.1f}, tolerance), Mesh::Box().get());
  EXPECT_EQ(cylinder.DetailFor({10, 10, 10}, tolerance), &cylinder);
  // An evenly scaled one is held to its whole error, not to the sum over the axes.
  Mesh& sphere = *Mesh::Sphere();
  const float last = sphere.standInErrors.back().distance;
  const Mesh* coarsest = sphere.lowDetail->lowDetail->lowDetail.get();
  EXPECT_EQ(sphere.DetailFor({1, 1, 1}, last), coarsest);
}

TEST(Mesh, RecalculateBoundsFollowsEditedVertices) {
  Mesh m;
  m.vertices = {{{1, 2, 3}, {0, 1, 0}, {}}, {{-4, 5, 0}, {0, 1, 0}, {}}};
  m.RecalculateBounds();
  EXPECT_EQ(m.boundsMin, (Vector3{-4, 2, 0}));
  EXPECT_EQ(m.boundsMax, (Vector3{1, 5, 3}));
  const uint64_t before = m.revision;
  m.MarkModified();
  EXPECT_NE(m.revision, before);
}

}  // namespace
