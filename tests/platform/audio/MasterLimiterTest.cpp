#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/MasterLimiter.h"
#include "platform/audio/SoundLibrary.h"

namespace {

constexpr int kCeilingSample = static_cast<int>(MasterLimiter::kCeiling * 32768.0f) + 1;

// The mixer's path for a set of clips started together: each voice doubled to stereo and scaled
// as the channel effect does, then added into 16 bits with saturation as SDL_mixer adds. Reports
// whether that sum ever saturated.
std::vector<int16_t> MixLikeTheDevice(const std::vector<std::shared_ptr<const AudioClip>>& clips,
                                      float gain, size_t frames, bool* saturated) {
  std::vector<int16_t> out(frames * 2, 0);
  *saturated = false;
  for (const auto& clip : clips) {
    std::vector<int16_t> voice(frames * 2, 0);
    for (size_t f = 0; f < frames && f < clip->frameCount(); ++f)
      for (int c = 0; c < 2; ++c)
        voice[f * 2 + c] = clip->samples()[f * clip->channels() + (clip->channels() == 2 ? c : 0)];
    // Blocks of the device's size, as the effect sees them.
    for (size_t f = 0; f < frames; f += 1024)
      MasterLimiter::ScaleVoice(voice.data() + f * 2, std::min<size_t>(1024, frames - f), 2, gain,
                                gain);
    for (size_t i = 0; i < out.size(); ++i) {
      const int sum = out[i] + voice[i];
      if (sum > SHRT_MAX || sum < SHRT_MIN) *saturated = true;
      out[i] = static_cast<int16_t>(std::clamp(sum, SHRT_MIN, SHRT_MAX));
    }
  }
  return out;
}

int Peak(const std::vector<int16_t>& s) {
  int p = 0;
  for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
  return p;
}

TEST(MasterLimiter, EveryChannelBusyAtFullVolumeNeverClips) {
  // The worst the game can do: all effects plus the music on every channel, started together
  // so their attacks line up.
  std::vector<std::shared_ptr<const AudioClip>> clips;
  const auto& all = SoundLibrary::All();
  for (int i = 0; static_cast<int>(clips.size()) < AudioMixer::kChannelCount; ++i)
    clips.push_back(all[static_cast<size_t>(i) % all.size()]);
  const size_t frames = 44100;
  bool saturated = false;
  std::vector<int16_t> mix = MixLikeTheDevice(clips, 1.0f, frames, &saturated);
  EXPECT_FALSE(saturated);
  MasterLimiter limiter(44100);
  for (size_t f = 0; f < frames; f += 1024)
    limiter.Process(mix.data() + f * 2, std::min<size_t>(1024, frames - f), 2);
  EXPECT_LE(Peak(mix), kCeilingSample);
  // Pressed under the ceiling, not thrown away: the pile is still loud.
  EXPECT_GT(Peak(mix), kCeilingSample * 8 / 10);
  EXPECT_LT(limiter.gain(), 1.0f);
}

TEST(MasterLimiter, OneSoundAlonePassesAtItsOwnLevel) {
  const auto clip = SoundLibrary::Get("sword_clash");
  ASSERT_NE(clip, nullptr);
  bool saturated = false;
  const size_t frames = clip->frameCount();
  std::vector<int16_t> mix = MixLikeTheDevice({clip}, 1.0f, frames, &saturated);
  MasterLimiter limiter(44100);
  limiter.Process(mix.data(), frames, 2);
  EXPECT_EQ(limiter.gain(), 1.0f);
  int worst = 0;
  for (size_t f = 0; f < frames; ++f)
    worst = std::max(worst, std::abs(mix[f * 2] - clip->samples()[f]));
  // Only the rounding of the quieter intermediate mix: half a step there, times the makeup.
  EXPECT_LE(worst, 16);
}

TEST(MasterLimiter, RecoversAfterALoudBurst) {
  MasterLimiter limiter(44100);
  std::vector<int16_t> burst(2 * 4410, 30000);  // a tenth of a second far over the ceiling
  limiter.Process(burst.data(), 4410, 2);
  EXPECT_LE(Peak(burst), kCeilingSample);
  EXPECT_LT(limiter.gain(), 0.1f);
  std::vector<int16_t> quiet(2 * 44100, 100);  // a second of a quiet sound
  limiter.Process(quiet.data(), 44100, 2);
  EXPECT_GT(limiter.gain(), 0.99f);
  EXPECT_NEAR(quiet.back(), 100 * 16, 20);
}

TEST(MasterLimiter, VoiceGainGlidesAcrossABlockInsteadOfJumping) {
  std::vector<int16_t> block(2 * 512, 16000);
  MasterLimiter::ScaleVoice(block.data(), 512, 2, 0.0f, 1.0f);
  EXPECT_LE(block.front(), 16000 / 16 / 100);
  EXPECT_EQ(block.back(), 1000);  // full gain, with the headroom
  for (size_t i = 2; i < block.size(); ++i) EXPECT_GE(block[i], block[i - 2]);
  EXPECT_EQ(block[0], block[1]);  // both sides of a frame move together
}

}  // namespace
