/*
 * Advances the frame clocks: a negative duration counts as zero, and only scaled time is capped,
 * so 0.5 s at scale 1 adds 1/3 s.
 */
#include "platform/core/Time.h"

#include <algorithm>

void Time::BeginFrame(float realDt) {
  realDt = std::max(0.0f, realDt);
  ++frameCount_;
  unscaledDeltaTime_ = realDt;
  unscaledTime_ += realDt;
  deltaTime_ = std::min(realDt, kMaximumDeltaTime) * timeScale_;
  time_ += deltaTime_;
}

void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  timeScale_ = 1;
  fixedDeltaTime_ = 0.02f;
  time_ = unscaledTime_ = fixedTime_ = 0;
  frameCount_ = 0;
  targetFrameRate_ = -1;
  inFixedStep_ = false;
}
