/*
 * Checks 2D drawing by reading the geometry it queues, so nothing has to reach a screen. The first
 * tests cover UTF-8 decoding and text measurement, which need no batch. The others use a fixture
 * that empties the shared Draw2DBatch and turns recording on, then call Draw2D and inspect the
 * queued vertices and clip runs. Vertices form a plain triangle list, six to a quad, and y grows
 * upwards. The batch outlives each test, so the fixture clears it and restores its recording flag
 * at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/render/Draw2D.h"
#include "platform/render/Draw2DBatch.h"
#include "platform/render/Font.h"
#include "platform/render/SpriteAtlas.h"

namespace {

// Input bytes and the exact code points they must decode to, with U+FFFD standing for each byte
// that can't be used.
struct Utf8Case {
  std::string bytes;
  std::vector<uint32_t> codepoints;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, DecodesOrReplacesEachSequence) {
  const auto& c = GetParam();
  std::vector<uint32_t> got;
  // NextCodepoint moves pos forward itself. It has to advance by at least one byte even on bad
  // input, or this loop would not end.
  size_t pos = 0;
  while (pos < c.bytes.size()) got.push_back(Font::NextCodepoint(c.bytes, pos));
  EXPECT_EQ(got, c.codepoints);
}

// A valid pair such as C3 A9 decodes as (0x03 << 6) | 0x29 = 0xE9. A broken sequence costs one
// replacement per bad byte, and decoding resumes at the next byte, so the '(' after a stray C3
// survives. The euro literal is split in two because a hex escape would otherwise take in the
// digit 5.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8,
    ::testing::Values(Utf8Case{"Ab", {'A', 'b'}},
                      Utf8Case{"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},  // été
                      Utf8Case{"\xE2\x82\xAC"
                               "5",
                               {0x20AC, '5'}},                             // €5
                      Utf8Case{"\xF0\x9F\x8E\x89", {0x1F389}},             // four bytes
                      Utf8Case{"a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},        // cut short
                      Utf8Case{"\xC3(", {0xFFFD, '('}},                    // bad continuation
                      Utf8Case{"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong '/'
                      Utf8Case{"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
                      Utf8Case{"\xFF", {0xFFFD}}));

TEST(TextMetrics, WorkWithoutAContextAndScaleWithSize) {
  // Asserted first because the measurements below depend on both faces being installed.
  ASSERT_NE(Font::Get(true), nullptr) << "DejaVu Sans Bold is missing (fonts-dejavu-core)";
  ASSERT_NE(Font::Get(false), nullptr);
  EXPECT_EQ(Draw2D::TextWidth("", 40), 0.0f);
  const float w20 = Draw2D::TextWidth("Legion Launch", 20),
              w40 = Draw2D::TextWidth("Legion Launch", 40);
  EXPECT_GT(w20, 100.0f);
  // Widths scale linearly with size, with no rounding to whole pixels.
  EXPECT_NEAR(w40, 2 * w20, 1e-3f);
  EXPECT_GT(Draw2D::TextWidth("WWW", 30), Draw2D::TextWidth("iii", 30));
  EXPECT_GT(Draw2D::TextWidth("Coins", 30, true), Draw2D::TextWidth("Coins", 30, false));
  // Lines: the widest one counts.
  EXPECT_FLOAT_EQ(Draw2D::TextWidth("Level\n12", 30), Draw2D::TextWidth("Level", 30));
  EXPECT_FLOAT_EQ(Draw2D::TextWidth("ab\nabcdef", 30), Draw2D::TextWidth("abcdef", 30));
  // DejaVu's vertical metrics, as fractions of the em.
  EXPECT_NEAR(Draw2D::Ascent(100), 92.8f, 1.0f);
  EXPECT_NEAR(Draw2D::LineHeight(100), 116.4f, 1.0f);
  EXPECT_NEAR(Draw2D::LineHeight(50), Draw2D::LineHeight(100) / 2, 1e-3f);
}

// Records Draw2D output into the batch for the duration of a test.
class Draw2DTest : public ::testing::Test {
 protected:
  Draw2DTest() : wasRecording(batch.recording) {
    batch.Clear();
    batch.recording = true;
  }
  ~Draw2DTest() override {
    batch.Clear();
    batch.recording = wasRecording;
  }
  // Starts inside out, so the first vertex sets all four edges. With nothing queued it stays that
  // way.
  struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  };
  // Bounding box of the queued vertices starting at index from; passing 6 skips the first quad.
  Box Bounds(size_t from = 0) const {
    Box b;
    for (size_t i = from; i < batch.vertices.size(); ++i) {
      const auto& v = batch.vertices[i];
      b.x0 = std::min(b.x0, v.x);
      b.y0 = std::min(b.y0, v.y);
      b.x1 = std::max(b.x1, v.x);
      b.y1 = std::max(b.y1, v.y);
    }
    return b;
  }
  // Sums half the cross product of each triangle's edges. The absolute value makes winding
  // irrelevant, and overlapping triangles count twice, so an overlap shows up as too large an
  // area.
  float Area() const {
    float a = 0;
    for (size_t i = 0; i + 2 < batch.vertices.size(); i += 3) {
      const auto &p = batch.vertices[i], &q = batch.vertices[i + 1], &r = batch.vertices[i + 2];
      a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
  }
  // Must be declared before wasRecording, whose initialiser reads the flag through this reference.
  Draw2DBatch& batch = Draw2DBatch::Instance();
  bool wasRecording;
};

TEST_F(Draw2DTest, NothingIsQueuedWhileNotRecording) {
  batch.recording = false;
  Draw2D::Quad({0, 0, 10, 10}, Color::white());
  Draw2D::Text("hi", {0, 0}, 20, Color::white());
  EXPECT_TRUE(batch.vertices.empty());
}

TEST_F(Draw2DTest, PlainQuadCoversItsRectWithTheSpritesRegion) {
  const Sprite* circle = Sprite::Get("circle");
  Draw2D::Quad({10, 20, 100, 50}, Color(1, 0, 0, 0.5f), circle);
  ASSERT_EQ(batch.vertices.size(), 6u);
  const Box b = Bounds();
  EXPECT_EQ(b.x0, 10);
  EXPECT_EQ(b.y0, 20);
  EXPECT_EQ(b.x1, 110);
  EXPECT_EQ(b.y1, 70);
  EXPECT_FLOAT_EQ(Area(), 5000);
  for (const auto& v : batch.vertices) {
    // Mode 0 marks plain sprite geometry; glyph vertices carry 0.5.
    EXPECT_EQ(v.mode, 0.0f);
    EXPECT_EQ(v.a, 0.5f);
    // The lower-left corner shows the sprite's lower-left texel.
    if (v.x == 10 && v.y == 20) {
      EXPECT_FLOAT_EQ(v.u, circle->u0);
      EXPECT_FLOAT_EQ(v.v, circle->v0);
    }
  }
}

TEST_F(Draw2DTest, SlicedSpriteKeepsItsCornersAtPixelSize) {
  const Sprite* rounded = Sprite::Get("rounded");
  ASSERT_GT(rounded->border, 0);
  Draw2D::Quad({0, 0, 400, 120}, Color::white(), rounded);
  // A grid of three by three cells, each a quad of two triangles.
  EXPECT_EQ(batch.vertices.size(), 9u * 6u);
  EXPECT_FLOAT_EQ(Area(), 400 * 120);
  // Some vertex sits exactly one border in from each corner.
  const float b = rounded->border;
  auto has = [&](float x, float y) {
    return std::any_of(batch.vertices.begin(), batch.vertices.end(),
                       [&](const auto& v) { return v.x == x && v.y == y; });
  };
  EXPECT_TRUE(has(b, b));
  // The same inset measured from the far corner, so the border is not stretched with the rect.
  EXPECT_TRUE(has(400 - b, 120 - b));
  // Too small for two borders: corners shrink to half the rect.
  batch.Clear();
  Draw2D::Quad({0, 0, 20, 20}, Color::white(), rounded);
  EXPECT_FLOAT_EQ(Area(), 400);
  // Half of 20 is 10, so the shrunken corners all meet in the middle.
  EXPECT_TRUE(has(10, 10));
}

// One fill setup. For straight fills, origin 0 starts at the left or bottom and 1 at the right or
// top; for radial fills, 0 starts at the top and 2 at the bottom. Filling 0.3 of a width of 200
// from the right covers 60 units, from x = 140 to 200.
struct FillCase {
  FillMethod method;
  int origin;
  float fill;
  float x0, y0, x1, y1;  // expected bounds of what is drawn, rect (0, 0, 200, 100)
};

class FillTest : public Draw2DTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, DrawsOnlyTheFilledPart) {
  const FillCase& c = GetParam();
  Draw2D::FilledQuad({0, 0, 200, 100}, Color::white(), Sprite::Get("rounded"), c.fill, c.method,
                     c.origin);
  const Box b = Bounds();
  EXPECT_NEAR(b.x0, c.x0, 1e-3f);
  EXPECT_NEAR(b.y0, c.y0, 1e-3f);
  EXPECT_NEAR(b.x1, c.x1, 1e-3f);
  EXPECT_NEAR(b.y1, c.y1, 1e-3f);
  // The partial radial cases are whole quarter turns, which cover exactly one quadrant of the
  // rect: 200 * 100 * 0.25 = 5000.
  EXPECT_NEAR(Area(), 200 * 100 * c.fill, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, FillTest,
    ::testing::Values(FillCase{FillMethod::Horizontal, 0, 0.3f, 0, 0, 60, 100},
                      FillCase{FillMethod::Horizontal, 1, 0.3f, 140, 0, 200, 100},
                      FillCase{FillMethod::Horizontal, 0, 1.0f, 0, 0, 200, 100},
                      FillCase{FillMethod::Vertical, 0, 0.25f, 0, 0, 200, 25},
                      FillCase{FillMethod::Vertical, 1, 0.25f, 0, 75, 200, 100},
                      // Radial runs clockwise from the top: a quarter is the top-right.
                      FillCase{FillMethod::Radial360, 0, 0.25f, 100, 50, 200, 100},
                      FillCase{FillMethod::Radial360, 2, 0.25f, 0, 0, 100, 50},
                      FillCase{FillMethod::Radial360, 0, 1.0f, 0, 0, 200, 100}));

TEST_F(Draw2DTest, FillClipsTextureCoordinatesWithTheGeometry) {
  const Sprite* s = Sprite::Get("circle");
  Draw2D::FilledQuad({0, 0, 100, 100}, Color::white(), s, 0.5f, FillMethod::Horizontal);
  float maxU = 0;
  for (const auto& v : batch.vertices) maxU = std::max(maxU, v.u);
  // The cut at half the width must also cut u halfway between u0 and u1. Reaching u1 would mean
  // the whole sprite had been squeezed into the filled part.
  EXPECT_NEAR(maxU, (s->u0 + s->u1) * 0.5f, 1e-6f);
  batch.Clear();
  Draw2D::FilledQuad({0, 0, 100, 100}, Color::white(), s, 0.0f, FillMethod::Radial360);
  // An empty fill queues nothing at all, not even triangles of zero area.
  EXPECT_TRUE(batch.vertices.empty());
}

TEST_F(Draw2DTest, RotatedQuadTurnsCounterClockwiseAboutItsCentre) {
  // The centre is (20, 10). A quarter turn swaps the half sizes 20 and 10, so x spans 20 - 10 to
  // 20 + 10 and y spans 10 - 20 to 10 + 20.
  Draw2D::RotatedQuad({0, 0, 40, 20}, 90, Color::white());
  const Box b = Bounds();
  EXPECT_NEAR(b.x0, 10, 1e-3f);
  EXPECT_NEAR(b.x1, 30, 1e-3f);
  EXPECT_NEAR(b.y0, -10, 1e-3f);
  EXPECT_NEAR(b.y1, 30, 1e-3f);
  // The original right-bottom corner (40, 0) goes to the top right (30, 30).
  bool found = false;
  for (const auto& v : batch.vertices)
    if (std::fabs(v.x - 30) < 1e-3f && std::fabs(v.y - 30) < 1e-3f) found = true;
  EXPECT_TRUE(found);
}

TEST_F(Draw2DTest, ClipRectsNestAndSplitTheQueueIntoRuns) {
  Draw2D::Quad({0, 0, 5, 5}, Color::white());
  Draw2D::PushClip({10, 10, 100, 100});
  // A nested clip is intersected with the one around it: x from max(10, 50) to min(110, 150) and y
  // from max(10, 0) to min(110, 80), which gives {50, 10, 60, 70}.
  Draw2D::PushClip({50, 0, 100, 80});
  Draw2D::Quad({0, 0, 5, 5}, Color::white());
  Draw2D::PopClip();
  Draw2D::Quad({0, 0, 5, 5}, Color::white());
  Draw2D::PopClip();
  Draw2D::Quad({0, 0, 5, 5}, Color::white());
  Draw2D::PopClip();  // one too many: ignored
  // Each change of clip between quads starts a new run, and popping brings back the outer rect.
  ASSERT_EQ(batch.runs.size(), 4u);
  EXPECT_FALSE(batch.runs[0].clipped);
  EXPECT_TRUE(batch.runs[1].clipped);
  EXPECT_EQ(batch.runs[1].clip, (Rect{50, 10, 60, 70}));
  EXPECT_EQ(batch.runs[2].clip, (Rect{10, 10, 100, 100}));
  EXPECT_FALSE(batch.runs[3].clipped);
  // The quads lie outside both clip rects yet keep all six vertices: the clip travels with the run
  // and does not cut the geometry.
  for (const auto& r : batch.runs) EXPECT_EQ(r.count, 6u);
}

TEST_F(Draw2DTest, TextQueuesOneGlyphQuadPerVisibleCharacterOnItsBaseline) {
  const float size = 48;
  Draw2D::Text("A B", {100, 200}, size, Color::white(), false);
  ASSERT_EQ(batch.vertices.size(), 12u);  // the space draws nothing
  const Box b = Bounds();
  EXPECT_NEAR(b.x0, 100, size * 0.2f);  // starts near the pen, padding aside
  EXPECT_NEAR(b.x1, 100 + Draw2D::TextWidth("A B", size, false), size * 0.2f);
  // Capitals stand on the baseline and rise by about the cap height.
  EXPECT_NEAR(b.y0, 200, size * 0.15f);
  // Cap height is taken as 0.73 of the size: 0.73 * 48 is about 35, so the tops sit near y = 235.
  EXPECT_NEAR(b.y1, 200 + 0.73f * size, size * 0.15f);
  for (const auto& v : batch.vertices) EXPECT_FLOAT_EQ(v.mode, 0.5f);
  // A second line goes one line height down.
  batch.Clear();
  Draw2D::Text("A\nA", {0, 500}, size, Color::white(), false);
  ASSERT_EQ(batch.vertices.size(), 12u);
  // Skips the six vertices of the first A, leaving the one on the second line.
  const Box second = Bounds(6);
  // With y pointing up, the next baseline is at a smaller y.
  EXPECT_NEAR(second.y0, 500 - Draw2D::LineHeight(size), size * 0.15f);
}

TEST_F(Draw2DTest, OutlinedTextDrawsTheRimFirstWithALowerEdge) {
  Draw2D::TextOutline("H", {0, 0}, 40, Color::white(), Color::black(), 3);
  // One glyph queued twice: vertices 0 to 5 are the black rim and 6 to 11 the white face, which
  // comes later so that it covers the rim's middle.
  ASSERT_EQ(batch.vertices.size(), 12u);
  // A lower mode value than the face's 0.5 is what makes the same glyph quad come out wider as a
  // rim.
  EXPECT_LT(batch.vertices[0].mode, 0.5f);
  EXPECT_EQ(batch.vertices[0].r, 0.0f);
  EXPECT_FLOAT_EQ(batch.vertices[6].mode, 0.5f);
  EXPECT_EQ(batch.vertices[6].r, 1.0f);
}

}  // namespace
