#pragma once

// How many pixels the browser build draws for a page of a given size.
//
// A phone's device scale reaches 3 or more; drawing every one of those pixels costs the GPU
// nine times a plain page for little a player sees. The drawing buffer takes at most
// kMaxDeviceScale pixels per page pixel and kPixelBudget pixels in all, and a render scale
// below 1 shrinks it further while frames run long.
namespace DrawingSize {
inline constexpr float kMaxDeviceScale = 2.0f;
inline constexpr long kPixelBudget = 1440L * 2560L;

struct Pixels {
  int w = 1, h = 1;
  bool operator==(const Pixels&) const = default;
};

// The drawing buffer for a page of pageW x pageH at the device's scale, times renderScale.
Pixels For(int pageW, int pageH, double deviceScale, float renderScale);

// The shadow map's texels per side at a render scale: the full map down to three quarters,
// then a half and a quarter of it. A GPU too slow for the full drawing size is as slow filling
// the map, which does not shrink with the drawing otherwise.
inline constexpr int kFullShadowMap = 2048;
int ShadowMapSize(float renderScale);
}  // namespace DrawingSize

// The render scale a frame time history asks for. Frames that run long for a while lower it
// a step, frames with time to spare for a longer while raise it back, never past 1. Frames far
// too long (a slow phone, a GPU drawing in software) lower it sooner and by as much as their
// length says at once, taking the drawn pixels' share of a frame for all of it: one change of
// the drawing buffer instead of a step a second while the game stutters.
class RenderScale {
 public:
  static constexpr float kMin = 0.375f;
  static constexpr float kStep = 0.125f;
  static constexpr float kSlowFrame = 1.0f / 45.0f;  // slower than this on average: lower
  static constexpr float kFastFrame = 1.0f / 56.0f;  // faster than this on average: raise
  static constexpr float kLowerAfter = 1.0f;         // seconds of slow frames before a step down
  static constexpr float kRaiseAfter = 3.0f;         // seconds of fast frames before a step up
  // Frames each twice as slow as kSlowFrame, this long and this many in a row: lower at once
  // to the scale whose pixels would fit in kSlowFrame.
  static constexpr float kVerySlowFrame = 2 * kSlowFrame;
  static constexpr float kLowerVerySlowAfter = 0.5f;
  static constexpr int kVerySlowFrames = 3;
  // A longer frame is a hitch, counted only in a run of very slow frames.
  static constexpr float kHitch = 0.25f;
  // A longer frame is a stall (a tab shown again, a store write-back): it says nothing.
  static constexpr float kStall = 1.0f;

  // Counts one frame of dt seconds; true when the scale changed.
  bool Frame(float dt);
  float scale() const { return scale_; }

 private:
  float scale_ = 1.0f;
  float average_ = 1.0f / 60.0f;
  float slowFor_ = 0, fastFor_ = 0, verySlowFor_ = 0;
  int verySlowFrames_ = 0;
};
