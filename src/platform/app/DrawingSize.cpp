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
}  // namespace DrawingSize

bool RenderScale::Frame(float dt) {
  // A frame after a stall (a hidden tab, a store write-back) says nothing of the drawing.
  if (!(dt > 0) || dt > 0.25f) return false;
  average_ += (dt - average_) * 0.1f;
  slowFor_ = average_ > kSlowFrame ? slowFor_ + dt : 0;
  fastFor_ = average_ < kFastFrame ? fastFor_ + dt : 0;
  float next = scale_;
  if (slowFor_ >= kLowerAfter)
    next = std::max(kMin, scale_ - kStep);
  else if (fastFor_ >= kRaiseAfter)
    next = std::min(1.0f, scale_ + kStep);
  if (next == scale_) return false;
  scale_ = next;
  slowFor_ = fastFor_ = 0;
  return true;
}
