/*
 * Checks the built-in sprites by reading the atlas pixels directly, with nothing drawn. One test
 * looks sprites up by name and compares their texture coordinates; the others turn a sprite into a
 * pixel rectangle with PixelRegion and read alpha there. Pixels are four bytes each in rows of
 * kWidth, with alpha last, and a region's first row is the sprite's bottom.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/SpriteAtlas.h"

namespace {

// Only names listed here are checked for bounds and overlap, so a new sprite must be added.
const char* const kNames[] = {"white", "rounded", "circle", "ring",   "arrow",   "star",  "coin",
                              "gem",   "hand",    "lock",   "cross",  "play",    "pause", "forward",
                              "home",  "heart",   "sword",  "shield", "gradient"};

// Alpha at a point given in the sprite's own [0, 1] square (0, 0 bottom-left).
int AlphaAt(const Sprite& s, float fx, float fy) {
  int x, y, w, h;
  SpriteAtlas::PixelRegion(s, x, y, w, h);
  // The clamp keeps a coordinate of 1 inside the region: with w = 64 it would give column 64,
  // which belongs to a neighbour, and becomes 63.
  const int px = x + std::min(w - 1, static_cast<int>(fx * w));
  const int py = y + std::min(h - 1, static_cast<int>(fy * h));
  return SpriteAtlas::Pixels()[(static_cast<size_t>(py) * SpriteAtlas::kWidth + px) * 4 + 3];
}

TEST(SpriteAtlas, EveryNamedSpriteHasItsOwnRegionInsideTheAtlas) {
  EXPECT_EQ(Sprite::Get("no such sprite"), nullptr);
  std::vector<const Sprite*> all;
  for (const char* n : kNames) {
    const Sprite* s = Sprite::Get(n);
    ASSERT_NE(s, nullptr) << n;
    EXPECT_GE(s->u0, 0);
    EXPECT_LE(s->u1, 1);
    EXPECT_GE(s->v0, 0);
    EXPECT_LE(s->v1, 1);
    for (const Sprite* o : all) {
      // Two rectangles are apart if one ends where the other begins, or earlier, on either axis,
      // so shared borders are allowed. Comparing with the sprites already collected covers each
      // pair once.
      const bool apart = s->u1 <= o->u0 || o->u1 <= s->u0 || s->v1 <= o->v0 || o->v1 <= s->v0;
      EXPECT_TRUE(apart) << n << " overlaps sprite " << o->id;
    }
    all.push_back(s);
  }
  EXPECT_EQ(Sprite::Get("white")->u0, Sprite::Get("white")->u1);  // one texel, never its edge
}

struct Probe {
  const char* name;
  float x, y;
  bool opaque;
};

class SpritePixels : public ::testing::TestWithParam<Probe> {};

TEST_P(SpritePixels, ShapesAreWhereTheirNamesSay) {
  const Probe& p = GetParam();
  const int a = AlphaAt(*Sprite::Get(p.name), p.x, p.y);
  // The gap between 15 and 240 means a probe on a soft edge fails either way, so points must lie
  // well inside or outside the shape.
  if (p.opaque)
    EXPECT_GT(a, 240) << p.name << " at " << p.x << "," << p.y;
  else
    EXPECT_LT(a, 15) << p.name << " at " << p.x << "," << p.y;
}

// Solid and clear points together pin down a shape and its direction: the arrow is solid at (0.1,
// 0.55) but clear at (0.1, 0.1), so its head is at the top.
INSTANTIATE_TEST_SUITE_P(
    Probes, SpritePixels,
    ::testing::Values(Probe{"circle", 0.5f, 0.5f, true}, Probe{"circle", 0.02f, 0.02f, false},
                      Probe{"ring", 0.5f, 0.5f, false}, Probe{"ring", 0.5f, 0.94f, true},
                      Probe{"arrow", 0.5f, 0.85f, true}, Probe{"arrow", 0.1f, 0.1f, false},
                      Probe{"arrow", 0.1f, 0.55f, true},  // the head is wide, the shaft narrow
                      Probe{"play", 0.4f, 0.5f, true}, Probe{"play", 0.9f, 0.9f, false},
                      Probe{"pause", 0.5f, 0.5f, false}, Probe{"pause", 0.33f, 0.5f, true},
                      Probe{"cross", 0.5f, 0.5f, true}, Probe{"cross", 0.5f, 0.15f, false},
                      Probe{"home", 0.5f, 0.2f, false},  // the door
                      Probe{"home", 0.25f, 0.3f, true}, Probe{"heart", 0.5f, 0.4f, true},
                      Probe{"heart", 0.5f, 0.97f, false}, Probe{"rounded", 0.5f, 0.5f, true},
                      Probe{"rounded", 0.0f, 0.0f, false}, Probe{"rounded", 0.5f, 0.0f, true},
                      Probe{"gradient", 0.5f, 0.0f, true}, Probe{"gradient", 0.5f, 0.995f, false},
                      Probe{"white", 0.5f, 0.5f, true}));

TEST(SpriteAtlas, ShapeEdgesAreAntiAliased) {
  for (const char* n :
       {"circle", "star", "coin", "gem", "hand", "lock", "heart", "sword", "shield"}) {
    const Sprite& s = *Sprite::Get(n);
    int x, y, w, h, partial = 0, opaque = 0;
    SpriteAtlas::PixelRegion(s, x, y, w, h);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const int a =
            SpriteAtlas::Pixels()[(static_cast<size_t>(y + j) * SpriteAtlas::kWidth + x + i) * 4 +
                                  3];
        // Alpha from 11 to 244 counts as an edge, 245 and above as solid, and 10 or less as
        // neither.
        partial += a > 10 && a < 245;
        opaque += a >= 245;
      }
    // The limits grow with the sprite: a 64 by 64 region needs more than 409 solid pixels and more
    // than 32 partial ones. A hard-edged shape would have no partial pixels.
    EXPECT_GT(opaque, w * h / 10) << n;
    EXPECT_GT(partial, w / 2) << n;
  }
}

}  // namespace
