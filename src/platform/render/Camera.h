#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

template <class T>
class RenderRegistry;

// Pinhole camera looking along its transform's +z. Screen points are pixels with
// the origin at the bottom-left of the screen; `rect` is the normalised viewport.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Rect rect{0, 0, 1, 1};
  int depth = 0;  // higher draws later (on top)
  Color backgroundColor = Color(0.45f, 0.65f, 0.9f);
  bool clearDepthOnly = false;  // overlay cameras (the minimap) keep the colour below
  uint32_t cullingMask = 0xFFFFFFFFu;

  // The camera tagged "MainCamera", else the first enabled camera; null if none.
  static Camera* main();

  Rect pixelRect() const;
  float aspect() const;
  Matrix4x4 projectionMatrix() const;
  Matrix4x4 worldToCameraMatrix() const;
  Ray ScreenPointToRay(Vector2 screenPoint) const;
  // x, y in pixels; z the distance along the view axis (negative behind the camera).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // WorldToScreenPoint with the camera's pose, lens and viewport read once: for the callers
  // that project many points in a row (the damage numbers keeping clear of each other). It
  // gives the same pixels as WorldToScreenPoint while the camera stands where it was.
  struct ScreenProjection {
    Rect pixels;
    Quaternion toLocal;
    Vector3 position;
    bool orthographic = false;
    float halfHeight = 1, aspect = 1;  // orthographicSize or the tangent of half the view
    Vector3 operator()(Vector3 world) const;
  };
  ScreenProjection Projection() const;
  Vector3 ScreenToWorldPoint(Vector3 screenPointWithDepth) const;

  // Top-down views (a minimap) may prefer a flat projection: orthographicSize is
  // half the view's height in world units.
  bool orthographic = false;
  float orthographicSize = 10.0f;
  // Cameras that clear their colour show the sky of RenderSettings when set.
  bool drawSky = true;

  // The enabled cameras, in no particular order.
  static const std::vector<Camera*>& allCameras();
  Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderRegistry<Camera>;
  int registryIndex_ = -1;
};
