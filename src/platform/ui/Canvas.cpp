#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

Canvas::Canvas() {
  RectTransform::Of(gameObject());
  all_.push_back(this);
  // Room for every canvas there is, taken as they are built: a bar that shows in a fight
  // allocates nothing.
  if (enabled_.capacity() < all_.size()) enabled_.reserve(all_.capacity());
  ++canvasStamp_;
}

Canvas::~Canvas() {
  std::erase(all_, this);
  std::erase(enabled_, this);
  ++canvasStamp_;
}

void Canvas::OnEnable() {
  const auto at =
      std::lower_bound(enabled_.begin(), enabled_.end(), this,
                       [](const Canvas* a, const Canvas* b) { return a->serial_ < b->serial_; });
  if (at == enabled_.end() || *at != this) enabled_.insert(at, this);
}

void Canvas::OnDisable() {
  std::erase(enabled_, this);
}

float Canvas::ScreenScaleFactor() {
  return std::min(static_cast<float>(Screen::width()) / kReferenceWidth,
                  static_cast<float>(Screen::height()) / kReferenceHeight);
}

float Canvas::scaleFactor() const {
  return renderMode == RenderMode::ScreenSpace ? ScreenScaleFactor() : worldScale_;
}

bool Canvas::isRootCanvas() const {
  // Asked several times a frame for every canvas (a health bar each): walk the parents only
  // after the tree or the set of canvases changed.
  if (rootHierarchy_ == Transform::hierarchyStamp() && rootCanvases_ == canvasStamp_) return root_;
  root_ = true;
  for (const Transform* t = transform().parent(); t && root_; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) root_ = false;
  rootHierarchy_ = Transform::hierarchyStamp();
  rootCanvases_ = canvasStamp_;
  return root_;
}

Rect Canvas::CanvasRect() const {
  if (renderMode == RenderMode::ScreenSpace) {
    const float s = ScreenScaleFactor();
    const float w = Screen::width() / s, h = Screen::height() / s;
    return {-w * 0.5f, -h * 0.5f, w, h};
  }
  const RectTransform* rt = GetComponent<RectTransform>();
  if (!rt) return {};
  const Vector2 size = rt->sizeDelta(), pivot = rt->pivot();
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

bool Canvas::RootMatrix(UiAffine& out, float* depth) const {
  if (renderMode == RenderMode::ScreenSpace) {
    const float s = ScreenScaleFactor();
    out = UiAffine::Translate({Screen::width() * 0.5f, Screen::height() * 0.5f}) *
          UiAffine::Scale({s, s});
    if (depth) *depth = 0;
    return true;
  }
  worldScale_ = 0;
  out = {};
  const Camera* cam = Camera::main();
  if (!cam) return false;
  const Vector3 origin = transform().position();
  const Vector3 p0 = cam->WorldToScreenPoint(origin);
  if (!(p0.z > cam->nearClipPlane)) return false;  // behind the camera (or NaN)
  // Billboard: one canvas unit spans the projection of the canvas's world scale
  // along the camera's own right and up axes at this depth.
  const Vector3 scale = transform().lossyScale();
  const Transform& camT = cam->transform();
  const Vector3 px = cam->WorldToScreenPoint(origin + camT.right() * scale.x);
  const Vector3 py = cam->WorldToScreenPoint(origin + camT.up() * scale.y);
  const float sx = Vector2(px.x - p0.x, px.y - p0.y).magnitude();
  const float sy = Vector2(py.x - p0.x, py.y - p0.y).magnitude();
  out = UiAffine::Translate({p0.x, p0.y}) * UiAffine::Scale({sx, sy});
  worldScale_ = sy;
  if (depth) *depth = p0.z;
  return true;
}

void Canvas::SyncRootTransform() {
  if (renderMode != RenderMode::ScreenSpace || !isRootCanvas()) return;
  const float s = ScreenScaleFactor();
  const Vector3 centre{Screen::width() * 0.5f, Screen::height() * 0.5f, 0};
  Transform& t = transform();
  if (t.localScale() != Vector3(s, s, 1)) t.SetLocalScale({s, s, 1});
  if ((t.position() - centre).sqrMagnitude() > 1e-6f) t.SetPosition(centre);
  if (t.localRotation() != Quaternion::identity()) t.SetLocalRotation(Quaternion::identity());
}
