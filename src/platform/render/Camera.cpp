/*
 * Maps between world space and screen pixels for a camera, and picks the main camera from a shared
 * registry. Enabling a camera adds it to that registry; disabling or destroying it takes it out.
 * Both directions of the mapping start from the clamped pixel viewport and the same half-height
 * (orthographic size or tangent of half the field of view), so a change to one must be mirrored in
 * the other.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderRegistry.h"

Camera::~Camera() {
  RenderRegistry<Camera>::Remove(this);
}
void Camera::OnEnable() {
  RenderRegistry<Camera>::Add(this);
}
void Camera::OnDisable() {
  RenderRegistry<Camera>::Remove(this);
}

const std::vector<Camera*>& Camera::allCameras() {
  return RenderRegistry<Camera>::Items();
}

Camera* Camera::main() {
  const auto& cams = RenderRegistry<Camera>::Items();
  Camera* first = nullptr;
  for (Camera* c : cams) {
    // A tagged camera wins at once, whatever its depth; on equal depths the strict comparison
    // below keeps the one listed earlier.
    if (c->gameObject().CompareTag("MainCamera")) return c;
    // Registration order shifts as cameras come and go; the lowest depth is a stable pick.
    if (!first || c->depth < first->depth) first = c;
  }
  return first;
}

Rect Camera::pixelRect() const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
  // Both edges are clamped, not the size, so a viewport hanging off the screen is cut: x = -0.25
  // with width 1 on an 800-pixel screen gives 0 to 600.
  const float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
  return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

float Camera::aspect() const {
  const Rect r = pixelRect();
  // An empty viewport yields 1, which keeps the divisions by aspect finite.
  return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect();
    return Matrix4x4::Orthographic(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  return Matrix4x4::View(transform().position(), transform().rotation());
}

Ray Camera::ScreenPointToRay(Vector2 screenPoint) const {
  const Rect r = pixelRect();
  // Normalised device coordinates in [-1, 1] across the viewport.
  const float nx = r.width > 0 ? (screenPoint.x - r.x) / r.width * 2.0f - 1.0f : 0.0f;
  const float ny = r.height > 0 ? (screenPoint.y - r.y) / r.height * 2.0f - 1.0f : 0.0f;
  const Transform& t = transform();
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect();
    Vector3 origin = t.position() + t.right() * (nx * w) + t.up() * (ny * h);
    return {origin, t.forward()};
  }
  const float tanHalf = Mathf::Tan(fieldOfView * Mathf::kDeg2Rad * 0.5f);
  // Built on the plane one unit ahead: with a 60 degree view, the top edge (ny = 1) gives y =
  // 0.577, 30 degrees up.
  Vector3 local{nx * tanHalf * aspect(), ny * tanHalf, 1.0f};
  return {t.position(), (t.rotation() * local).normalized()};
}

Camera::ScreenProjection Camera::Projection() const {
  const Transform& t = transform();
  ScreenProjection p;
  p.pixels = pixelRect();
  p.toLocal = Quaternion::Inverse(t.rotation());
  p.position = t.position();
  p.orthographic = orthographic;
  p.aspect = aspect();
  p.halfHeight = orthographic ? orthographicSize : Mathf::Tan(fieldOfView * Mathf::kDeg2Rad * 0.5f);
  return p;
}

Vector3 Camera::ScreenProjection::operator()(Vector3 world) const {
  // Camera-local coordinates: x right, y up, z forward.
  const Vector3 local = toLocal * (world - position);
  float nx, ny;
  if (orthographic) {
    const float h = halfHeight, w = halfHeight * aspect;
    nx = local.x / w;
    ny = local.y / h;
  } else {
    float z = local.z;
    // Keeps the sign while avoiding division by zero in the camera's plane. Points behind the
    // camera come out mirrored, so callers must check the returned z.
    if (std::fabs(z) < 1e-6f) z = z < 0 ? -1e-6f : 1e-6f;
    nx = local.x / (z * halfHeight * aspect);
    ny = local.y / (z * halfHeight);
  }
  const Rect& r = pixels;
  return {r.x + (nx + 1.0f) * 0.5f * r.width, r.y + (ny + 1.0f) * 0.5f * r.height, local.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return Projection()(world);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 p) const {
  const Ray ray = ScreenPointToRay({p.x, p.y});
  const float along = Vector3::Dot(ray.direction, transform().forward());
  if (orthographic || along <= 1e-6f) return ray.origin + transform().forward() * p.z;
  // Depth is measured along the view axis, so slanted rays travel further: depth 10 with along 0.5
  // means 20 units.
  return ray.GetPoint(p.z / along);
}
