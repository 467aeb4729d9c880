/*
 * Turns rectangles and text into triangles for Draw2DBatch, in screen pixels with y going up.
 * Quads are cut into pieces by SlicePieces, then perhaps trimmed by ClipPiece or turned in
 * EmitPieces, while a radial fill builds its own fan. Text goes line by line through DrawLine,
 * which makes one quad per glyph that has a picture and passes the edge value in the vertex mode.
 * Drawing stops early when the batch is not recording; measuring ignores that flag and needs only
 * the font, or the fallback figures without it.
 */
#include "platform/render/Draw2D.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Draw2DBatch.h"
#include "platform/render/Font.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/SpriteAtlas.h"

namespace {

// An axis-aligned piece of a picture: screen corners and the atlas corners they show.
struct Piece {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

// Looked up on the first call and the pointer kept, so the sprite must exist by then and stay
// where it is.
const Sprite& WhiteSprite() {
  static const Sprite* white = Sprite::Get("white");
  return *white;
}

// The pieces of a sprite stretched over r: one, or nine for a sliced sprite.
int SlicePieces(const Rect& r, const Sprite& s, Piece out[9]) {
  if (s.border <= 0) {
    out[0] = {r.x, r.y, r.xMax(), r.yMax(), s.u0, s.v0, s.u1, s.v1};
    return 1;
  }
  // Corners keep their pixel size, shrinking only when the rectangle is too small.
  const float bx = std::min(s.border, r.width * 0.5f), by = std::min(s.border, r.height * 0.5f);
  // Uses the full border even when bx or by shrank, so a small rectangle squeezes the corner
  // picture instead of cropping it.
  const float bu = s.border / SpriteAtlas::kWidth, bv = s.border / SpriteAtlas::kHeight;
  const float xs[4] = {r.x, r.x + bx, r.xMax() - bx, r.xMax()};
  const float ys[4] = {r.y, r.y + by, r.yMax() - by, r.yMax()};
  const float us[4] = {s.u0, s.u0 + bu, s.u1 - bu, s.u1};
  const float vs[4] = {s.v0, s.v0 + bv, s.v1 - bv, s.v1};
  int n = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Drops empty strips. With border 8 and width 10, bx is 5, both inner edges meet at 5 and
      // the middle column vanishes.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      out[n++] = {xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]};
    }
  return n;
}

// Cuts a piece down to the window [lo, hi] along x (axis 0) or y (axis 1).
bool ClipPiece(Piece& p, int axis, float lo, float hi) {
  float& a0 = axis == 0 ? p.x0 : p.y0;
  float& a1 = axis == 0 ? p.x1 : p.y1;
  float& t0 = axis == 0 ? p.u0 : p.v0;
  float& t1 = axis == 0 ? p.u1 : p.v1;
  const float n0 = std::max(a0, lo), n1 = std::min(a1, hi);
  if (n1 <= n0) return false;
  // Positive here, since the kept window is not empty. The atlas range is cut in proportion: a
  // piece from 0 to 10 showing 0.2 to 0.7, cut at 4, ends at 0.2 + 0.5 * 0.4 = 0.4. Both new
  // values are worked out before the references overwrite the old ones.
  const float len = a1 - a0;
  const float nt0 = t0 + (t1 - t0) * (n0 - a0) / len;
  const float nt1 = t0 + (t1 - t0) * (n1 - a0) / len;
  a0 = n0;
  a1 = n1;
  t0 = nt0;
  t1 = nt1;
  return true;
}

Draw2DBatch::Vertex V(float x, float y, float u, float v, Color c, float mode = 0) {
  return {x, y, u, v, c.r, c.g, c.b, c.a, mode};
}

// Emits pieces as triangles, optionally turned about `pivot`.
void EmitPieces(const Piece* pieces, int n, Color c, float degrees, Vector2 pivot) {
  Draw2DBatch& b = Draw2DBatch::Instance();
  const float rad = degrees * Mathf::kDeg2Rad;
  const float cs = std::cos(rad), sn = std::sin(rad);
  // Unturned pieces skip the arithmetic and keep their exact coordinates.
  const bool turn = degrees != 0.0f;
  auto place = [&](float x, float y, float u, float v) {
    if (turn) {
      const float dx = x - pivot.x, dy = y - pivot.y;
      x = pivot.x + dx * cs - dy * sn;
      y = pivot.y + dx * sn + dy * cs;
    }
    return V(x, y, u, v, c);
  };
  for (int i = 0; i < n; ++i) {
    const Piece& p = pieces[i];
    auto v00 = place(p.x0, p.y0, p.u0, p.v0), v10 = place(p.x1, p.y0, p.u1, p.v0),
         v11 = place(p.x1, p.y1, p.u1, p.v1), v01 = place(p.x0, p.y1, p.u0, p.v1);
    // Both triangles run counter-clockwise with y up and share the diagonal from v00 to v11.
    b.Triangle(v00, v10, v11);
    b.Triangle(v00, v11, v01);
  }
}

bool Recording() {
  return Draw2DBatch::Instance().recording;
}

// Rough metrics for a machine without the font: keeps layout sensible.
constexpr float kFallbackAdvance = 0.6f, kFallbackAscent = 0.76f, kFallbackLine = 1.17f;

// Calls fn at least once, even for empty text, and a trailing '\n' yields a last empty line: "a\n"
// gives "a" and "".
template <class Fn>
void ForEachLine(std::string_view text, Fn fn) {
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    fn(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

// Sums advances and kerning in font units and scales once at the end. GetGlyph bakes nothing, so
// measuring leaves the atlas alone. Without a font each code point counts the same: 5 of them at
// 20 pixels measure 5 * 0.6 * 20 = 60.
float LineWidth(std::string_view line, float pixelSize, bool bold) {
  Font* f = Font::Get(bold);
  size_t pos = 0;
  if (!f) {
    int n = 0;
    while (pos < line.size()) {
      Font::NextCodepoint(line, pos);
      ++n;
    }
    return n * kFallbackAdvance * pixelSize;
  }
  float units = 0;
  const Font::Glyph* prev = nullptr;
  while (pos < line.size()) {
    const Font::Glyph& g = f->GetGlyph(Font::NextCodepoint(line, pos));
    if (prev) units += f->Kerning(*prev, g);
    units += g.advance;
    prev = &g;
  }
  return units * f->ScaleFor(pixelSize);
}

void DrawLine(std::string_view line, Vector2 pen, float pixelSize, Color c, bool bold, float edge) {
  Font* f = Font::Get(bold);
  if (!f) return;
  Draw2DBatch& b = Draw2DBatch::Instance();
  const float scale = f->ScaleFor(pixelSize);
  // Pictures are measured in bake pixels but advances in font units, hence two factors; for 24
  // pixel text k is 24 / 48 = 0.5.
  const float k = pixelSize / Font::kBakeSize;  // bake pixels to screen pixels
  const float iw = 1.0f / GlyphAtlas::kWidth, ih = 1.0f / GlyphAtlas::kHeight;
  float x = pen.x;
  const Font::Glyph* prev = nullptr;
  size_t pos = 0;
  while (pos < line.size()) {
    const uint32_t cp = Font::NextCodepoint(line, pos);
    const Font::Glyph& g = f->GetBakedGlyph(cp);
    if (prev) x += f->Kerning(*prev, g) * scale;
    if (g.hasPicture) {
      const float x0 = x + g.offsetX * k, x1 = x0 + g.width * k;
      // offsetY counts downwards from the baseline while the screen counts upwards, so it is
      // subtracted: -36 at k 0.5 puts the top 18 pixels above the pen. Atlas rows also run
      // downwards, so vTop goes with the smaller row.
      const float top = pen.y - g.offsetY * k, bottom = top - g.height * k;
      const float u0 = g.atlasX * iw, u1 = (g.atlasX + g.width) * iw;
      const float vTop = g.atlasY * ih, vBottom = (g.atlasY + g.height) * ih;
      auto a = V(x0, bottom, u0, vBottom, c, edge), bb = V(x1, bottom, u1, vBottom, c, edge),
           cc = V(x1, top, u1, vTop, c, edge), d = V(x0, top, u0, vTop, c, edge);
      b.Triangle(a, bb, cc);
      b.Triangle(a, cc, d);
    }
    // Blanks and glyphs that found no room in the atlas still move the pen, which keeps drawn text
    // in step with LineWidth.
    x += g.advance * scale;
    prev = &g;
  }
}

void DrawText(std::string_view utf8, Vector2 position, float pixelSize, Color c, bool bold,
              float edge) {
  if (!Recording() || pixelSize <= 0 || c.a <= 0) return;
  // Line height comes from the regular font, so bold and regular text step down equally.
  const float line = Draw2D::LineHeight(pixelSize);
  Vector2 pen = position;
  ForEachLine(utf8, [&](std::string_view l) {
    DrawLine(l, pen, pixelSize, c, bold, edge);
    pen.y -= line;
  });
}

}  // namespace

void Draw2D::Quad(const Rect& r, Color c, const Sprite* sprite) {
  if (!Recording() || r.width <= 0 || r.height <= 0) return;
  Piece pieces[9];
  const int n = SlicePieces(r, sprite ? *sprite : WhiteSprite(), pieces);
  EmitPieces(pieces, n, c, 0, {});
}

void Draw2D::RotatedQuad(const Rect& r, float degrees, Color c, const Sprite* sprite) {
  if (!Recording() || r.width <= 0 || r.height <= 0) return;
  Piece pieces[9];
  const int n = SlicePieces(r, sprite ? *sprite : WhiteSprite(), pieces);
  EmitPieces(pieces, n, c, degrees, r.center());
}

void Draw2D::FilledQuad(const Rect& r, Color c, const Sprite* sprite, float fillAmount,
                        FillMethod method, int origin) {
  if (!Recording() || r.width <= 0 || r.height <= 0) return;
  fillAmount = Mathf::Clamp01(fillAmount);
  if (fillAmount <= 0) return;
  const Sprite& s = sprite ? *sprite : WhiteSprite();
  if (method != FillMethod::Radial360) {
    Piece pieces[9];
    const int n = SlicePieces(r, s, pieces);
    const int axis = method == FillMethod::Horizontal ? 0 : 1;
    const float start = axis == 0 ? r.x : r.y, size = axis == 0 ? r.width : r.height;
    // Any origin other than 0 fills from the far end. For x 100, width 200 and amount 0.25, origin
    // 0 keeps 100 to 150 and origin 1 keeps 250 to 300. Clipping follows slicing, so a partly
    // filled bar shows its borders cut off rather than squashed.
    const float lo = origin == 0 ? start : start + size * (1.0f - fillAmount);
    const float hi = origin == 0 ? start + size * fillAmount : start + size;
    Piece kept[9];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      Piece p = pieces[i];
      if (ClipPiece(p, axis, lo, hi)) kept[m++] = p;
    }
    EmitPieces(kept, m, c, 0, {});
    return;
  }
  // Radial: a fan from the centre, clockwise from the origin side (0 top, 1 right,
  // 2 bottom, 3 left). The picture is stretched, not sliced.
  Draw2DBatch& b = Draw2DBatch::Instance();
  const Vector2 centre = r.center();
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  // Finds where a ray from the centre leaves the rectangle: the nearer of the distances to the
  // vertical and the horizontal side. A direction nearly parallel to a side skips that side; sine
  // and cosine are never both near zero, so t is always set.
  auto edgePoint = [&](float angle) {
    // Clockwise from straight up.
    const float dx = std::sin(angle), dy = std::cos(angle);
    float t = 1e30f;
    if (std::fabs(dx) > 1e-6f) t = std::min(t, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f) t = std::min(t, hh / std::fabs(dy));
    const float x = centre.x + dx * t, y = centre.y + dy * t;
    const float u = s.u0 + (s.u1 - s.u0) * (x - r.x) / r.width;
    const float v = s.v0 + (s.v1 - s.v0) * (y - r.y) / r.height;
    return V(x, y, u, v, c);
  };
  const float twoPi = 2.0f * Mathf::kPi;
  // Each origin step is a quarter turn, so origin 1 with amount 0.5 sweeps from 90 to 270 degrees.
  const float a0 = (origin & 3) * 0.5f * Mathf::kPi, a1 = a0 + fillAmount * twoPi;
  // Corner directions, where the outline bends.
  const float corner = std::atan2(hw, hh);
  const float corners[4] = {corner, Mathf::kPi - corner, Mathf::kPi + corner, twoPi - corner};
  std::vector<float> angles{a0};
  // The sweep can pass a full turn, so corners are tried again 360 degrees on. From origin 3 with
  // amount 0.5 it runs from 270 to 450 degrees, and a square's top right corner at 45 is found as
  // 405. A missed corner would be cut off by a straight chord.
  for (int turn = 0; turn < 2; ++turn)
    for (float ca : corners) {
      const float a = ca + turn * twoPi;
      if (a > a0 && a < a1) angles.push_back(a);
    }
  angles.push_back(a1);
  std::sort(angles.begin(), angles.end());
  const auto mid = V(centre.x, centre.y, (s.u0 + s.u1) * 0.5f, (s.v0 + s.v1) * 0.5f, c);
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    if (angles[i + 1] - angles[i] < 1e-6f) continue;
    // Angles grow clockwise, so the later point goes first to give the same winding as the quads.
    b.Triangle(mid, edgePoint(angles[i + 1]), edgePoint(angles[i]));
  }
}

void Draw2D::Text(std::string_view utf8, Vector2 position, float pixelSize, Color c, bool bold) {
  DrawText(utf8, position, pixelSize, c, bold, 0.5f);
}

void Draw2D::TextOutline(std::string_view utf8, Vector2 position, float pixelSize, Color c,
                         Color outline, float outlinePixels, bool bold) {
  if (outlinePixels > 0) {
    // Push the glyph edge outwards: distance values fall by 128/padding per bake pixel.
    const float bakePixels = outlinePixels * Font::kBakeSize / std::max(pixelSize, 1.0f);
    // For 24 pixel text a 2 pixel rim is 4 bake pixels, giving 0.5 - 4 * 0.5 / 6, about 0.17. The
    // floor keeps the mode above 0, which would select the sprite atlas, and limits the rim to
    // just under the baked padding.
    const float edge = std::max(0.02f, 0.5f - bakePixels * 0.5f / Font::kBakePadding);
    // The whole rim goes down first, so no glyph's rim covers a neighbour's face.
    DrawText(utf8, position, pixelSize, outline, bold, edge);
  }
  DrawText(utf8, position, pixelSize, c, bold, 0.5f);
}

float Draw2D::TextWidth(std::string_view utf8, float pixelSize, bool bold) {
  float w = 0;
  ForEachLine(utf8, [&](std::string_view l) { w = std::max(w, LineWidth(l, pixelSize, bold)); });
  return w;
}

float Draw2D::Ascent(float pixelSize) {
  Font* f = Font::Get(false);
  return f ? f->ascent() * f->ScaleFor(pixelSize) : kFallbackAscent * pixelSize;
}

float Draw2D::LineHeight(float pixelSize) {
  Font* f = Font::Get(false);
  // Descent is negative below the baseline, so subtracting it adds to the height.
  return f ? (f->ascent() - f->descent() + f->lineGap()) * f->ScaleFor(pixelSize)
           : kFallbackLine * pixelSize;
}

void Draw2D::PushClip(const Rect& r) {
  Draw2DBatch::Instance().PushClip(r);
}

void Draw2D::PopClip() {
  Draw2DBatch::Instance().PopClip();
}
