/*
 * Checks ShapeOverlap::Test on pairs of spheres, boxes and capsules in two ways. A table holds
 * hand-made pairs a little to either side of touching, tried in both orders. A second test draws
 * random pairs and compares the answer with the sign of the distance that Bullet's own narrow
 * phase finds for the same shapes. The small builders at the top pack sizes into a Volume, and
 * BulletShape unpacks the same layout, so the two must change together.
 */
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/physics/ShapeOverlap.h"

namespace {

using Shape = Collider::Shape;
using Volume = ShapeOverlap::Volume;

// The meaning of dims depends on the shape: a radius in x for a sphere, half extents for a box,
// radius and half of the straight part for a capsule. Unused entries are zero.
Volume Sphere(Vector3 p, float r) {
  return {Shape::Sphere, {r, 0, 0}, p, Quaternion::identity()};
}
Volume Box(Vector3 p, Vector3 half, Quaternion q = Quaternion::identity()) {
  return {Shape::Box, half, p, q};
}
// halfStraight: half the length of the straight part.
Volume Capsule(Vector3 p, float r, float halfStraight, Quaternion q = Quaternion::identity()) {
  return {Shape::Capsule, {r, halfStraight, 0}, p, q};
}

}  // namespace

TEST(ShapeOverlapTest, BoundaryCases) {
  // An unturned capsule stands along y; a quarter turn about z lays it along x.
  const Quaternion alongX = Quaternion::AngleAxis(90, Vector3::forward());
  const Quaternion turned45 = Quaternion::AngleAxis(45, Vector3::up());
  // A box of half size 1 turned by 45 degrees about y reaches sqrt(2) along x, and the fixed box's
  // face is at 1, so the pair touches at a centre distance of 1 + sqrt(2).
  const float diagonal = std::sqrt(2.0f);
  // The distances lie just around the limit. A sphere at 1.3 on the three axes is 0.3 * sqrt(3) =
  // 0.52 from the corner and misses with radius 0.5; at 1.28 it is 0.485 away and hits. For the
  // capsule at the box edge, 0.25 * sqrt(2) = 0.354 misses with radius 0.3 and 0.2 * sqrt(2) =
  // 0.283 hits.
  const struct {
    const char* name;
    Volume a, b;
    bool overlap;
  } cases[] = {
      {"spheres just apart", Sphere({}, 1), Sphere({1.51f, 0, 0}, 0.5f), false},
      {"spheres just overlapping", Sphere({}, 1), Sphere({1.49f, 0, 0}, 0.5f), true},
      // Inside the box's bounding box but off the rounded corner.
      {"sphere beside a box corner", Box({}, {1, 1, 1}), Sphere({1.3f, 1.3f, 1.3f}, 0.5f), false},
      {"sphere on a box corner", Box({}, {1, 1, 1}), Sphere({1.28f, 1.28f, 1.28f}, 0.5f), true},
      {"sphere inside a box", Box({}, {3, 3, 3}), Sphere({1, 1, 1}, 0.2f), true},
      {"crossed capsules apart", Capsule({}, 0.5f, 1), Capsule({0, 0, 1.05f}, 0.5f, 1, alongX),
       false},
      {"crossed capsules touching", Capsule({}, 0.5f, 1), Capsule({0, 0, 0.95f}, 0.5f, 1, alongX),
       true},
      {"sphere touching a capsule's cap", Capsule({}, 0.5f, 1), Sphere({0, 1.9f, 0}, 0.5f), true},
      {"sphere above a capsule's cap", Capsule({}, 0.5f, 1), Sphere({0, 2.1f, 0}, 0.5f), false},
      {"capsule lying just above a box", Box({}, {1, 1, 1}),
       Capsule({0, 1.31f, 0}, 0.3f, 2, alongX), false},
      {"capsule lying on a box", Box({}, {1, 1, 1}), Capsule({0, 1.29f, 0}, 0.3f, 2, alongX), true},
      // A tilted capsule whose middle, not its ends, comes closest to the box's edge.
      {"tilted capsule grazing a box edge", Box({}, {1, 1, 1}),
       Capsule({1.25f, 1.25f, 0}, 0.3f, 2, Quaternion::AngleAxis(90, Vector3::right())), false},
      {"tilted capsule across a box edge", Box({}, {1, 1, 1}),
       Capsule({1.2f, 1.2f, 0}, 0.3f, 2, Quaternion::AngleAxis(90, Vector3::right())), true},
      {"turned boxes apart", Box({}, {1, 1, 1}),
       Box({1 + diagonal + 0.05f, 0, 0}, {1, 1, 1}, turned45), false},
      {"turned boxes overlapping", Box({}, {1, 1, 1}),
       Box({1 + diagonal - 0.1f, 0, 0}, {1, 1, 1}, turned45), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShapeOverlap::Test(c.a, c.b), c.overlap) << c.name;
    // Overlap is symmetric, so an answer that depends on the order of the shapes is wrong.
    EXPECT_EQ(ShapeOverlap::Test(c.b, c.a), c.overlap) << c.name << " (swapped)";
  }
}

namespace {

std::unique_ptr<btConvexShape> BulletShape(const Volume& v) {
  switch (v.shape) {
    case Shape::Sphere:
      return std::make_unique<btSphereShape>(v.dims.x);
    case Shape::Box: {
      // Bullet rounds a box's edges by its margin; compare with the sharp box.
      auto box = std::make_unique<btBoxShape>(btVector3(v.dims.x, v.dims.y, v.dims.z));
      box->setMargin(0);
      return box;
    }
    case Shape::Capsule:
      // Bullet takes the full length of the straight part, without the caps, and lays it along y
      // as Volume does.
      return std::make_unique<btCapsuleShape>(v.dims.x, 2 * v.dims.y);
  }
  return nullptr;
}

// Bullet's GJK/EPA distance: negative when the shapes overlap.
float GjkDistance(const Volume& a, const Volume& b) {
  // The detector keeps raw pointers to the shapes, so these owners must live until the query is
  // done.
  auto sa = BulletShape(a), sb = BulletShape(b);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(sa.get(), sb.get(), &simplex, &epa);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA =
      btTransform(btQuaternion(a.rotation.x, a.rotation.y, a.rotation.z, a.rotation.w),
                  btVector3(a.position.x, a.position.y, a.position.z));
  input.m_transformB =
      btTransform(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w),
                  btVector3(b.position.x, b.position.y, b.position.z));
  btPointCollector out;
  gjk.getClosestPoints(input, out, nullptr);
  // Without a result the pair counts as far apart.
  return out.m_hasResult ? out.m_distance : 1e9f;
}

}  // namespace

TEST(ShapeOverlapTest, AgreesWithBulletsDistanceOnRandomPairs) {
  // The fixed seed repeats the same pairs from run to run, so a failure can be reproduced with the
  // same standard library.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-1.5f, 1.5f), size(0.2f, 1.2f), angle(0, 360);
  auto random = [&](Shape s) {
    Volume v{s,
             {size(rng), size(rng), size(rng)},
             {pos(rng), pos(rng), pos(rng)},
             Quaternion::Euler(angle(rng), angle(rng), angle(rng))};
    // The sizes are drawn in full first and trimmed afterwards, so a volume takes nine draws
    // whatever its shape.
    if (s == Shape::Sphere) v.dims = {v.dims.x, 0, 0};
    if (s == Shape::Capsule) v.dims = {v.dims.x * 0.6f, v.dims.y, 0};
    return v;
  };
  const Shape shapes[] = {Shape::Sphere, Shape::Box, Shape::Capsule};
  int compared = 0, overlapping = 0;
  for (Shape sa : shapes)
    for (Shape sb : shapes)
      for (int i = 0; i < 300; ++i) {
        const Volume a = random(sa), b = random(sb);
        const float d = GjkDistance(a, b);
        // Near zero the two methods may round to different sides, so such pairs are left out
        // instead of failing.
        if (std::fabs(d) < 2e-3f) continue;  // too close to call in float
        ++compared;
        overlapping += d < 0;
        ASSERT_EQ(ShapeOverlap::Test(a, b), d < 0) << "shapes " << static_cast<int>(sa) << "/"
                                                   << static_cast<int>(sb) << " distance " << d;
      }
  // Both answers were well represented.
  EXPECT_GT(compared, 2500);
  EXPECT_GT(overlapping, 500);
  // More than 500 pairs must also be apart; otherwise a Test that returned one constant answer
  // might go unnoticed.
  EXPECT_LT(overlapping, compared - 500);
}
