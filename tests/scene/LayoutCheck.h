#pragma once
// What a player reads at a glance, checked on the interface as it is drawn this frame: every
// label inside its box, every control on screen and clear of the others, every tutorial hint
// on its own page and off the controls it does not point at.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"

namespace LayoutCheck {

// Controls keep this share of the screen's width from every edge: the rounded corners and the
// bezel of a phone eat a few pixels, and a button flush with the edge reads as cut off.
constexpr float kSafeMargin = 0.015f;
// A label keeps this share of its letters' size clear of its box's edges.
constexpr float kTextPadding = 0.15f;

inline Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
// Overlapping by more than a hairline on both axes.
inline bool Overlap(const Rect& a, const Rect& b) {
  const Rect i = Intersect(a, b);
  return i.width > 1.5f && i.height > 1.5f;
}
inline bool Inside(const Rect& inner, const Rect& outer, float pad = 0) {
  return inner.x >= outer.x + pad - 0.5f && inner.y >= outer.y + pad - 0.5f &&
         inner.xMax() <= outer.xMax() - pad + 0.5f && inner.yMax() <= outer.yMax() - pad + 0.5f;
}
inline bool Below(const Transform& t, const Transform& ancestor) {
  for (const Transform* p = &t; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}
inline std::string PathOf(const Transform& t) {
  std::string path = t.gameObject().name();
  for (const Transform* p = t.parent(); p; p = p->parent())
    path = p->gameObject().name() + "/" + path;
  return path;
}
inline std::string Quote(const Text& text) {
  std::string s = text.visibleText();
  std::replace(s.begin(), s.end(), '\n', ' ');
  return "\"" + s + "\"";
}

inline bool OnScreenCanvas(const UiElement& e) {
  return e.canvas && e.canvas->renderMode == RenderMode::ScreenSpace;
}
inline float Alpha(const UiElement& e) {
  return e.graphic->color.a * e.tint.a;
}
inline Rect Visible(const UiElement& e) {
  return e.clipped ? Intersect(e.screenRect, e.clip) : e.screenRect;
}

// A control as drawn: its hit area, and whether a press can reach it (nothing drawn over it).
struct Control {
  const Selectable* selectable;
  Rect rect;
};

// The controls a press can reach now: drawn, not scrolled out of their view, and the top-most
// target at one of five points over them.
inline std::vector<Control> ShownControls(const UiTree& tree) {
  std::vector<Control> out;
  std::set<const Selectable*> seen;
  for (const UiElement& e : tree.elements()) {
    if (!OnScreenCanvas(e) || !e.graphic->raycastTarget) continue;
    const Selectable* s = e.rectTransform->parts().selectable;
    if (!s || !s->enabled() || seen.count(s)) continue;
    const Rect r = Visible(e);
    if (r.width < 1 || r.height < 1) continue;
    // Slid wholly off the screen is put away (a panel waiting to slide in), not cut off.
    const Rect screen{0, 0, static_cast<float>(Screen::width()),
                      static_cast<float>(Screen::height())};
    if (!Overlap(r, screen)) continue;
    const Transform& own = s->gameObject().transform();
    bool reached = false;
    for (Vector2 f : {Vector2{0.5f, 0.5f}, Vector2{0.25f, 0.25f}, Vector2{0.75f, 0.25f},
                      Vector2{0.25f, 0.75f}, Vector2{0.75f, 0.75f}}) {
      const UiElement* hit = tree.Raycast({r.x + r.width * f.x, r.y + r.height * f.y});
      if (hit && Below(hit->rectTransform->transform(), own)) reached = true;
    }
    if (!reached) continue;
    seen.insert(s);
    out.push_back({s, r});
  }
  return out;
}

// The box a label is read against: the nearest picture drawn at or above it that holds the
// label's middle (a caption set just over its button is read against what is behind it).
inline const UiElement* BoxOf(const UiTree& tree, const UiElement& label) {
  const Vector2 middle = label.screenRect.center();
  for (const Transform* p = &label.rectTransform->transform(); p; p = p->parent())
    for (const UiElement& e : tree.elements())
      if (&e.rectTransform->transform() == p && dynamic_cast<const Image*>(e.graphic) &&
          Alpha(e) > 0.3f && e.screenRect.width < Screen::width() * 0.98f &&
          e.screenRect.Contains(middle))
        return &e;
  return nullptr;
}

// Whether something opaque drawn later hides the middle of `area` (a panel opened over it).
inline bool Covered(const UiTree& tree, const UiElement& under, const Rect& area) {
  const Vector2 p = area.center();
  bool after = false;
  for (const UiElement& e : tree.elements()) {
    if (&e == &under) {
      after = true;
      continue;
    }
    if (!after || !OnScreenCanvas(e) || !dynamic_cast<const Image*>(e.graphic)) continue;
    if (Alpha(e) < 0.6f || Below(e.rectTransform->transform(), under.rectTransform->transform()))
      continue;
    if (Visible(e).Contains(p) && e.graphic->Raycast(e, p)) return true;
  }
  return false;
}

// Where a label's letters are, in screen pixels.
inline Rect InkOf(const UiElement& e, const Text& text) {
  const Rect& r = e.screenRect;
  const float ppu = e.toScreen.scaleY();
  const TextLayout& layout = text.LayoutFor(r.width, r.height, ppu);
  const float px = text.usedFontSize() * ppu;
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const TextSegment& s : layout.segments()) {
    x0 = std::min(x0, s.x);
    x1 = std::max(x1, s.x + s.width);
    // Capitals and digits rise about 0.72 of the size; the tails of g and y hang 0.2 below.
    y0 = std::min(y0, s.y - 0.2f * px);
    y1 = std::max(y1, s.y + 0.72f * px);
  }
  if (x1 < x0) return {};
  return {r.x + x0, r.y + y0, x1 - x0, y1 - y0};
}

// Every fault of the interface as the scene stands: each line names the element and what is
// wrong with it. `hints` are the tutorial hints this screen is meant to show.
inline std::vector<std::string> Faults(Scene& scene, const std::set<std::string>& hints = {}) {
  std::vector<std::string> faults;
  UiTree tree;
  tree.Build(scene);
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float m = kSafeMargin * w;
  const Rect safe{m, m, w - 2 * m, h - 2 * m};
  const std::vector<Control> controls = ShownControls(tree);

  for (const Control& c : controls)
    if (!Inside(c.rect, safe))
      faults.push_back("control " + PathOf(c.selectable->gameObject().transform()) +
                       " leaves the safe area of the screen");
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const Transform& a = controls[i].selectable->gameObject().transform();
      const Transform& b = controls[j].selectable->gameObject().transform();
      if (Below(a, b) || Below(b, a)) continue;
      if (Overlap(controls[i].rect, controls[j].rect))
        faults.push_back("controls " + PathOf(a) + " and " + PathOf(b) + " overlap");
    }

  for (const UiElement& e : tree.elements()) {
    if (!OnScreenCanvas(e) || Alpha(e) < 0.05f) continue;
    const auto* text = dynamic_cast<const Text*>(e.graphic);
    if (!text || text->visibleText().empty()) continue;
    const Rect shown = Visible(e);
    if (shown.width < 1 || shown.height < 1) continue;  // scrolled out of its view
    const std::string name =
        "label " + Quote(*text) + " (" + PathOf(e.rectTransform->transform()) + ")";
    const TextLayout& layout =
        text->LayoutFor(e.screenRect.width, e.screenRect.height, e.toScreen.scaleY());
    if (Covered(tree, e, shown)) continue;
    if (!layout.fits()) {
      faults.push_back(name + " does not fit its box");
      continue;
    }
    const Rect ink = InkOf(e, *text);
    if (Covered(tree, e, ink)) continue;
    if (const UiElement* box = BoxOf(tree, e)) {
      const float pad = std::max(2.0f, kTextPadding * text->usedFontSize() * e.toScreen.scaleY());
      if (!Inside(ink, box->screenRect, pad))
        faults.push_back(name + " runs to or past the edge of " +
                         PathOf(box->rectTransform->transform()));
    }
    for (const Control& c : controls) {
      const Transform& own = c.selectable->gameObject().transform();
      if (Below(e.rectTransform->transform(), own)) continue;
      // A label drawn under a control is hidden by it, one drawn over it covers it: both read
      // badly, unless the control is the label's own backdrop (a card whose name it shows).
      if (Overlap(ink, c.rect) && !Inside(ink, c.rect))
        faults.push_back(name + " crosses the control " + PathOf(own));
    }
  }

  // Marks floating over the battle (damage numbers, "DODGE!"): none may hide most of another.
  std::vector<std::pair<Rect, std::string>> marks;
  for (const UiElement& e : tree.elements()) {
    if (OnScreenCanvas(e) || Alpha(e) < 0.3f) continue;
    const auto* text = dynamic_cast<const Text*>(e.graphic);
    if (!text || text->visibleText().empty()) continue;
    const Rect ink = InkOf(e, *text);
    if (ink.width < 1 || ink.height < 1) continue;
    for (const auto& [other, what] : marks) {
      const Rect i = Intersect(ink, other);
      const float smaller = std::min(ink.width * ink.height, other.width * other.height);
      if (i.width * i.height > 0.4f * smaller)
        faults.push_back("battle marks " + Quote(*text) + " and " + what + " pile up");
    }
    marks.emplace_back(ink, Quote(*text));
  }

  // Tutorial hints: a root whose name ends in "Hint<n>", with a speech bubble and perhaps a
  // frame around the control it points at.
  std::set<Transform*> seenHints;
  for (const UiElement& e : tree.elements()) {
    Transform* hint = nullptr;
    for (Transform* p = &e.rectTransform->transform(); p; p = p->parent()) {
      const std::string& n = p->gameObject().name();
      const size_t at = n.rfind("Hint");
      if (at != std::string::npos && at + 5 == n.size() && std::isdigit(n.back())) hint = p;
    }
    if (!hint || !seenHints.insert(hint).second) continue;
    const std::string name = hint->gameObject().name();
    if (!hints.count(name)) {
      faults.push_back("hint " + name + " shows on a screen that is not its own");
      continue;
    }
    if (Transform* bubble = hint->Find("Bubble"))
      for (const Control& c : controls)
        if (Overlap(RectTransform::Of(bubble->gameObject()).WorldRect(), c.rect))
          faults.push_back("hint " + name + " covers the control " +
                           PathOf(c.selectable->gameObject().transform()));
  }
  for (const std::string& expected : hints) {
    bool found = false;
    for (Transform* t : seenHints) found = found || t->gameObject().name() == expected;
    if (!found) faults.push_back("hint " + expected + " should show and does not");
  }
  return faults;
}

}  // namespace LayoutCheck
