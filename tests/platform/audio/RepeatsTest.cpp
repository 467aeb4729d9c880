// How the mixer treats repeats of one sound: copy limits that drop the quietest, re-pitched
// variants and a little volume spread, and the silent backend's log that lets a test hear it all.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Time.h"

namespace {

std::shared_ptr<AudioClip> ClipOf(const std::string& name, float seconds) {
  return std::make_shared<AudioClip>(name, 44100, 1,
                                     std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 0));
}

// A clip with two variants of its own length and a copy limit, as the library makes them.
std::shared_ptr<AudioClip> VariedClip(const std::string& name, float seconds, int maxCopies,
                                      float spread) {
  auto clip = ClipOf(name, seconds);
  clip->SetVariation({ClipOf(name, seconds * 0.95f), ClipOf(name, seconds * 1.05f)}, spread,
                     maxCopies);
  return clip;
}

class Repeats : public testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    mixer.Attach(&backend);
  }
  void TearDown() override { mixer.Attach(nullptr); }

  void Advance(float seconds) {
    for (float t = 0; t < seconds - 1e-6f; t += 0.01f) Time::BeginFrame(0.01f);
  }

  SilentAudioBackend backend{AudioMixer::kChannelCount};
  AudioMixer mixer;
};

TEST_F(Repeats, NoMoreCopiesThanTheLimitAndTheQuietestGoesFirst) {
  const auto hit = VariedClip("hit", 1.0f, 3, 0);
  const AudioMixer::Voice a = mixer.Play(AudioGroup::SFX, *hit, 0.9f, false);
  const AudioMixer::Voice quiet = mixer.Play(AudioGroup::SFX, *hit, 0.3f, false);
  const AudioMixer::Voice c = mixer.Play(AudioGroup::SFX, *hit, 0.8f, false);
  ASSERT_TRUE(a.valid() && quiet.valid() && c.valid());

  // A fourth, louder copy takes the quietest one's channel.
  const AudioMixer::Voice loud = mixer.Play(AudioGroup::SFX, *hit, 1.0f, false);
  ASSERT_TRUE(loud.valid());
  EXPECT_EQ(loud.channel, quiet.channel);
  EXPECT_FALSE(mixer.IsPlaying(quiet));
  EXPECT_TRUE(mixer.IsPlaying(a) && mixer.IsPlaying(c) && mixer.IsPlaying(loud));

  // A copy quieter than all three is the one dropped: it never starts.
  const AudioMixer::Voice faint = mixer.Play(AudioGroup::SFX, *hit, 0.2f, false);
  EXPECT_FALSE(faint.valid());
  EXPECT_TRUE(mixer.IsPlaying(a) && mixer.IsPlaying(c) && mixer.IsPlaying(loud));

  // Other sounds are not held back by it, and once a copy ends a new one gets in.
  const auto other = VariedClip("other", 1.0f, 3, 0);
  EXPECT_TRUE(mixer.Play(AudioGroup::SFX, *other, 0.1f, false).valid());
  Advance(1.2f);
  EXPECT_TRUE(mixer.Play(AudioGroup::SFX, *hit, 0.1f, false).valid());

  const auto log = backend.log();
  EXPECT_EQ(SilentAudioBackend::MostAtOnce(log, "hit"), 3);
  EXPECT_EQ(SilentAudioBackend::MostAtOnce(log, "other"), 1);
}

TEST_F(Repeats, VariantsAndVolumeSpreadVaryOneShotsButNotLoops) {
  const auto hit = VariedClip("hit", 0.5f, 0, 0.2f);
  std::set<uint64_t> played;
  float lowest = 1, highest = 0;
  for (int i = 0; i < 60; ++i) {
    const AudioMixer::Voice v = mixer.Play(AudioGroup::SFX, *hit, 1.0f, false);
    ASSERT_TRUE(v.valid());
    const float g = backend.Gain(v.channel);
    lowest = std::min(lowest, g);
    highest = std::max(highest, g);
    Advance(0.6f);
  }
  for (const auto& r : backend.log()) EXPECT_EQ(r.clip, "hit");
  // Every length was heard: the clip and both its variants.
  std::set<int> lengths;
  for (const auto& r : backend.log())
    lengths.insert(static_cast<int>(std::lround((r.end - r.start) * 1000)));
  EXPECT_EQ(lengths, (std::set<int>{475, 500, 525}));
  EXPECT_GE(lowest, 0.8f - 1e-6f);
  EXPECT_LE(highest, 1.0f);
  EXPECT_LT(lowest, 0.9f);  // the spread is used, not just allowed
  EXPECT_GT(highest, 0.9f);

  // A loop (an engine) is a standing sound: its own clip at its own gain, every time.
  for (int i = 0; i < 5; ++i) {
    const AudioMixer::Voice v = mixer.Play(AudioGroup::SFX, *hit, 0.7f, true);
    EXPECT_EQ(backend.Gain(v.channel), 0.7f);
    mixer.Stop(v);
  }
  const auto log = backend.log();
  for (size_t i = log.size() - 5; i < log.size(); ++i) EXPECT_TRUE(log[i].loop);
}

TEST_F(Repeats, VolumeChangesKeepThePlaysOwnTrim) {
  const auto hit = VariedClip("hit", 5.0f, 0, 0.2f);
  const AudioMixer::Voice v = mixer.Play(AudioGroup::SFX, *hit, 1.0f, false);
  const float trimmed = backend.Gain(v.channel);
  mixer.SetVoiceGain(v, 0.5f);
  EXPECT_NEAR(backend.Gain(v.channel), trimmed * 0.5f, 1e-6f);
}

TEST_F(Repeats, TheLogHasEveryPlayWithItsRealEnd) {
  const auto shortClip = ClipOf("short", 0.5f);
  const auto longClip = ClipOf("long", 5.0f);
  const auto loop = ClipOf("loop", 1.0f);
  mixer.Play(AudioGroup::SFX, *shortClip, 1.0f, false);
  const AudioMixer::Voice halted = mixer.Play(AudioGroup::SFX, *longClip, 0.5f, false);
  mixer.Play(AudioGroup::Music, *loop, 1.0f, true);
  Advance(1.0f);
  mixer.Stop(halted);
  Advance(1.0f);
  const auto log = backend.log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].clip, "short");
  EXPECT_NEAR(log[0].end - log[0].start, 0.5, 1e-6);  // ran out, not when someone looked
  EXPECT_EQ(log[1].clip, "long");
  EXPECT_NEAR(log[1].end - log[1].start, 1.0, 1e-6);  // cut by the stop
  EXPECT_EQ(log[1].gain, 0.5f);
  EXPECT_EQ(log[2].clip, "loop");
  EXPECT_TRUE(log[2].loop);
  EXPECT_EQ(log[2].end, SilentAudioBackend::kNever);
  EXPECT_LT(log[2].channel, AudioMixer::kMusicChannels);
}

TEST(RepeatsInTheLibrary, AVolleyOfOneGameSoundStaysAFewCopies) {
  Time::Reset();
  SilentAudioBackend backend{AudioMixer::kChannelCount};
  AudioMixer mixer;
  mixer.Attach(&backend);
  const auto shot = SoundLibrary::Get("rifle_crack");
  ASSERT_NE(shot, nullptr);
  for (int i = 0; i < 40; ++i) mixer.Play(AudioGroup::SFX, *shot, 1.0f, false);
  EXPECT_EQ(SilentAudioBackend::MostAtOnce(backend.log(), "rifle_crack"), shot->maxCopies());
  mixer.Attach(nullptr);
}

}  // namespace
