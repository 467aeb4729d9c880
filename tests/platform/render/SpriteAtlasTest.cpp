/*
 * Checks the sprite atlas by name lookup, by texture rectangle and by reading its pixels back.
 * Lookups yield sprites whose regions must not overlap; the helpers turn a sprite and a position
 * into an index into the shared RGBA pixel array. The later tests reserve picture slots in that
 * same atlas and nothing here gives a slot back, so the test that fills it must run after the one
 * that needs two free slots.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/SpriteAtlas.h"

namespace {

const char* const kNames[] = {"white", "rounded", "circle", "ring",   "arrow",   "star",  "coin",
                              "gem",   "hand",    "lock",   "cross",  "play",    "pause", "forward",
                              "home",  "heart",   "sword",  "shield", "gradient"};

// Alpha at a point given in the sprite's own [0, 1] square (0, 0 bottom-left).
int AlphaAt(const Sprite& s, float fx, float fy) {
  int x, y, w, h;
  SpriteAtlas::PixelRegion(s, x, y, w, h);
  // The clamp keeps a coordinate of 1 inside the sprite: with w = 100, fx = 0.5 gives column 50,
  // while fx = 1 gives 100 and is pulled back to 99.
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
      // Two rectangles are apart if one ends before the other begins on either axis. Touching
      // counts as apart: u ranges 0 to 0.25 and 0.25 to 0.5 pass.
      const bool apart = s->u1 <= o->u0 || o->u1 <= s->u0 || s->v1 <= o->v0 || o->v1 <= s->v0;
      EXPECT_TRUE(apart) << n << " overlaps sprite " << o->id;
    }
    all.push_back(s);
  }
  EXPECT_EQ(Sprite::Get("white")->u0, Sprite::Get("white")->u1);  // one texel, never its edge
}

// A point in the sprite's unit square, y upwards, and whether the shape must cover it.
struct Probe {
  const char* name;
  float x, y;
  bool opaque;
};

class SpritePixels : public ::testing::TestWithParam<Probe> {};

TEST_P(SpritePixels, ShapesAreWhereTheirNamesSay) {
  const Probe& p = GetParam();
  const int a = AlphaAt(*Sprite::Get(p.name), p.x, p.y);
  // The gap between the two limits is deliberate: a probe that lands on a half-covered edge, say
  // alpha 128, fails whichever way it is declared, so probes must sit well inside or outside a
  // shape.
  if (p.opaque)
    EXPECT_GT(a, 240) << p.name << " at " << p.x << "," << p.y;
  else
    EXPECT_LT(a, 15) << p.name << " at " << p.x << "," << p.y;
}

// Pairs of probes pin down orientation as well as shape: gradient must be opaque at its bottom row
// and clear near the top, which an upside-down sprite would fail.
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
        partial += a > 10 && a < 245;
        opaque += a >= 245;
      }
    // For a 100 by 100 region this asks for over 1000 solid texels and over 50 partial ones. A
    // hard-edged shape has no partial texels, and an empty one has no solid texels.
    EXPECT_GT(opaque, w * h / 10) << n;
    EXPECT_GT(partial, w / 2) << n;
  }
}

}  // namespace

namespace {

// The texel of a picture at column i, row j counted from its top, as SetPicture takes them.
const uint8_t* PictureTexel(const Sprite& s, int i, int j) {
  int x, y, w, h;
  SpriteAtlas::PixelRegion(s, x, y, w, h);
  // Atlas rows run upwards but j runs down, hence the flip: with h = 100, j = 0 reads row y + 99
  // and j = 99 reads row y.
  return &SpriteAtlas::Pixels()[(static_cast<size_t>(y + h - 1 - j) * SpriteAtlas::kWidth + x + i) *
                                4];
}

TEST(SpriteAtlas, AReservedPictureHasItsOwnClearSlotUntilItsPixelsAreSet) {
  const Sprite* picture = SpriteAtlas::Reserve("test picture");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(SpriteAtlas::Reserve("test picture"), picture);
  EXPECT_EQ(Sprite::Get("test picture"), picture);
  EXPECT_EQ(SpriteAtlas::Reserve("ring"), Sprite::Get("ring"));  // a drawn shape stays one
  EXPECT_TRUE(SpriteAtlas::IsPicture("test picture"));
  EXPECT_FALSE(SpriteAtlas::IsPicture("ring"));
  // More reservations move no sprite already handed out and overlap none.
  const Sprite* second = SpriteAtlas::Reserve("test picture 2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Sprite::Get("test picture"), picture);
  for (std::string_view n : SpriteAtlas::Names()) {
    const Sprite* o = Sprite::Get(n);
    // Names() lists the new picture too, and a rectangle always overlaps itself.
    if (o == second) continue;
    EXPECT_TRUE(second->u1 <= o->u0 || o->u1 <= second->u0 || second->v1 <= o->v0 ||
                o->v1 <= second->v0)
        << n;
  }
  EXPECT_EQ(PictureTexel(*picture, 64, 64)[3], 0);

  const int n = SpriteAtlas::kSpriteSize;
  std::vector<uint8_t> rgba(static_cast<size_t>(n) * n * 4, 0);
  rgba[0] = 200;  // the top-left texel: red, opaque
  rgba[3] = 255;
  const int before = SpriteAtlas::Revision();
  // Both calls must be refused without raising the revision: a drawn shape cannot be overwritten,
  // and a buffer must hold exactly n * n * 4 bytes.
  EXPECT_FALSE(SpriteAtlas::SetPicture("ring", rgba));
  EXPECT_FALSE(SpriteAtlas::SetPicture("test picture", std::vector<uint8_t>(16, 255)));
  EXPECT_EQ(SpriteAtlas::Revision(), before);
  ASSERT_TRUE(SpriteAtlas::SetPicture("test picture", rgba));
  EXPECT_GT(SpriteAtlas::Revision(), before);
  EXPECT_EQ(PictureTexel(*picture, 0, 0)[0], 200);
  EXPECT_EQ(PictureTexel(*picture, 0, 0)[3], 255);
  EXPECT_EQ(PictureTexel(*picture, 1, 0)[3], 0);
  EXPECT_EQ(PictureTexel(*picture, 0, 1)[3], 0);
  EXPECT_EQ(PictureTexel(*second, 0, 0)[3], 0);  // its neighbour untouched
}

TEST(SpriteAtlas, ReservingStopsWhenTheAtlasIsFull) {
  const int slots =
      (SpriteAtlas::kWidth / SpriteAtlas::kCell) * (SpriteAtlas::kHeight / SpriteAtlas::kCell);
  int reserved = 0;
  // Each filler name is new, since reserving a known name returns its old slot and would count as
  // a success. With 64 slots and 21 taken, 43 of the 69 requests would succeed.
  for (int i = 0; i < slots + 5; ++i)
    reserved += SpriteAtlas::Reserve("filler " + std::to_string(i)) != nullptr;
  EXPECT_EQ(static_cast<int>(SpriteAtlas::Names().size()), slots);
  EXPECT_LT(reserved, slots);
  EXPECT_EQ(SpriteAtlas::Reserve("one too many"), nullptr);
}

}  // namespace
