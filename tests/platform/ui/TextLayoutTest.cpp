/*
 * Checks how TextLayout breaks, aligns and truncates text, and how the Text component chooses a
 * font size. The layout tests call Build directly with a Settings box, while the component tests
 * go through Text::LayoutFor on a UiFixture canvas. Expected widths and positions are computed
 * from Draw2D's metrics instead of being written as pixel numbers.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr float kPx = 40;

// The visible text of each line, top line first.
std::vector<std::string> Lines(const TextLayout& layout, const std::string& visible) {
  // Segments with the same baseline form one line, and their text is joined in segment order.
  // Since y grows upwards, the descending order puts the top line first. The float key works only
  // while segments of a line have exactly equal y.
  std::map<float, std::string, std::greater<float>> byBaseline;
  for (const TextSegment& s : layout.segments())
    byBaseline[s.y] += visible.substr(s.begin, s.end - s.begin);
  std::vector<std::string> out;
  for (auto& [y, text] : byBaseline) out.push_back(text);
  return out;
}

TextLayout::Settings Box(float w, float h) {
  TextLayout::Settings s;
  s.pixelSize = kPx;
  s.width = w;
  s.height = h;
  return s;
}

TEST(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
  const std::string text = "the quick brown fox jumps over the lazy dog";
  // The extra pixel leaves room for rounding but not for another word.
  const float w = Draw2D::TextWidth("the quick brown", kPx) + 1;
  TextLayout layout;
  layout.Build(text, {}, Box(w, 1000));
  const auto lines = Lines(layout, text);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "the quick brown");
  std::string joined;
  for (const std::string& l : lines) joined += (joined.empty() ? "" : " ") + l;
  EXPECT_EQ(joined, text);  // spaces at the breaks are dropped, nothing else
  EXPECT_LE(layout.maxLineWidth(), w);
  EXPECT_TRUE(layout.fits());

  // Without wrapping it is one line past the edge.
  TextLayout::Settings s = Box(w, 1000);
  s.wrap = false;
  layout.Build(text, {}, s);
  EXPECT_EQ(layout.lineCount(), 1);
  EXPECT_FALSE(layout.fits());
}

TEST(TextLayoutTest, LongWordsBreakAndNewlinesAlwaysBreak) {
  const std::string word = "Supercalifragilistic";
  const float w = Draw2D::TextWidth("Super", kPx) + 1;
  TextLayout layout;
  layout.Build(word, {}, Box(w, 1000));
  const auto lines = Lines(layout, word);
  EXPECT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Super");
  std::string joined;
  for (const std::string& l : lines) joined += l;
  EXPECT_EQ(joined, word);
  // The box is 1000 high, so height is not the reason: having to split a word counts as not
  // fitting, even though the pieces stay inside the width.
  EXPECT_FALSE(layout.fits());

  TextLayout::Settings s = Box(1000, 1000);
  // With wrapping off, only the newline can break the text; it appears in neither line.
  s.wrap = false;
  const std::string two = "Level\n12";
  layout.Build(two, {}, s);
  EXPECT_EQ(Lines(layout, two), (std::vector<std::string>{"Level", "12"}));
}

TEST(TextLayoutTest, NineWayAlignment) {
  const float w = Draw2D::TextWidth("Hi", kPx), asc = Draw2D::Ascent(kPx),
              lh = Draw2D::LineHeight(kPx);
  const float box = 400, boxH = 200;
  const float xs[3] = {0, (box - w) / 2, box - w};
  // Baselines measured up from the bottom of the box, each one ascent below the top of the line.
  // That top is at boxH for upper, at (boxH + lh) / 2 for a centred line and at lh for lower.
  const float ys[3] = {boxH - asc, (boxH + lh) / 2 - asc, lh - asc};
  // Listed row by row, so i % 3 picks the x and i / 3 the y: i = 5 is MiddleRight, checked against
  // xs[2] and ys[1].
  const TextAnchor anchors[9] = {
      TextAnchor::UpperLeft,  TextAnchor::UpperCenter,  TextAnchor::UpperRight,
      TextAnchor::MiddleLeft, TextAnchor::MiddleCenter, TextAnchor::MiddleRight,
      TextAnchor::LowerLeft,  TextAnchor::LowerCenter,  TextAnchor::LowerRight};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    TextLayout::Settings s = Box(box, boxH);
    s.alignment = anchors[i];
    TextLayout layout;
    layout.Build("Hi", {}, s);
    ASSERT_EQ(layout.segments().size(), 1u);
    EXPECT_NEAR(layout.segments()[0].x, xs[i % 3], 1e-3f);
    EXPECT_NEAR(layout.segments()[0].y, ys[i / 3], 1e-3f);
  }
}

TEST(TextLayoutTest, TruncationKeepsTheLinesThatFit) {
  const float lh = Draw2D::LineHeight(kPx);
  const std::string five = "1\n2\n3\n4\n5";
  TextLayout layout;
  // Two and a half line heights hold two whole lines; the third would be cut through, so it is
  // dropped and fits() turns false.
  layout.Build(five, {}, Box(500, lh * 2.5f));
  EXPECT_EQ(layout.lineCount(), 2);
  EXPECT_FALSE(layout.fits());
  // Even a box lower than one line shows the first line.
  layout.Build(five, {}, Box(500, lh * 0.5f));
  EXPECT_EQ(layout.lineCount(), 1);

  TextLayout::Settings s = Box(500, lh * 2.5f);
  s.truncate = false;
  layout.Build(five, {}, s);
  EXPECT_EQ(layout.lineCount(), 5);
}

TEST(TextLayoutTest, ColouredRunsArePlacedSideBySide) {
  std::string visible;
  std::vector<TextRun> runs;
  RichText::Parse("12<color=green> (+3)</color>", visible, runs);
  TextLayout layout;
  layout.Build(visible, runs, Box(1000, 200));
  ASSERT_EQ(layout.segments().size(), 2u);
  const TextSegment& a = layout.segments()[0];
  const TextSegment& b = layout.segments()[1];
  EXPECT_EQ(visible.substr(a.begin, a.end - a.begin), "12");
  EXPECT_EQ(visible.substr(b.begin, b.end - b.begin), " (+3)");
  // The index into runs: "12" is run 0 and the coloured part run 1. The space belongs to the
  // coloured run, so b starts right after the width of "12" alone.
  EXPECT_EQ(b.run, 1);
  EXPECT_NEAR(b.x, a.x + Draw2D::TextWidth("12", kPx), 1e-3f);
  EXPECT_EQ(a.y, b.y);
}

class TextComponentTest : public testing::Test, public UiFixture {};

TEST_F(TextComponentTest, BestFitShrinksToTheBoxAndNoFurther) {
  GameObject& g = Element("title", {0, 0}, {300, 60});
  Text& t = g.AddComponent<Text>("Level 12 complete");
  t.fontSize = 120;
  // Keeps the text on one line, so the width has to be met by shrinking the font.
  t.horizontalOverflow = HorizontalWrapMode::Overflow;
  t.bestFit = true;
  t.bestFitMinSize = 12;
  const TextLayout& layout = t.LayoutFor(300, 60, 1);
  EXPECT_LT(t.usedFontSize(), 120);
  EXPECT_GE(t.usedFontSize(), 12);
  EXPECT_TRUE(layout.fits());
  EXPECT_LE(layout.maxLineWidth(), 300);
  // One size larger would not fit.
  TextLayout bigger;
  TextLayout::Settings s;
  // At scale 1 the font size equals the pixel size, so the next size up can be laid out directly,
  // with wrapping off as in the component.
  s.pixelSize = t.usedFontSize() + 1;
  s.width = 300;
  s.height = 60;
  s.wrap = false;
  bigger.Build(t.visibleText(), t.runs(), s);
  EXPECT_FALSE(bigger.fits());

  t.SetText("OK");
  t.LayoutFor(300, 60, 1);
  EXPECT_LT(t.usedFontSize(), 120);  // 120 is taller than the box
  // fontSize is also the upper limit of best fit: "OK" fits at 40 and is not enlarged to fill the
  // box.
  t.fontSize = 40;
  t.LayoutFor(300, 60, 1);
  EXPECT_EQ(t.usedFontSize(), 40);
}

TEST_F(TextComponentTest, FontSizeIsInCanvasUnits) {
  GameObject& g = Element("label", {0, 0}, {1000, 200});
  Text& t = g.AddComponent<Text>("Coins");
  t.fontSize = 60;
  Screen::SetSize(540, 960);  // half the reference
  // The box is given in pixels: 1000 x 200 units at scale 0.5 make 500 x 100, and font size 60 is
  // drawn at 30. preferredWidth() stays in canvas units and so still measures at 60.
  const TextLayout& layout = t.LayoutFor(500, 100, 0.5f);
  EXPECT_NEAR(layout.maxLineWidth(), Draw2D::TextWidth("Coins", 30), 1e-3f);
  EXPECT_NEAR(t.preferredWidth(), Draw2D::TextWidth("Coins", 60), 1e-3f);
}

}  // namespace
