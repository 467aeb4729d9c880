#pragma once
#include <cstddef>
#include <cstdint>

// Keeps the sum of many sounds from clipping.
//
// SDL_mixer adds its channels into a 16-bit stream with saturation, so by the time a post-mix
// callback sees the stream, an overload has already been flattened into hard clipping; a limiter
// there alone would only round the corners of the damage. We therefore split the job in two:
// 1. Every voice enters the mix kHeadroom (-24 dB) quieter than it will finally sound, scaled in
//    float by a per-channel effect that also applies the channel's gain (ScaleVoice). With the
//    synthesised clips peaking at -6 dBFS, even all 26 channels at full volume with their peaks
//    lined up add to 13/16 of full scale: the 16-bit sum never saturates.
// 2. The post-mix callback (Process) gives the level back (x16) and runs a peak limiter: the gain
//    drops at once to whatever keeps the frame under kCeiling (-1 dBFS) and recovers smoothly
//    over about kReleaseSeconds. One sound alone passes at its own level untouched; a pile of
//    explosions is pressed under the ceiling instead of crackling.
// The price is 4 bits of the intermediate 16-bit mix, about -72 dBFS of rounding noise at the
// output: far below what a phone speaker reproduces.
class MasterLimiter {
 public:
  static constexpr float kHeadroom = 1.0f / 16.0f;
  static constexpr float kCeiling = 0.891251f;  // -1 dBFS
  static constexpr float kReleaseSeconds = 0.15f;

  explicit MasterLimiter(int sampleRate = 44100);

  // One voice's block as it enters the mix: each frame scaled by its channel gain times kHeadroom,
  // the gain moving linearly from fromGain to toGain across the block so volume changes never
  // click.
  static void ScaleVoice(int16_t* samples, size_t frames, int channels, float fromGain,
                         float toGain);

  // The mixed stream in place: level restored, peaks held under kCeiling.
  void Process(int16_t* samples, size_t frames, int channels);

  // Current gain of the limiter (1 when it does nothing).
  float gain() const { return gain_; }
  void Reset() { gain_ = 1.0f; }

 private:
  float releaseCoefficient_;
  float gain_ = 1.0f;
};
