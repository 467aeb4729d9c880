#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/ui/DebugOverlay.h"
#include "platform/ui/UiRenderer.h"

namespace {

// A camera at the origin looking along +z with a 60 degree vertical view, and a
// health bar 200 x 30 canvas units at 0.01 world units per canvas unit.
class WorldCanvasTest : public testing::Test, public UiFixture {
 protected:
  WorldCanvasTest() {
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<Camera>();
    GameObject& bar = scene.CreateObject("HealthBar");
    barCanvas = &bar.AddComponent<Canvas>();
    barCanvas->renderMode = RenderMode::WorldSpace;
    bar.GetComponent<RectTransform>()->SetSizeDelta({200, 30});
    bar.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    bar.transform().SetPosition({0, 0, 20});
    fill = &scene.CreateObject("Fill", &bar.transform());
    RectTransform& rt = RectTransform::Of(*fill);
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
    fill->AddComponent<Image>().color = Color::red();
  }
  bool Drawn() {
    UiRenderer::DrawAll(scene);
    for (const UiElement& e : UiRenderer::lastTree().elements())
      if (&e.graphic->gameObject() == fill) return true;
    return false;
  }
  // Pixels per world unit at a distance, for this camera on a 1920-high screen.
  static float PixelsPerUnit(float distance) {
    return 960.0f / std::tan(30.0f * Mathf::kDeg2Rad) / distance;
  }

  Camera* camera = nullptr;
  Canvas* barCanvas = nullptr;
  GameObject* fill = nullptr;
};

TEST_F(WorldCanvasTest, FacesTheCameraAndShrinksWithDistance) {
  Step();
  ASSERT_TRUE(Drawn());
  Rect r = fill->GetComponent<RectTransform>()->WorldRect();
  EXPECT_NEAR(r.center().x, 540, 0.05f);
  EXPECT_NEAR(r.center().y, 960, 0.05f);
  EXPECT_NEAR(r.width, 2 * PixelsPerUnit(20), 0.05f);  // 200 units x 0.01
  EXPECT_NEAR(r.height, 0.3f * PixelsPerUnit(20), 0.05f);
  EXPECT_NEAR(barCanvas->scaleFactor(), 0.01f * PixelsPerUnit(20), 1e-3f);
  EXPECT_EQ(events->RaycastAt({540, 960}), fill);

  // Twice as far, half the size; turned sideways it still faces the camera.
  barCanvas->transform().SetPosition({0, 0, 40});
  barCanvas->transform().SetEulerAngles({0, 80, 0});
  r = fill->GetComponent<RectTransform>()->WorldRect();
  EXPECT_NEAR(r.width, 2 * PixelsPerUnit(40), 0.05f);
}

TEST_F(WorldCanvasTest, BehindTheCameraItIsNeitherDrawnNorHit) {
  barCanvas->transform().SetPosition({0, 0, -20});
  Step();
  EXPECT_FALSE(Drawn());
  EXPECT_EQ(events->RaycastAt({540, 960}), nullptr);
  EXPECT_EQ(fill->GetComponent<RectTransform>()->WorldRect(), Rect());
  EXPECT_EQ(barCanvas->scaleFactor(), 0);

  // The same when the camera turns away from a bar in front of where it was.
  barCanvas->transform().SetPosition({0, 0, 20});
  camera->transform().SetEulerAngles({0, 180, 0});
  Step();
  EXPECT_FALSE(Drawn());
  camera->transform().SetEulerAngles({0, 0, 0});
  Step();
  EXPECT_TRUE(Drawn());
}

TEST_F(WorldCanvasTest, ACanvasThatTakesNoPressesIsDrawnButLetsThemThrough) {
  // A world canvas farther away, right behind the bar: the press it should get.
  GameObject& offer = scene.CreateObject("Offer");
  offer.AddComponent<Canvas>().renderMode = RenderMode::WorldSpace;
  offer.GetComponent<RectTransform>()->SetSizeDelta({400, 400});
  offer.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  offer.transform().SetPosition({0, 0, 30});
  offer.AddComponent<Image>();
  Step();
  ASSERT_EQ(events->RaycastAt({540, 960}), fill);
  barCanvas->takesPresses = false;
  Step();
  EXPECT_TRUE(Drawn());
  EXPECT_EQ(events->RaycastAt({540, 960}), &offer);
}

TEST_F(WorldCanvasTest, ScreenCanvasesDrawOverAndTakePressesFirst) {
  GameObject& panel = Element("panel", {0, 0}, {400, 400});
  panel.AddComponent<Image>();
  Step();
  EXPECT_EQ(events->RaycastAt({540, 960}), &panel);
  UiRenderer::DrawAll(scene);
  const auto& elements = UiRenderer::lastTree().elements();
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(&elements[0].graphic->gameObject(), fill);  // drawn first, under the panel
}

class CanvasOrderTest : public testing::Test, public UiFixture {
 protected:
  // A screen canvas covered by one image, at the default sorting order.
  GameObject& Layer(const char* name) {
    GameObject& g = scene.CreateObject(name);
    g.AddComponent<Canvas>();
    GameObject& face = scene.CreateObject(std::string(name) + " face", &g.transform());
    RectTransform& rt = RectTransform::Of(face);
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
    face.AddComponent<Image>();
    return face;
  }
  GameObject* Top() {
    Step();
    return events->RaycastAt({540, 960});
  }
};

// Hidden canvases are not laid out, and one shown again takes its place by when it was made,
// whatever the order in which they are shown.
TEST_F(CanvasOrderTest, HiddenCanvasesLeaveTheTreeAndComeBackInTheirOwnPlace) {
  GameObject& a = Layer("a");
  GameObject& b = Layer("b");
  GameObject& c = Layer("c");
  EXPECT_EQ(Top(), &c);
  GameObject& bRoot = b.transform().parent()->gameObject();
  GameObject& cRoot = c.transform().parent()->gameObject();
  cRoot.SetActive(false);
  bRoot.SetActive(false);
  EXPECT_EQ(Top(), &a);
  cRoot.SetActive(true);
  bRoot.SetActive(true);
  EXPECT_EQ(Top(), &c);
  cRoot.GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(Top(), &b);
  cRoot.GetComponent<Canvas>()->SetEnabled(true);
  EXPECT_EQ(Top(), &c);
  scene.Destroy(cRoot);
  Step();  // gone at the end of this frame
  EXPECT_EQ(Top(), &b);
}

TEST(DebugOverlayTest, LabelsLastOneFrame) {
  Time::Reset();
  Time::BeginFrame(1.0f / 60.0f);
  DebugOverlay::Label("16.7 ms (60 fps)", {0, 1280}, 25, Color(0, 0, 0.5f, 1));
  ASSERT_EQ(DebugOverlay::pending().size(), 1u);
  EXPECT_EQ(DebugOverlay::pending()[0].text, "16.7 ms (60 fps)");
  Time::BeginFrame(1.0f / 60.0f);
  EXPECT_TRUE(DebugOverlay::pending().empty());
  DebugOverlay::Label("a", {0, 0}, 10, Color::white());
  DebugOverlay::Draw();
  EXPECT_TRUE(DebugOverlay::pending().empty());
  Time::Reset();
}

}  // namespace
