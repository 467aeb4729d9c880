/*
 * Paints the interface sprites from signed distance formulas into one RGBA image and hands out
 * where each one sits. Definitions lists the built-in shapes; the first call into Data gives each
 * a slot and texture coordinates without drawing a pixel. Pixels or SetPicture, whichever comes
 * first, runs Paint, which rasterises the shapes once. Reserve appends further slots that stay
 * clear until SetPicture copies an image in and raises the revision. The state is one static
 * AtlasData, where an index means the same sprite in defs, sprites and names and also fixes its
 * slot, so entries are only ever appended.
 */
#include "platform/render/SpriteAtlas.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>

#include "platform/math/Mathf.h"
#include "platform/math/Vector2.h"

namespace {

// ---- signed distances in sprite space: [-1, 1] across the drawing area, y up.

float Length(Vector2 v) {
  return v.magnitude();
}

// Like the other shape functions here, negative inside, zero on the outline and positive outside,
// which is what Composite turns into coverage.
float Circle(Vector2 p, Vector2 c, float r) {
  return Length(p - c) - r;
}

// `half` includes the rounded corners, so r must not exceed either half extent. With half 32, r 22
// and a point 31.5 right of the centre, q is (21.5, -10), the outside part is 21.5 long, and the
// result is -0.5: half a unit inside the edge.
float RoundRect(Vector2 p, Vector2 c, Vector2 half, float r) {
  Vector2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
  Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A line from a to b thickened by r, with round ends because h is clamped to the segment. The two
// ends must differ, or the division is by zero.
float Segment(Vector2 p, Vector2 a, Vector2 b, float r) {
  Vector2 pa = p - a, ba = b - a;
  float h = Mathf::Clamp01(Vector2::Dot(pa, ba) / Vector2::Dot(ba, ba));
  return Length(pa - ba * h) - r;
}

// Exact distance to a simple polygon (even-odd rule).
float Polygon(Vector2 p, std::initializer_list<Vector2> pts, float round = 0) {
  std::vector<Vector2> v(pts);
  const size_t n = v.size();
  // Distances stay squared through the loop, so a single square root at the end is enough.
  float d = Vector2::Dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    Vector2 e = v[j] - v[i], w = p - v[i];
    // From the nearest point of this edge to p. Neighbouring points must differ, as a zero-length
    // edge would divide by zero.
    Vector2 b = w - e * Mathf::Clamp01(Vector2::Dot(w, e) / Vector2::Dot(e, e));
    d = std::min(d, Vector2::Dot(b, b));
    // The sign flips for each edge that p's horizontal line crosses on one side of p, so an odd
    // number of flips means inside. Pairing >= with < counts a corner lying exactly at p's height
    // once rather than twice.
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  // `round` moves the outline outwards and rounds its corners: the right tip of "play" at x =
  // 0.72, with 0.1, reaches 0.82.
  return s * std::sqrt(d) - round;
}

float Heart(Vector2 p) {
  // Unit heart with its point at the origin and its lobes near y = 1.
  p.x = std::fabs(p.x);
  auto dot2 = [](Vector2 v) { return Vector2::Dot(v, v); };
  // Above the line x + y = 1 the outline is an arc around (0.25, 0.75); below it, the nearest
  // point is either the notch at (0, 1) or on the straight side x = y.
  if (p.y + p.x > 1.0f) return std::sqrt(dot2(p - Vector2{0.25f, 0.75f})) - std::sqrt(2.0f) / 4.0f;
  float m = std::max(p.x + p.y, 0.0f) * 0.5f;
  return std::sqrt(std::min(dot2(p - Vector2{0.0f, 1.0f}), dot2(p - Vector2{m, m}))) *
         Mathf::Sign(p.x - p.y);
}

// The smaller distance wins, so a point inside either shape is inside the result.
float Union(float a, float b) {
  return std::min(a, b);
}
// Inside a but outside b: negating b's distance turns its inside out.
float Subtract(float a, float b) {
  return std::max(a, -b);
}

// ---- painting

struct Rgba {
  // White with zero alpha, so a pixel that no layer touches keeps white colour under its
  // transparency.
  float r = 1, g = 1, b = 1, a = 0;
};

// One paint step: a shape (distance in sprite units) and the grey it paints.
// A hole clears what lies below instead.
struct Layer {
  // Layers are painted in list order, so a later one lies on top and a hole cuts only what came
  // before it.
  std::function<float(Vector2)> shape;
  float grey = 1.0f;
  bool hole = false;
};

struct SpriteDef {
  std::string_view name;
  std::vector<Layer> layers;
  // Special fills that are not shapes; a picture is set from outside.
  enum class Kind { Shapes, White, Gradient, Rounded, Picture } kind = Kind::Shapes;
};

// Blends the layers from bottom to top with colour not premultiplied by alpha. Only out.r is read
// back because the three channels are equal.
Rgba Composite(const std::vector<Layer>& layers, Vector2 p, float pixelsPerUnit) {
  Rgba out;
  for (const Layer& l : layers) {
    // Turns distance into a one-pixel soft edge: a pixel centre on the outline gets 0.5, half a
    // pixel inside gets 1, half a pixel outside gets 0.
    const float cov = Mathf::Clamp01(0.5f - l.shape(p) * pixelsPerUnit);
    if (cov <= 0) continue;
    if (l.hole) {
      out.a *= 1.0f - cov;
      continue;
    }
    const float a = cov + out.a * (1.0f - cov);
    // Dividing by the combined alpha keeps the grey independent of coverage. Grey 0.72 at half
    // coverage over opaque 1.0 gives alpha 1 and grey 0.86. The lower bound keeps the division
    // from reaching zero.
    const float g = (l.grey * cov + out.r * out.a * (1.0f - cov)) / std::max(a, 1e-6f);
    out = {g, g, g, a};
  }
  return out;
}

// The order here sets each sprite's id and slot, so inserting an entry shifts those after it.
std::vector<SpriteDef> Definitions() {
  using V = Vector2;
  std::vector<SpriteDef> d;
  d.push_back({"white", {}, SpriteDef::Kind::White});
  d.push_back({"rounded", {}, SpriteDef::Kind::Rounded});
  d.push_back({"circle", {{[](V p) { return Circle(p, {0, 0}, 0.97f); }}}});
  // The absolute value turns a disc into a band around its outline, here from radius 0.75 to 0.97.
  d.push_back({"ring", {{[](V p) { return std::fabs(Circle(p, {0, 0}, 0.86f)) - 0.11f; }}}});
  d.push_back({"arrow", {{[](V p) {
                 return Union(Polygon(p, {{-0.8f, 0.05f}, {0.8f, 0.05f}, {0, 0.9f}}, 0.06f),
                              RoundRect(p, {0, -0.35f}, {0.28f, 0.5f}, 0.08f));
               }}}});
  auto star = [](V p, float outer, float inner) {
    std::vector<V> pts;
    for (int i = 0; i < 10; ++i) {
      // Starts at the top and steps 36 degrees, with outer tips on even points and inner corners
      // on odd ones.
      float a = Mathf::kPi * 0.5f + i * Mathf::kPi / 5.0f;
      float r = (i % 2 == 0) ? outer : inner;
      pts.push_back({std::cos(a) * r, std::sin(a) * r - 0.04f});
    }
    return Polygon(
        p, {pts[0], pts[1], pts[2], pts[3], pts[4], pts[5], pts[6], pts[7], pts[8], pts[9]}, 0.04f);
  };
  // The helper is captured by value because the stored function outlives this call's local
  // variables.
  d.push_back({"star", {{[star](V p) { return star(p, 0.92f, 0.42f); }}}});
  d.push_back({"coin",
               {{[](V p) {
                   return Circle(p, {0, 0}, 0.95f);
                 },
                 1.0f},
                {[](V p) {
                   return std::fabs(Circle(p, {0, 0}, 0.72f)) - 0.06f;
                 },
                 0.72f},
                {[star](V p) { return star(p, 0.45f, 0.2f); }, 0.8f}}});
  // The facets cover parts of the 0.85 body; the triangle between them, below the table, keeps the
  // body's grey.
  d.push_back(
      {"gem",
       {{[](V p) {
           return Polygon(
               p, {{-0.9f, 0.3f}, {-0.45f, 0.75f}, {0.45f, 0.75f}, {0.9f, 0.3f}, {0, -0.85f}},
               0.03f);
         },
         0.85f},
        {[](V p) {  // the table on top
           return Polygon(p, {{-0.45f, 0.75f}, {0.45f, 0.75f}, {0.3f, 0.3f}, {-0.3f, 0.3f}});
         },
         1.0f},
        {[](V p) {  // a darker facet on the right
           return Polygon(p, {{0.3f, 0.3f}, {0.9f, 0.3f}, {0, -0.85f}});
         },
         0.65f},
        {[](V p) {  // a light facet on the left
           return Polygon(p, {{-0.9f, 0.3f}, {-0.3f, 0.3f}, {0, -0.85f}});
         },
         0.95f}}});
  auto hand = [](V p) {
    float palm = RoundRect(p, {0.05f, -0.35f}, {0.42f, 0.4f}, 0.2f);
    float index = Segment(p, {-0.2f, -0.1f}, {-0.2f, 0.78f}, 0.13f);
    float thumb = Segment(p, {-0.38f, -0.35f}, {-0.62f, -0.02f}, 0.12f);
    float knuckles = Union(Segment(p, {0.05f, -0.05f}, {0.05f, 0.08f}, 0.12f),
                           Segment(p, {0.29f, -0.1f}, {0.29f, 0.02f}, 0.12f));
    return Union(Union(palm, index), Union(thumb, knuckles));
  };
  // The same hand grown by 0.09, nearly 6 pixels, lies beneath in dark grey and shows as an
  // outline around the light one.
  d.push_back({"hand",
               {{[hand](V p) { return hand(p) - 0.09f; }, 0.25f},
                {[hand](V p) { return hand(p); }, 1.0f}}});
  d.push_back(
      {"lock",
       {{[](V p) {
           return Subtract(std::fabs(Circle(p, {0, 0.25f}, 0.42f)) - 0.12f,
                           RoundRect(p, {0, -0.2f}, {1, 0.45f}, 0));
         },
         0.75f},
        {[](V p) {
           return RoundRect(p, {0, -0.38f}, {0.7f, 0.52f}, 0.14f);
         },
         1.0f},
        {[](V p) {
           return Union(
               Circle(p, {0, -0.28f}, 0.13f),
               Polygon(p, {{-0.07f, -0.3f}, {0.07f, -0.3f}, {0.11f, -0.62f}, {-0.11f, -0.62f}}));
         },
         0.3f}}});
  d.push_back({"cross", {{[](V p) {
                 return Union(Segment(p, {-0.62f, -0.62f}, {0.62f, 0.62f}, 0.17f),
                              Segment(p, {-0.62f, 0.62f}, {0.62f, -0.62f}, 0.17f));
               }}}});
  d.push_back({"play", {{[](V p) {
                 return Polygon(p, {{-0.5f, -0.72f}, {0.72f, 0}, {-0.5f, 0.72f}}, 0.1f);
               }}}});
  d.push_back({"pause", {{[](V p) {
                 return Union(RoundRect(p, {-0.34f, 0}, {0.2f, 0.75f}, 0.08f),
                              RoundRect(p, {0.34f, 0}, {0.2f, 0.75f}, 0.08f));
               }}}});
  d.push_back({"forward", {{[](V p) {
                 return Union(Polygon(p, {{-0.88f, -0.6f}, {0.0f, 0}, {-0.88f, 0.6f}}, 0.07f),
                              Polygon(p, {{0.0f, -0.6f}, {0.88f, 0}, {0.0f, 0.6f}}, 0.07f));
               }}}});
  d.push_back({"home",
               {{[](V p) {
                   float roof = Polygon(p, {{-0.92f, 0.05f}, {0, 0.85f}, {0.92f, 0.05f}}, 0.05f);
                   float body = RoundRect(p, {0, -0.4f}, {0.6f, 0.48f}, 0.06f);
                   return Union(roof, body);
                 },
                 1.0f},
                {[](V p) {
                   // The door, cut out of the house as a hole; its grey is not used. It has to
                   // follow the layer it cuts.
                   return RoundRect(p, {0, -0.55f}, {0.17f, 0.33f}, 0.05f);
                 },
                 0, true}}});
  // The point is scaled down to the unit heart and the distance scaled back up, so the edge stays
  // one pixel soft.
  d.push_back({"heart", {{[](V p) { return Heart((p + V{0, 0.8f}) * (1.0f / 1.55f)) * 1.55f; }}}});
  d.push_back({"sword", {{[](V p) {
                 // Drawn upright, then the whole picture is turned 45 degrees.
                 const float c = std::cos(Mathf::kPi / 4), s = std::sin(Mathf::kPi / 4);
                 // Turning the sample point leaves distances unchanged. The blade's tip at q = (0,
                 // 1) lands at the upper left, near (-0.71, 0.71).
                 V q{c * p.x + s * p.y, -s * p.x + c * p.y};
                 float blade = Polygon(
                     q,
                     {{-0.12f, -0.35f}, {0.12f, -0.35f}, {0.12f, 0.8f}, {0, 1.0f}, {-0.12f, 0.8f}});
                 float guard = RoundRect(q, {0, -0.42f}, {0.38f, 0.07f}, 0.05f);
                 float grip = RoundRect(q, {0, -0.68f}, {0.07f, 0.22f}, 0.03f);
                 float pommel = Circle(q, {0, -0.92f}, 0.1f);
                 return Union(Union(blade, guard), Union(grip, pommel));
               }}}});
  auto shield = [](V p) {
    float top = RoundRect(p, {0, 0.35f}, {0.78f, 0.52f}, 0.12f);
    // The lower half narrows to a point: the intersection of two big circles.
    float lower = std::max(Circle(p, {0.75f, 0.25f}, 1.55f), Circle(p, {-0.75f, 0.25f}, 1.55f));
    // Cuts the lens off at y = 0.4, within the upper panel; otherwise it would rise above the
    // panel's flat top.
    lower = std::max(lower, p.y - 0.4f);
    return Union(top, lower);
  };
  d.push_back({"shield",
               {{[shield](V p) { return shield(p); }, 1.0f},
                {[shield](V p) { return std::fabs(shield(p * 1.25f) / 1.25f) - 0.04f; }, 0.7f}}});
  d.push_back({"gradient", {}, SpriteDef::Kind::Gradient});
  return d;
}

// Sprites and definitions live in deques: reserving a picture never moves a sprite that a
// caller already holds.
struct AtlasData {
  // Grows in step with sprites and names; IndexOf searches names and its result indexes the other
  // two.
  std::deque<SpriteDef> defs;
  std::deque<Sprite> sprites;
  std::deque<std::string> pictureNames;  // what the reserved pictures' names point into
  std::vector<std::string_view> names;
  std::vector<uint8_t> pixels;
  bool painted = false;
  int revision = 0;
};

// Whole cells only: 1024 / 136 gives 7 columns and 7 rows, 49 slots.
constexpr int kColumns = SpriteAtlas::kWidth / SpriteAtlas::kCell;
constexpr int kSlots = kColumns * (SpriteAtlas::kHeight / SpriteAtlas::kCell);

// The top-left pixel of slot i's drawing area.
void SlotOrigin(size_t i, int& x, int& y) {
  // Leaves 4 clear pixels on each side of the drawing area, so filtering does not pick up a
  // neighbour. Slot 19 is column 5, row 2, with its origin at (684, 276).
  const int pad = (SpriteAtlas::kCell - SpriteAtlas::kSpriteSize) / 2;
  x = static_cast<int>(i) % kColumns * SpriteAtlas::kCell + pad;
  y = static_cast<int>(i) / kColumns * SpriteAtlas::kCell + pad;
}

// Must be called once per definition, in order, since it appends: i has to equal the current size
// of sprites.
void AddSprite(AtlasData& a, size_t i) {
  int x = 0, y = 0;
  SlotOrigin(i, x, y);
  int w = SpriteAtlas::kSpriteSize, h = SpriteAtlas::kSpriteSize;
  Sprite s;
  s.id = static_cast<int>(i);
  switch (a.defs[i].kind) {
    case SpriteDef::Kind::White:
      // Sample the middle only, so filtering never reaches the slot's edge.
      s.u0 = s.u1 = (x + w * 0.5f) / SpriteAtlas::kWidth;
      s.v0 = s.v1 = (y + h * 0.5f) / SpriteAtlas::kHeight;
      break;
    case SpriteDef::Kind::Rounded:
      w = h = SpriteAtlas::kRoundedSize;
      // The 22-pixel corner plus 2, so the curve lies wholly within the unstretched corner pieces.
      s.border = SpriteAtlas::kRoundedRadius + 2;
      [[fallthrough]];
    default:
      s.u0 = static_cast<float>(x) / SpriteAtlas::kWidth;
      s.v0 = static_cast<float>(y) / SpriteAtlas::kHeight;
      s.u1 = static_cast<float>(x + w) / SpriteAtlas::kWidth;
      s.v1 = static_cast<float>(y + h) / SpriteAtlas::kHeight;
  }
  a.sprites.push_back(s);
  a.names.push_back(a.defs[i].name);
}

// Builds the layout on first use and keeps it until the program ends, so sprite pointers handed
// out stay valid.
AtlasData& Data() {
  static AtlasData data = [] {
    AtlasData a;
    for (SpriteDef& d : Definitions()) a.defs.push_back(std::move(d));
    for (size_t i = 0; i < a.defs.size(); ++i) AddSprite(a, i);
    return a;
  }();
  return data;
}

int IndexOf(const AtlasData& a, std::string_view name) {
  for (size_t i = 0; i < a.names.size(); ++i)
    if (a.names[i] == name) return static_cast<int>(i);
  return -1;
}

// Clears the whole image first, so running it again would wipe pictures already set; callers check
// `painted` before calling.
void Paint(AtlasData& a) {
  a.pixels.assign(static_cast<size_t>(SpriteAtlas::kWidth) * SpriteAtlas::kHeight * 4, 0);
  // Transparent texels carry white so filtered edges never darken.
  for (size_t i = 0; i < a.pixels.size(); i += 4)
    a.pixels[i] = a.pixels[i + 1] = a.pixels[i + 2] = 255;
  for (size_t i = 0; i < a.defs.size(); ++i) {
    const SpriteDef& def = a.defs[i];
    // A picture stays clear until it is set.
    if (def.kind == SpriteDef::Kind::Picture) continue;
    int x0 = 0, y0 = 0;
    SlotOrigin(i, x0, y0);
    const int size =
        def.kind == SpriteDef::Kind::Rounded ? SpriteAtlas::kRoundedSize : SpriteAtlas::kSpriteSize;
    const float half = size * 0.5f;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        Rgba c;
        // The pixel's centre mapped to sprite space: in a 128-pixel sprite, column 0 is at -0.992
        // and column 127 at 0.992.
        const Vector2 p{(x + 0.5f - half) / half, (y + 0.5f - half) / half};
        switch (def.kind) {
          case SpriteDef::Kind::White:
            c = {1, 1, 1, 1};
            break;
          case SpriteDef::Kind::Gradient:
            // Opaque at the bottom, fading out towards the top.
            c = {1, 1, 1, 1.0f - (y + 0.5f) / size};
            break;
          case SpriteDef::Kind::Rounded: {
            const float r = static_cast<float>(SpriteAtlas::kRoundedRadius);
            // Measured in pixels rather than sprite units, so the distance goes into coverage
            // without scaling.
            const float dpx =
                RoundRect({x + 0.5f - half, y + 0.5f - half}, {0, 0}, {half, half}, r);
            c = {1, 1, 1, Mathf::Clamp01(0.5f - dpx)};
            break;
          }
          case SpriteDef::Kind::Shapes:
            // `half` is also the pixels per sprite unit, as a sprite spans two units: 64 for the
            // drawn shapes.
            c = Composite(def.layers, p, half);
            break;
          case SpriteDef::Kind::Picture:
            break;
        }
        uint8_t* px = &a.pixels[(static_cast<size_t>(y0 + y) * SpriteAtlas::kWidth + x0 + x) * 4];
        px[0] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.r) * 255));
        px[1] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.g) * 255));
        px[2] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.b) * 255));
        px[3] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.a) * 255));
      }
  }
  a.painted = true;
}

}  // namespace

const Sprite* SpriteAtlas::Find(std::string_view name) {
  AtlasData& a = Data();
  const int i = IndexOf(a, name);
  return i < 0 ? nullptr : &a.sprites[i];
}

const std::vector<std::string_view>& SpriteAtlas::Names() {
  return Data().names;
}

const std::vector<uint8_t>& SpriteAtlas::Pixels() {
  AtlasData& a = Data();
  if (!a.painted) Paint(a);
  return a.pixels;
}

// The inverse of AddSprite's coordinates, rounded to undo float error. "white" gives a width and
// height of 0, because its coordinates are a single point.
void SpriteAtlas::PixelRegion(const Sprite& s, int& x, int& y, int& w, int& h) {
  x = static_cast<int>(std::lround(s.u0 * kWidth));
  y = static_cast<int>(std::lround(s.v0 * kHeight));
  w = static_cast<int>(std::lround((s.u1 - s.u0) * kWidth));
  h = static_cast<int>(std::lround((s.v1 - s.v0) * kHeight));
}

const Sprite* SpriteAtlas::Reserve(std::string_view name) {
  AtlasData& a = Data();
  // Comes before the capacity check, so known names, drawn shapes included, are still found when
  // the atlas is full.
  if (const Sprite* existing = Find(name)) return existing;
  if (name.empty() || static_cast<int>(a.defs.size()) >= kSlots) return nullptr;
  // The deque keeps each string where it is, so the name can point into it.
  a.pictureNames.emplace_back(name);
  a.defs.push_back({a.pictureNames.back(), {}, SpriteDef::Kind::Picture});
  // No repaint or revision change is needed: the slot's pixels are clear already, or will be when
  // Paint runs.
  AddSprite(a, a.defs.size() - 1);
  return &a.sprites.back();
}

bool SpriteAtlas::IsPicture(std::string_view name) {
  AtlasData& a = Data();
  const int i = IndexOf(a, name);
  return i >= 0 && a.defs[i].kind == SpriteDef::Kind::Picture;
}

bool SpriteAtlas::SetPicture(std::string_view name, const std::vector<uint8_t>& rgba) {
  AtlasData& a = Data();
  const int i = IndexOf(a, name);
  if (i < 0 || a.defs[i].kind != SpriteDef::Kind::Picture ||
      rgba.size() != static_cast<size_t>(kSpriteSize) * kSpriteSize * 4)
    return false;
  // Paint has to run before the copy; otherwise the first call to Pixels would paint later and
  // erase this picture.
  if (!a.painted) Paint(a);
  int x0 = 0, y0 = 0;
  SlotOrigin(static_cast<size_t>(i), x0, y0);
  // The atlas's row 0 is at v = 0, which quads draw at the bottom: the picture's top row goes
  // to the slot's last row.
  const size_t row = static_cast<size_t>(kSpriteSize) * 4;
  for (int y = 0; y < kSpriteSize; ++y)
    std::copy(
        rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
        rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
        a.pixels.begin() + static_cast<std::ptrdiff_t>(
                               (static_cast<size_t>(y0 + kSpriteSize - 1 - y) * kWidth + x0) * 4));
  ++a.revision;
  return true;
}

int SpriteAtlas::Revision() {
  return Data().revision;
}
