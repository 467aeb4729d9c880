#include "platform/app/DrawingSize.h"

#include <algorithm>
#include <cmath>

namespace DrawingSize {
Pixels For(int pageW, int pageH, double deviceScale, float renderScale) {
  const double w = std::max(pageW, 1), h = std::max(pageH, 1);
  double k = std::clamp(deviceScale, 0.25, static_cast<double>(kMaxDeviceScale));
  k = std::min(k, std::sqrt(static_cast<double>(kPixelBudget) / (w * h)));
  k *= std::clamp(renderScale, 0.0f, 1.0f);
  return {std::max(1, static_cast<int>(std::lround(w * k))),
          std::max(1, static_cast<int>(std::lround(h * k)))};
}

int ShadowMapSize(float renderScale) {
  if (renderScale >= 0.75f) return kFullShadowMap;
  return renderScale >= 0.5f ? kFullShadowMap / 2 : kFullShadowMap / 4;
}
}  // namespace DrawingSize

bool RenderScale::Frame(float dt) {
  if (!(dt > 0) || dt > kStall) return false;
  // A hitch would hold the average up for many frames after it: only a run of them counts.
  if (dt <= kHitch) {
    average_ += (dt - average_) * 0.1f;
    slowFor_ = average_ > kSlowFrame ? slowFor_ + dt : 0;
    fastFor_ = average_ < kFastFrame ? fastFor_ + dt : 0;
  }
  // Judged frame by frame, not on the average a single hitch would keep high for a while.
  const bool verySlow = dt > kVerySlowFrame;
  verySlowFor_ = verySlow ? verySlowFor_ + dt : 0;
  verySlowFrames_ = verySlow ? verySlowFrames_ + 1 : 0;
  float next = scale_;
  if (verySlowFor_ >= kLowerVerySlowAfter && verySlowFrames_ >= kVerySlowFrames) {
    // The pixels drawn go with the square of the scale; kept on the steps' grid, so raising
    // it again comes back to exactly 1.
    const float mean = verySlowFor_ / static_cast<float>(verySlowFrames_);
    const float fit = scale_ * std::sqrt(kSlowFrame / mean);
    next = std::max(kMin, std::min(scale_ - kStep, std::floor(fit / kStep) * kStep));
  } else if (slowFor_ >= kLowerAfter) {
    next = std::max(kMin, scale_ - kStep);
  } else if (fastFor_ >= kRaiseAfter) {
    next = std::min(1.0f, scale_ + kStep);
  }
  if (next == scale_) return false;
  scale_ = next;
  // The frames seen were drawn at the old scale: the new one is judged on its own.
  slowFor_ = fastFor_ = verySlowFor_ = 0;
  verySlowFrames_ = 0;
  average_ = kSlowFrame;
  return true;
}
