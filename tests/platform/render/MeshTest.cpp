#include <gtest/gtest.h>

#include <functional>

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
