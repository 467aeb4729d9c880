/*
 * Checks that a camera's conversions between screen pixels and world points agree with each other
 * and with its view-projection matrix. The parameterised tests build a camera from a pose, send a
 * pixel out as a ray and bring a point on that ray back to the screen. The remaining tests pin
 * down exact numbers for viewports, depth signs, the choice of main camera and orthographic views.
 * Screen size is global state, so tests that change it set it back to 720 by 1280 when they
 * finish.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace {

// Compares axis by axis, so a failure names the component that is off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// One camera setup: angles and field of view are in degrees, and rect is given in fractions of the
// screen, not pixels.
struct Pose {
  Vector3 position;
  Vector3 euler;
  float fov;
  Rect rect;
};

class CameraTest : public ::testing::TestWithParam<Pose> {
 protected:
  void SetUp() override { Screen::SetSize(720, 1280); }
  void TearDown() override { Screen::SetSize(720, 1280); }
  Camera& Make(const Pose& p) {
    GameObject& g = scene.CreateObject("cam");
    g.transform().SetPosition(p.position);
    g.transform().SetEulerAngles(p.euler);
    Camera& c = g.AddComponent<Camera>();
    c.fieldOfView = p.fov;
    c.rect = p.rect;
    return c;
  }
  Scene scene;
};

TEST_P(CameraTest, RayThroughTheViewportCentreIsTheForwardAxis) {
  Camera& cam = Make(GetParam());
  const Rect pr = cam.pixelRect();
  const Ray ray = cam.ScreenPointToRay(pr.center());
  ExpectNear(ray.direction, cam.transform().forward());
  ExpectNear(ray.origin, cam.transform().position());
}

TEST_P(CameraTest, WorldPointsProjectWhereTheirRayCameFrom) {
  Camera& cam = Make(GetParam());
  const Rect pr = cam.pixelRect();
  const Vector2 samples[] = {{0.1f, 0.2f}, {0.9f, 0.9f}, {0.5f, 0.05f}, {0.02f, 0.7f}};
  for (Vector2 s : samples) {
    // Samples are fractions of the viewport, so its corner has to be added for cameras that don't
    // start at pixel (0, 0).
    const Vector2 px{pr.x + s.x * pr.width, pr.y + s.y * pr.height};
    const Ray ray = cam.ScreenPointToRay(px);
    const Vector3 world = ray.GetPoint(23.5f);
    const Vector3 back = cam.WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, px.x, 1e-2f);
    EXPECT_NEAR(back.y, px.y, 1e-2f);
    // z is the distance along the view axis, not along the ray.
    const float along = Vector3::Dot(world - cam.transform().position(), cam.transform().forward());
    EXPECT_NEAR(back.z, along, 1e-3f);
    // ScreenToWorldPoint takes the same depth that WorldToScreenPoint returns in z, so the result
    // can be passed straight back.
    ExpectNear(cam.ScreenToWorldPoint(back), world, 2e-3f);
  }
}

TEST_P(CameraTest, TheGpuMatricesAgreeWithTheScreenMapping) {
  // What the renderer draws must land where game code thinks it does.
  Camera& cam = Make(GetParam());
  const Rect pr = cam.pixelRect();
  const Vector3 world =
      cam.ScreenPointToRay({pr.x + 0.3f * pr.width, pr.y + 0.8f * pr.height}).GetPoint(12.0f);
  const Vector3 ndc = cam.viewProjectionMatrix().MultiplyPoint(world);
  const Vector3 screen = cam.WorldToScreenPoint(world);
  // Normalised device coordinates run from -1 to 1 across the viewport. The point 0.3 of the way
  // across has ndc.x = -0.4, and (-0.4 + 1) * 0.5 gives 0.3 again.
  EXPECT_NEAR(pr.x + (ndc.x + 1) * 0.5f * pr.width, screen.x, 1e-2f);
  EXPECT_NEAR(pr.y + (ndc.y + 1) * 0.5f * pr.height, screen.y, 1e-2f);
  // Strictly inside the range, so the point lies between the near and far planes and would not be
  // clipped.
  EXPECT_GT(ndc.z, -1.0f);
  EXPECT_LT(ndc.z, 1.0f);
}

// Together the poses cover a camera at rest, pitch, a yaw past 180, roll and a view straight down.
// The last two also move the viewport off the screen's origin and change its aspect ratio.
INSTANTIATE_TEST_SUITE_P(
    Poses, CameraTest,
    ::testing::Values(Pose{{0, 0, 0}, {0, 0, 0}, 60, {0, 0, 1, 1}},
                      Pose{{3, 10, -12}, {35, 20, 0}, 55, {0, 0, 1, 1}},
                      Pose{{-4, 2, 7}, {10, 200, 15}, 40, {0, 0, 1, 1}},
                      // A minimap-like corner viewport.
                      Pose{{0, 30, 0}, {90, 0, 0}, 50, {0.65f, 0.7f, 0.3f, 0.25f}},
                      Pose{{1, 1, 1}, {-20, 45, 0}, 70, {0.5f, 0, 0.5f, 1}}));

TEST(CameraRect, ViewportEdgesMapToTheRectsPixels) {
  Screen::SetSize(800, 600);
  Scene scene;
  GameObject& g = scene.CreateObject("cam");
  Camera& cam = g.AddComponent<Camera>();
  cam.rect = {0.5f, 0.25f, 0.5f, 0.5f};
  const Rect pr = cam.pixelRect();
  // 0.5 * 800 = 400 and 0.25 * 600 = 150 for the corner; 0.5 * 800 = 400 and 0.5 * 600 = 300 for
  // the size.
  EXPECT_EQ(pr, (Rect{400, 150, 400, 300}));
  EXPECT_FLOAT_EQ(cam.aspect(), 400.0f / 300.0f);
  // A point on the left frustum edge projects onto the rect's left side.
  const float tanHalf = std::tan(30.0f * Mathf::kDeg2Rad);
  const Vector3 edge{-tanHalf * cam.aspect() * 10, 0, 10};
  const Vector3 p = cam.WorldToScreenPoint(edge);
  EXPECT_NEAR(p.x, 400.0f, 1e-2f);
  // The point is level with the camera, so it lands halfway up the rect: 150 + 300 / 2.
  EXPECT_NEAR(p.y, 300.0f, 1e-2f);
  Screen::SetSize(720, 1280);
}

TEST(CameraRect, PointsBehindTheCameraReportNegativeDepth) {
  Scene scene;
  // A new camera sits at the origin looking along +z, so the sign of the point's z decides whether
  // it is in front.
  Camera& cam = scene.CreateObject("cam").AddComponent<Camera>();
  EXPECT_LT(cam.WorldToScreenPoint({0, 0, -5}).z, 0.0f);
  EXPECT_GT(cam.WorldToScreenPoint({0, 0, 5}).z, 0.0f);
}

TEST(CameraMain, PrefersTheTaggedCameraElseTheLowestDepth) {
  Scene scene;
  GameObject& a = scene.CreateObject("a");
  Camera& ca = a.AddComponent<Camera>();
  ca.depth = 5;
  GameObject& b = scene.CreateObject("b");
  Camera& cb = b.AddComponent<Camera>();
  cb.depth = -1;
  // With no tag set, -1 beats 5.
  EXPECT_EQ(Camera::main(), &cb);
  a.SetTag("MainCamera");
  // The tag outranks depth, though b is still lower.
  EXPECT_EQ(Camera::main(), &ca);
  a.SetActive(false);
  // A tagged camera on an inactive object is passed over, and the choice falls back to depth.
  EXPECT_EQ(Camera::main(), &cb);
  b.SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(CameraOrthographic, RaysAreParallelAndRoundTrip) {
  Screen::SetSize(400, 400);
  Scene scene;
  GameObject& g = scene.CreateObject("map");
  g.transform().SetPosition({5, 40, 5});
  g.transform().SetEulerAngles({90, 0, 0});
  Camera& cam = g.AddComponent<Camera>();
  cam.orthographic = true;
  // Half the height of the view in world units: 40 units over 400 pixels, or 10 pixels a unit.
  cam.orthographicSize = 20;
  const Ray a = cam.ScreenPointToRay({0, 0}), b = cam.ScreenPointToRay({400, 400});
  ExpectNear(a.direction, Vector3::down());
  ExpectNear(b.direction, Vector3::down());
  // Looking down with +y of the screen along +z of the world.
  ExpectNear(b.origin - a.origin, {40, 0, 40}, 1e-3f);
  // The point is 10 units right of the camera and 10 below it on screen: 200 + 100 = 300 and 200 -
  // 100 = 100. Its depth is the camera's height, 40.
  const Vector3 s = cam.WorldToScreenPoint({15, 0, -5});
  EXPECT_NEAR(s.x, 300, 1e-2f);
  EXPECT_NEAR(s.y, 100, 1e-2f);
  EXPECT_NEAR(s.z, 40, 1e-3f);
  Screen::SetSize(720, 1280);
}

}  // namespace
