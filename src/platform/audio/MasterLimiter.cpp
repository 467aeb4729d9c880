/*
 * Lowers each voice before the mix and raises the finished sum again under a peak limiter.
 * ScaleVoice keeps no state, while Process carries gain_ from block to block, so the stream must
 * be passed through it in order.
 */
#include "platform/audio/MasterLimiter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kFullScale = 32768.0f;

int16_t ToSample(float v) {
  return static_cast<int16_t>(std::clamp(std::lrint(v), -32768L, 32767L));
}
}  // namespace

// The share of the remaining gap closed per frame. At 44100 Hz it is about 1/6615, so some 63% of
// the gap is gone after 0.15 s.
MasterLimiter::MasterLimiter(int sampleRate)
    : releaseCoefficient_(1.0f - std::exp(-1.0f / (kReleaseSeconds *
                                                   static_cast<float>(std::max(sampleRate, 1))))) {}

void MasterLimiter::ScaleVoice(int16_t* samples, size_t frames, int channels, float fromGain,
                               float toGain) {
  if (frames == 0 || channels <= 0) return;
  const float from = fromGain * kHeadroom;
  const float step = (toGain - fromGain) * kHeadroom / static_cast<float>(frames);
  for (size_t f = 0; f < frames; ++f) {
    // Counting from f + 1 makes the last frame land on the target, where the next block starts.
    // Over two frames from gain 0 to 1, g is 1/32 and then 1/16.
    const float g = from + step * static_cast<float>(f + 1);
    int16_t* frame = samples + f * static_cast<size_t>(channels);
    for (int c = 0; c < channels; ++c) frame[c] = ToSample(static_cast<float>(frame[c]) * g);
  }
}

void MasterLimiter::Process(int16_t* samples, size_t frames, int channels) {
  if (channels <= 0) return;
  constexpr float kMakeup = 1.0f / kHeadroom;
  constexpr float kCeilingSample = kCeiling * kFullScale;
  for (size_t f = 0; f < frames; ++f) {
    int16_t* frame = samples + f * static_cast<size_t>(channels);
    // One peak is taken across the channels of a frame, so left and right get the same gain and
    // the stereo balance holds.
    float peak = 0;
    for (int c = 0; c < channels; ++c)
      peak = std::max(peak, std::fabs(static_cast<float>(frame[c]) * kMakeup));
    // A mixed sample of 4096 would return to 65536; the ceiling is about 29204, so wanted is about
    // 0.446.
    const float wanted = peak > kCeilingSample ? kCeilingSample / peak : 1.0f;
    // Instant attack keeps every frame under the ceiling; the release eases back toward what
    // the current frame allows, never above it.
    if (wanted < gain_)
      gain_ = wanted;
    else
      gain_ += (wanted - gain_) * releaseCoefficient_;
    const float g = gain_ * kMakeup;
    for (int c = 0; c < channels; ++c) frame[c] = ToSample(static_cast<float>(frame[c]) * g);
  }
}
