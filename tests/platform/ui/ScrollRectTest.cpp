#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/ScrollRect.h"

namespace {

// A 600 x 600 scroll view in the middle of the screen (y 660..1260) over a
// list of 30 buttons, 100 high each, from the top of a 3000-high content.
class ScrollRectTest : public testing::Test, public UiFixture {
 protected:
  ScrollRectTest() {
    GameObject& view = Element("scroll", {0, 0}, {600, 600});
    view.AddComponent<Image>().color = Color(0, 0, 0, 0.5f);
    scroll = &view.AddComponent<ScrollRect>();
    GameObject& c = scene.CreateObject("content", &view.transform());
    content = &RectTransform::Of(c);
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 3000});
    for (int i = 0; i < 30; ++i) {
      Button& b =
          MakeButton("item" + std::to_string(i), {0, 0}, {560, 90}, &clicks[i], &c.transform());
      RectTransform& rt = *b.GetComponent<RectTransform>();
      rt.SetAnchors({0.5f, 1}, {0.5f, 1});
      rt.SetAnchoredPosition({0, -50.0f - 100.0f * i});
    }
    scroll->content = content;
    Step();
  }
  float ContentY() const { return content->anchoredPosition().y; }

  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  int clicks[30] = {};
};

TEST_F(ScrollRectTest, NormalisedPositionIsOneAtTheTopAndZeroAtTheBottom) {
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(ContentY(), 2400, 1e-2f);  // the content's bottom on the view's bottom
  EXPECT_NEAR(content->WorldRect().y, 660, 1e-2f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
  scroll->SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(ContentY(), 1800, 1e-2f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-4f);
}

TEST_F(ScrollRectTest, DragScrollsGlidesOnAndDoesNotClickTheButtonItStartedOn) {
  // Starts on a button; the finger goes up 300 and lets go.
  script.Press({540, 900});
  for (int i = 1; i <= 10; ++i) script.MoveTo({540, 900 + 30.0f * i});
  while (!script.Done()) Step();
  EXPECT_TRUE(scroll->dragging());
  EXPECT_NEAR(ContentY(), 300, 1e-2f);  // the content stayed under the finger
  script.Release();
  Step();
  EXPECT_FALSE(scroll->dragging());
  for (int c : clicks) EXPECT_EQ(c, 0);
  const float atRelease = ContentY();

  Step(10);
  EXPECT_GT(ContentY(), atRelease + 1);  // inertia
  Step(600);
  EXPECT_EQ(scroll->velocity(), Vector2());
  const float settled = ContentY();
  Step(5);
  EXPECT_EQ(ContentY(), settled);
}

TEST_F(ScrollRectTest, PullingPastTheTopStretchesAndSpringsBack) {
  script.Press({540, 900}).Wait(1);
  for (int i = 1; i <= 10; ++i) script.MoveTo({540, 900 - 40.0f * i});  // 400 px down, past the top
  while (!script.Done()) Step();
  const float pulled = ContentY();
  EXPECT_LT(pulled, -20);   // it gives way...
  EXPECT_GT(pulled, -400);  // ...less than the finger went
  script.Release();
  Step(120);
  EXPECT_NEAR(ContentY(), 0, 0.5f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-3f);
}

TEST_F(ScrollRectTest, TheViewportClipsPresses) {
  // item7's centre is 750 below the content's top: below the view, still on screen.
  const Vector2 where{540, 1260 - 750};
  script.Tap(where);
  RunScript();
  EXPECT_EQ(clicks[7], 0);
  EXPECT_EQ(events->RaycastAt(where), nullptr);

  // Scrolled up by 450, item7 is in the middle of the view.
  scroll->SetVerticalNormalizedPosition(1 - 450.0f / 2400.0f);
  Step();
  const Vector2 now = Centre(content->transform().GetChild(7)->gameObject());
  EXPECT_NEAR(now.y, 960, 1e-2f);
  ASSERT_GT(now.y, 660);
  ASSERT_LT(now.y, 1260);
  script.Tap(now);
  RunScript();
  EXPECT_EQ(clicks[7], 1);
}

TEST_F(ScrollRectTest, WheelScrollsAndStopsAtTheEnd) {
  Input::SetPointer({540, 960}, false);
  for (int i = 0; i < 100; ++i) {
    Input::BeginFrame();
    Input::SetPointer({540, 960}, false);
    Input::AddScroll({0, -1});  // wheel down: further down the list
    Time::BeginFrame(1.0f / 60.0f);
    scene.RunFrame();
  }
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-3f);
}

}  // namespace
