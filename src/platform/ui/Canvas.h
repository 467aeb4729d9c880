#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/UiAffine.h"

enum class RenderMode { ScreenSpace, WorldSpace };

// Root of an interface tree. A screen canvas covers the window with the
// portrait reference of 1080 x 1920 units, scaled by min(w / 1080, h / 1920):
// it is exactly 1080 wide or 1920 tall and larger on the other axis, so
// elements anchored to the edges stay inside the screen on narrow and wide
// phones. A world canvas (health bars, damage numbers) sits at its Transform,
// always faces the camera, and is sized by its distance from Camera::main(); its
// RectTransform's sizeDelta is its size in canvas units and the Transform's scale
// gives world units per canvas unit. Screen canvases draw over world canvases;
// higher sortingOrder draws later (on top) and gets presses first.
// A canvas below another canvas is an ordinary element of the outer one.
class Canvas : public Component {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;

  Canvas();
  ~Canvas() override;
  // Every canvas that exists, in creation order.
  static const std::vector<Canvas*>& all() { return all_; }
  // The canvases that are enabled and active in the hierarchy, in creation order: what a
  // frame lays out, without visiting the thousand hidden health bars of a waiting army.
  static const std::vector<Canvas*>& enabledCanvases() { return enabled_; }

  void OnEnable() override;
  void OnDisable() override;

  RenderMode renderMode = RenderMode::ScreenSpace;
  int sortingOrder = 0;
  // Whether presses look for targets in this canvas. A canvas that only shows (a health bar,
  // a floating number) says so, and the event system leaves it out of its search: a battle
  // has a thousand of them, and laying them all out for presses every frame would cost more
  // than everything else the interface does.
  bool takesPresses = true;

  // Pixels per canvas unit: the screen scale factor, or for a world canvas the
  // one of its last placement (0 while behind the camera).
  float scaleFactor() const;
  static float ScreenScaleFactor();
  bool isRootCanvas() const;
  // The canvas rectangle in its own units, relative to its pivot.
  Rect CanvasRect() const;
  // Canvas units to screen pixels. False when the canvas is not on screen (a
  // world canvas behind the camera, or with no camera). `depth` receives the
  // distance along the view axis for world canvases.
  bool RootMatrix(UiAffine& out, float* depth = nullptr) const;
  // A screen canvas puts its Transform at the screen centre with the scale
  // factor as its scale, so the world positions of its elements are pixels.
  void SyncRootTransform();

 private:
  static inline std::vector<Canvas*> all_;
  static inline std::vector<Canvas*> enabled_;  // by serial_
  static inline uint64_t nextSerial_ = 0;
  uint64_t serial_ = nextSerial_++;
  // Bumped as canvases come and go; with the hierarchy stamp it keys the cached root test.
  static inline uint64_t canvasStamp_ = 1;
  mutable float worldScale_ = 0;
  mutable uint64_t rootHierarchy_ = 0, rootCanvases_ = 0;
  mutable bool root_ = true;
};
