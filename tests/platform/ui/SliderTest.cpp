#include <gtest/gtest.h>

#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Slider.h"

namespace {

class SliderTest : public testing::Test, public UiFixture {
 protected:
  // An 800 x 60 slider in the middle of the screen (x 140..940): a fill area
  // and a handle area spanning it, a 60-wide handle.
  Slider& MakeSlider() {
    GameObject& g = Element("slider", {0, 0}, {800, 60});
    g.AddComponent<Image>().color = Color(0.2f, 0.2f, 0.2f);
    Slider& s = g.AddComponent<Slider>();
    s.colors.fadeDuration = 0;
    GameObject& fillArea = Stretched("fillArea", g.transform());
    GameObject& fill = Stretched("fill", fillArea.transform());
    fill.AddComponent<Image>().color = Color::green();
    GameObject& handleArea = Stretched("handleArea", g.transform());
    GameObject& handle = Element("handle", {0, 0}, {60, 20}, &handleArea.transform());
    handle.AddComponent<Image>();
    s.fillRect = fill.GetComponent<RectTransform>();
    s.handleRect = handle.GetComponent<RectTransform>();
    return s;
  }
  GameObject& Stretched(const std::string& name, Transform& parent) {
    GameObject& g = scene.CreateObject(name, &parent);
    RectTransform& rt = RectTransform::Of(g);
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
    return g;
  }
};

TEST_F(SliderTest, DraggingTheHandleSetsWholeValues) {
  Slider& s = MakeSlider();
  s.minValue = 1;
  s.maxValue = 30;
  s.wholeNumbers = true;
  std::vector<float> seen;
  s.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  s.SetValueWithoutNotify(1);
  Step();
  const Rect handle = s.handleRect->WorldRect();
  EXPECT_NEAR(handle.center().x, 140, 1e-3f);

  // Grab the handle off its centre: the value must not jump on the press.
  script.Press({160, 960});
  Step();
  EXPECT_EQ(s.value(), 1);
  EXPECT_TRUE(seen.empty());
  script.Drag({160, 960}, {760, 960}, 12);  // three quarters along: 1 + 29 * 0.75 = 22.75
  RunScript();
  EXPECT_EQ(s.value(), 23);
  ASSERT_FALSE(seen.empty());
  for (float v : seen) EXPECT_EQ(v, std::nearbyint(v));
  EXPECT_EQ(seen.back(), 23);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);  // changes only

  // The fill reaches the value and the handle sits on it.
  const float t = s.normalizedValue();
  EXPECT_NEAR(t, 22.0f / 29.0f, 1e-5f);
  EXPECT_NEAR(s.fillRect->WorldRect().xMax(), 140 + 800 * t, 1e-2f);
  EXPECT_NEAR(s.handleRect->WorldRect().center().x, 140 + 800 * t, 1e-2f);
}

TEST_F(SliderTest, PressingTheTrackJumpsThereAndValuesAreClamped) {
  Slider& s = MakeSlider();
  s.minValue = 0;
  s.maxValue = 10;
  script.Tap({340, 960});  // a quarter along
  RunScript();
  EXPECT_NEAR(s.value(), 2.5f, 1e-4f);

  // Dragging past the end stops at the maximum.
  script.Drag({340, 960}, {1060, 960}, 5);
  RunScript();
  EXPECT_FLOAT_EQ(s.value(), 10);

  s.SetValue(-4);
  EXPECT_FLOAT_EQ(s.value(), 0);
  s.wholeNumbers = true;
  s.SetValue(7.5f);  // halves go to the even neighbour
  EXPECT_FLOAT_EQ(s.value(), 8);
  s.SetValue(6.5f);
  EXPECT_FLOAT_EQ(s.value(), 6);

  s.SetInteractable(false);
  script.Tap({900, 960});
  RunScript();
  EXPECT_FLOAT_EQ(s.value(), 6);
}

TEST_F(SliderTest, VerticalSliderFromTheTop) {
  Slider& s = MakeSlider();
  s.GetComponent<RectTransform>()->SetSizeDelta({60, 800});  // y 560..1360
  s.direction = SliderDirection::TopToBottom;
  script.Tap({540, 1160});  // a quarter down from the top
  RunScript();
  EXPECT_NEAR(s.value(), 0.25f, 1e-4f);
  EXPECT_NEAR(s.fillRect->WorldRect().y, 1160, 1e-2f);
  EXPECT_NEAR(s.fillRect->WorldRect().yMax(), 1360, 1e-2f);
}

}  // namespace
