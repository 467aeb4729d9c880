/*
 * Checks how interface rectangles get their place: from anchors, pivot, offset and size, through
 * parent scale and canvas scale, to pixels on the screen. The layout tests build small trees with
 * the shared UI fixture, change a RectTransform, a Transform or the screen size, and compare the
 * resulting rectangles with figures worked out by hand. Two further tests check which graphics the
 * renderer lists, and in what order, and how an affine transform reports its rotation. Screen
 * coordinates have y growing upwards from the bottom edge.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "platform/ui/UiAffine.h"
#include "platform/ui/UiRenderer.h"

namespace {

class RectTransformTest : public testing::Test, public UiFixture {};

// A failure is reported at these lines and not at the caller's, so tests that call this in a loop
// set SCOPED_TRACE to show which case was meant.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

// One placement with its expected result in three spaces. Size is the parent's extent between the
// anchors plus sizeDelta: the stretched case gives 1000 - 20 = 980 wide. The bottom-left case
// starts at the parent's corner (-500, -400), so an offset of (30, 40) puts its pivot at (-470,
// -360), which is pixel (70, 600).
struct AnchorCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect local;        // rect(): relative to the pivot
  Vector2 localPos;  // the pivot in the parent's space (parent pivot at its centre)
  Rect screen;       // pixels, with the parent 1000 x 800 centred on a 1080 x 1920 screen
};

// The parent spans x 40..1040, y 560..1360 on screen; its local origin is its centre.
const AnchorCase kAnchorCases[] = {
    {"centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {200, 100},
     {-100, -50, 200, 100},
     {0, 0},
     {440, 910, 200, 100}},
    {"centre moved, pivot bottom-left",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {10, -20},
     {200, 100},
     {0, 0, 200, 100},
     {10, -20},
     {550, 940, 200, 100}},
    {"bottom-left corner",
     {0, 0},
     {0, 0},
     {0, 0},
     {30, 40},
     {100, 50},
     {0, 0, 100, 50},
     {-470, -360},
     {70, 600, 100, 50}},
    {"top-right corner, pivot top-right",
     {1, 1},
     {1, 1},
     {1, 1},
     {-30, -40},
     {100, 50},
     {-100, -50, 100, 50},
     {470, 360},
     {910, 1270, 100, 50}},
    {"stretch both, inset 10",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-20, -20},
     {-490, -390, 980, 780},
     {0, 0},
     {50, 570, 980, 780}},
    {"bottom bar stretched across, pivot bottom",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 0},
     {0, 175},
     {-500, 0, 1000, 175},
     {0, -400},
     {40, 560, 1000, 175}},
    {"right column stretched down, uneven offsets",
     {1, 0},
     {1, 1},
     {1, 0.5f},
     {-5, 10},
     {80, -100},
     {-80, -350, 80, 700},
     {495, 10},
     {955, 620, 80, 700}},
};

TEST_F(RectTransformTest, AnchorsAndPivotPlaceTheRectangleInItsParent) {
  GameObject& parent = Element("parent", {0, 0}, {1000, 800});
  for (const AnchorCase& c : kAnchorCases) {
    SCOPED_TRACE(c.name);
    GameObject& g = scene.CreateObject(c.name, &parent.transform());
    RectTransform& rt = RectTransform::Of(g);
    rt.SetAnchors(c.anchorMin, c.anchorMax);
    rt.SetPivot(c.pivot);
    rt.SetSizeDelta(c.sizeDelta);
    rt.SetAnchoredPosition(c.anchoredPosition);
    // The results are read straight after the setters, with no Step() between, so the layout has
    // to be current as soon as a property changes.
    ExpectRect(rt.rect(), c.local.x, c.local.y, c.local.width, c.local.height);
    EXPECT_NEAR(g.transform().localPosition().x, c.localPos.x, 1e-3f);
    EXPECT_NEAR(g.transform().localPosition().y, c.localPos.y, 1e-3f);
    ExpectRect(rt.WorldRect(), c.screen.x, c.screen.y, c.screen.width, c.screen.height);
  }
}

TEST_F(RectTransformTest, StretchedElementsFollowTheirParentsSize) {
  GameObject& parent = Element("parent", {0, 0}, {1000, 800});
  GameObject& fill = scene.CreateObject("fill", &parent.transform());
  RectTransform& rt = RectTransform::Of(fill);
  rt.SetAnchors({0, 0}, {1, 1});
  rt.SetSizeDelta({-40, 0});
  // The parent is resized after the child was set up. The child's width becomes 600 - 40 = 560,
  // and with a centred pivot its left edge lies at -280.
  parent.GetComponent<RectTransform>()->SetSizeDelta({600, 300});
  ExpectRect(rt.rect(), -280, -150, 560, 300);

  // Asking for a size keeps the anchors and changes only sizeDelta.
  rt.SetSizeWithCurrentAnchors(RectAxis::Horizontal, 100);
  EXPECT_NEAR(rt.rect().width, 100, 1e-3f);
  // The anchors span the parent's 600 units, so a width of 100 needs a sizeDelta of 100 - 600 =
  // -500. The parent's own anchors coincide, and there sizeDelta is the size itself.
  EXPECT_NEAR(rt.sizeDelta().x, -500, 1e-3f);
  EXPECT_EQ(rt.anchorMax(), Vector2(1, 1));
  RectTransform& fixed = *parent.GetComponent<RectTransform>();
  fixed.SetSizeWithCurrentAnchors(RectAxis::Vertical, 190);
  EXPECT_EQ(fixed.sizeDelta(), Vector2(600, 190));
}

TEST_F(RectTransformTest, LocalScalePopsTheSubtreeAboutThePivot) {
  GameObject& panel = Element("panel", {100, 0}, {200, 100});
  GameObject& child = Element("child", {50, 0}, {20, 20}, &panel.transform());
  // The child's pivot moves to 640 + 2 * 50 = 740 on x, and its doubled width of 40 then reaches
  // from 720 to 760.
  panel.transform().SetLocalScale({2, 2, 1});
  // Panel centre stays at 540 + 100 on x; its half-width doubles.
  ExpectRect(panel.GetComponent<RectTransform>()->WorldRect(), 440, 860, 400, 200);
  // The child sits twice as far from the pivot and is twice as big.
  ExpectRect(child.GetComponent<RectTransform>()->WorldRect(), 720, 940, 40, 40);
}

TEST_F(RectTransformTest, TransformWorldPositionIsThePivotInPixels) {
  Screen::SetSize(540, 960);  // half the reference: a canvas unit is half a pixel
  GameObject& g = Element("corner", {0, 0}, {100, 100});
  RectTransform& rt = *g.GetComponent<RectTransform>();
  rt.SetAnchors({1, 0}, {1, 0});
  rt.SetPivot({1, 0});
  rt.SetAnchoredPosition({-20, 40});
  Step();  // the interface pass places the canvas
  // The pivot is the bottom-right corner, anchored to the same corner of the screen. At half scale
  // the offset of (-20, 40) units is (-10, 20) pixels, which gives (530, 20).
  const Vector3 p = g.transform().position();
  EXPECT_NEAR(p.x, 540 - 10, 1e-3f);
  EXPECT_NEAR(p.y, 20, 1e-3f);

  // Moving the Transform (a knob under the finger) is taken into the layout.
  g.transform().SetPosition({300, 500, 0});
  // The pixel distance is doubled back into canvas units and added to the old offset: x becomes
  // -20 + (300 - 530) * 2 = -480, and y becomes 40 + 480 * 2 = 1000.
  EXPECT_NEAR(rt.anchoredPosition().x, -20 + (300 - 530) * 2, 1e-2f);
  EXPECT_NEAR(rt.anchoredPosition().y, 40 + (500 - 20) * 2, 1e-2f);
  // Another interface pass must keep the moved position and not put the old one back. The pivot is
  // bottom-right, so it is found at xMax and y.
  Step();
  EXPECT_NEAR(rt.WorldRect().xMax(), 300, 1e-2f);
  EXPECT_NEAR(rt.WorldRect().y, 500, 1e-2f);
}

struct ScreenCase {
  const char* name;
  int width, height;
};

// Covers screens with the reference shape, narrower ones and wider ones, so that each axis gets to
// be the one that limits the scale.
const ScreenCase kScreens[] = {
    {"reference phone", 1080, 1920}, {"small phone", 720, 1280},  {"narrow tall phone", 1080, 2400},
    {"very narrow", 600, 1600},      {"wide tablet", 1536, 2048}, {"landscape", 1920, 1080},
};

TEST_F(RectTransformTest, CanvasScalesToTheScreenAndEdgeAnchoredPanelsStayInside) {
  // The bottom panel: full width, 700 high, on the bottom edge; a coin counter
  // in the top-right corner; a 1000-wide dialog in the middle.
  GameObject& bottom = scene.CreateObject("bottom", &canvas->transform());
  RectTransform& b = RectTransform::Of(bottom);
  b.SetAnchors({0, 0}, {1, 0});
  b.SetPivot({0.5f, 0});
  b.SetSizeDelta({0, 700});
  GameObject& coins = scene.CreateObject("coins", &canvas->transform());
  RectTransform& c = RectTransform::Of(coins);
  c.SetAnchors({1, 1}, {1, 1});
  c.SetPivot({1, 1});
  c.SetSizeDelta({300, 120});
  c.SetAnchoredPosition({-20, -20});
  GameObject& dialog = Element("dialog", {0, 0}, {1000, 1200});

  for (const ScreenCase& s : kScreens) {
    SCOPED_TRACE(s.name);
    // The elements are built once and only the screen changes, so their rectangles must follow the
    // new size without being set again.
    Screen::SetSize(s.width, s.height);
    const float sf = canvas->scaleFactor();
    // The smaller ratio wins, so the whole reference area fits. For 1536 x 2048 the ratios are
    // about 1.42 and 1.07; the canvas takes 1.07 and becomes 1440 x 1920 units, with the spare
    // room in its width.
    EXPECT_FLOAT_EQ(sf, std::min(s.width / 1080.0f, s.height / 1920.0f));
    const Rect cr = canvas->CanvasRect();
    // Exactly the reference on one axis, at least it on the other.
    EXPECT_TRUE(std::fabs(cr.width - 1080) < 0.01f || std::fabs(cr.height - 1920) < 0.01f);
    EXPECT_GE(cr.width, 1080 - 0.01f);
    EXPECT_GE(cr.height, 1920 - 0.01f);

    const Rect screen{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
    for (RectTransform* rt : {&b, &c, dialog.GetComponent<RectTransform>()}) {
      const Rect r = rt->WorldRect();
      EXPECT_GE(r.x, screen.x - 0.01f) << rt->gameObject().name();
      EXPECT_GE(r.y, screen.y - 0.01f) << rt->gameObject().name();
      EXPECT_LE(r.xMax(), screen.xMax() + 0.01f) << rt->gameObject().name();
      EXPECT_LE(r.yMax(), screen.yMax() + 0.01f) << rt->gameObject().name();
    }
    const Rect br = b.WorldRect();
    EXPECT_NEAR(br.y, 0, 0.01f);
    EXPECT_NEAR(br.width, s.width, 0.01f);
    EXPECT_NEAR(br.height, 700 * sf, 0.01f);
    // Margins are in canvas units and shrink or grow with the scale: on the 720 x 1280 screen, 20
    // units are about 13.3 pixels.
    EXPECT_NEAR(c.WorldRect().xMax(), s.width - 20 * sf, 0.01f);
    EXPECT_NEAR(c.WorldRect().yMax(), s.height - 20 * sf, 0.01f);
  }
}

TEST_F(RectTransformTest, TreeListsGraphicsInHierarchyOrderAndSkipsInactive) {
  GameObject& a = Element("a", {0, 0}, {10, 10});
  a.AddComponent<Image>();
  GameObject& a1 = Element("a1", {0, 0}, {10, 10}, &a.transform());
  a1.AddComponent<Image>();
  GameObject& hidden = Element("hidden", {0, 0}, {10, 10}, &a.transform());
  hidden.AddComponent<Image>();
  hidden.SetActive(false);
  GameObject& b = Element("b", {0, 0}, {10, 10});
  // The object stays active and only its Image is switched off, which is a second way for a
  // graphic to be left out, next to the inactive object above.
  b.AddComponent<Image>().SetEnabled(false);
  GameObject& c = Element("c", {0, 0}, {10, 10});
  c.AddComponent<Image>();

  // The draw call builds the tree that lastTree() returns, so it has to come first. A parent is
  // listed before its child, and the child before the parent's next sibling.
  UiRenderer::DrawAll(scene);
  std::vector<std::string> names;
  for (const UiElement& e : UiRenderer::lastTree().elements())
    names.push_back(e.graphic->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "c"}));
}

TEST(UiAffineTest, EveryTurnOfAnElementCountsAsRotatedAtItsAngle) {
  // A picture turned upside down (an arrow pointing down) must be drawn turned, not upright.
  for (float turn : {0.0f, 45.0f, 90.0f, 180.0f, -90.0f}) {
    SCOPED_TRACE(turn);
    // The translation is there to show that moving an element doesn't affect its rotation or
    // angle.
    const UiAffine m = UiAffine::Translate({30, 40}) * UiAffine::Rotate(turn);
    EXPECT_EQ(m.rotated(), turn != 0);
    if (turn != 0) {
      // Angles a full turn apart are equal, so the difference is reduced by 360: a result of -180
      // for a turn of 180 differs by -360, which counts as 0.
      EXPECT_NEAR(std::remainder(m.angle() - turn, 360.0f), 0, 1e-3f);
    }
  }
  // Unequal scaling changes the shape but turns nothing, so it must not be taken for a rotation.
  EXPECT_FALSE(UiAffine::Scale({2, 3}).rotated());
}

}  // namespace
