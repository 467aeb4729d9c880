/*
 * Checks the mixer in two layers: first the decibel arithmetic and the named volumes on a bare
 * mixer, then channel sharing on a mixer attached to a silent backend. The channel tests start
 * sounds through the mixer, keep the returned voice handles, and read gains and busy channels back
 * from the backend, so both sides have to agree. Sounds end only as the tests move the clock with
 * Time::BeginFrame, which keeps the timing repeatable. Play needs an attached backend to give a
 * valid voice, and the fixture detaches its backend at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Time.h"

namespace {

std::shared_ptr<AudioClip> ClipOf(float seconds) {
  // The samples are all zero because only the length matters: 0.1 s gives 4410 mono samples at
  // 44100 Hz.
  return std::make_shared<AudioClip>("test", 44100, 1,
                                     std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 0));
}

void Advance(float seconds) {
  // The small tolerance stops rounding in the repeated float additions from adding a frame: 0.2 s
  // should take 20 steps of 0.01 s, not 21.
  for (float t = 0; t < seconds - 1e-6f; t += 0.01f) Time::BeginFrame(0.01f);
}

struct GainCase {
  float decibels;
  float gain;
};

class DecibelsToGain : public testing::TestWithParam<GainCase> {};

TEST_P(DecibelsToGain, MapsLikeAnAmplitudeRatio) {
  EXPECT_NEAR(AudioMixer::DecibelsToGain(GetParam().decibels), GetParam().gain, 1e-4f);
}

// Gain is 10^(dB/20), so -6 gives 0.50119 and -20 gives 0.1. The curve is expected to hold down to
// -79.9, with silence from -80 downwards and for NaN.
INSTANTIATE_TEST_SUITE_P(Table, DecibelsToGain,
                         testing::Values(GainCase{0, 1.0f}, GainCase{-6, 0.50119f},
                                         GainCase{-20, 0.1f}, GainCase{-60, 0.001f},
                                         GainCase{-79.9f, 1.0116e-4f}, GainCase{-80, 0.0f},
                                         GainCase{-144, 0.0f},
                                         GainCase{-std::numeric_limits<float>::infinity(), 0.0f},
                                         GainCase{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                         // Never louder than the clip itself.
                                         GainCase{12, 1.0f}));

TEST(AudioMixer, ExposesExactlyMusicAndSfxClampedToTheirRange) {
  AudioMixer mixer;
  // Starts away from the expected 0, so a GetFloat that returned true without writing would be
  // noticed.
  float v = 123;
  ASSERT_TRUE(mixer.GetFloat("Music", v));
  EXPECT_EQ(v, 0.0f);

  EXPECT_TRUE(mixer.SetFloat("Music", -60));
  // Below the floor, the value is accepted but clamped: it reads back as kMinDecibels, and the
  // group's gain is exactly zero.
  EXPECT_TRUE(mixer.SetFloat("SFX", -200));
  ASSERT_TRUE(mixer.GetFloat("Music", v));
  EXPECT_EQ(v, -60.0f);
  ASSERT_TRUE(mixer.GetFloat("SFX", v));
  EXPECT_EQ(v, AudioMixer::kMinDecibels);
  EXPECT_EQ(mixer.GroupGain(AudioGroup::SFX), 0.0f);

  // Names match by exact case, and both calls refuse an unknown or empty one.
  for (const char* wrong : {"music", "Sfx", "Master", ""}) {
    EXPECT_FALSE(mixer.SetFloat(wrong, -10)) << wrong;
    EXPECT_FALSE(mixer.GetFloat(wrong, v)) << wrong;
  }
  // Unlike -200, NaN cannot be clamped to anything sensible, so the call fails and the earlier -60
  // stays in force.
  EXPECT_FALSE(mixer.SetFloat("Music", std::numeric_limits<float>::quiet_NaN()));
  ASSERT_TRUE(mixer.GetFloat("Music", v));
  EXPECT_EQ(v, -60.0f);
}

class AudioMixerChannels : public testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    mixer.Attach(&backend);
  }
  // Detaching here, while all members still exist, means no channel is playing longClip when it is
  // freed.
  void TearDown() override { mixer.Attach(nullptr); }

  // Asks the backend rather than the voice handles, so a sound still running after its handle went
  // stale is counted too.
  int BusyChannels(AudioGroup g) const {
    int n = 0;
    const int first = AudioMixer::FirstChannel(g);
    for (int c = first; c < first + AudioMixer::GroupChannelCount(g); ++c)
      n += backend.IsPlaying(c) ? 1 : 0;
    return n;
  }

  // Declared before the mixer, which keeps a pointer to it, so it is destroyed after the mixer.
  SilentAudioBackend backend{AudioMixer::kChannelCount};
  AudioMixer mixer;
  std::shared_ptr<AudioClip> longClip = ClipOf(5.0f);
};

TEST_F(AudioMixerChannels, GroupVolumeReachesOnlyThatGroupsChannels) {
  const AudioMixer::Voice music = mixer.Play(AudioGroup::Music, *longClip, 0.8f, true);
  const AudioMixer::Voice sfx = mixer.Play(AudioGroup::SFX, *longClip, 0.5f, false);
  ASSERT_TRUE(music.valid());
  ASSERT_TRUE(sfx.valid());
  EXPECT_LT(music.channel, AudioMixer::kMusicChannels);
  EXPECT_GE(sfx.channel, AudioMixer::kMusicChannels);

  // -20 dB is a factor of 0.1. The playing voice drops from 0.8 to 0.08, and the idle music
  // channels, whose own gain is 1, already stand at 0.1 for whatever starts there next.
  ASSERT_TRUE(mixer.SetFloat("Music", -20));
  EXPECT_NEAR(backend.Gain(music.channel), 0.08f, 1e-5f);
  for (int c = 0; c < AudioMixer::kMusicChannels; ++c) {
    if (c == music.channel) continue;
    EXPECT_NEAR(backend.Gain(c), 0.1f, 1e-5f) << c;
  }
  for (int c = AudioMixer::kMusicChannels; c < AudioMixer::kChannelCount; ++c)
    EXPECT_EQ(backend.Gain(c), c == sfx.channel ? 0.5f : 1.0f) << c;

  ASSERT_TRUE(mixer.SetFloat("SFX", -6));
  EXPECT_NEAR(backend.Gain(sfx.channel), 0.5f * 0.50119f, 1e-4f);
  EXPECT_NEAR(backend.Gain(music.channel), 0.08f, 1e-5f);

  // A sound started after the change plays at the group's level from its first sample.
  const AudioMixer::Voice later = mixer.Play(AudioGroup::Music, *longClip, 1.0f, false);
  EXPECT_NEAR(backend.Gain(later.channel), 0.1f, 1e-5f);
  // And changing one sound's own gain keeps the group's on top.
  mixer.SetVoiceGain(sfx, 0.25f);
  EXPECT_NEAR(backend.Gain(sfx.channel), 0.25f * 0.50119f, 1e-4f);
}

TEST_F(AudioMixerChannels, FullGroupGivesUpItsOldestOneShotNotItsLoopsNorMusic) {
  const AudioMixer::Voice music = mixer.Play(AudioGroup::Music, *longClip, 1, true);
  std::vector<AudioMixer::Voice> voices;
  // The oldest effect is a loop (a burning flame); it must survive the crowd.
  voices.push_back(mixer.Play(AudioGroup::SFX, *longClip, 1, true));
  for (int i = 1; i < AudioMixer::kSfxChannels; ++i) {
    // Each one-shot gets a later start time than the one before, so there is no doubt which is the
    // oldest.
    Time::BeginFrame(0.01f);
    voices.push_back(mixer.Play(AudioGroup::SFX, *longClip, 1, false));
  }
  EXPECT_EQ(BusyChannels(AudioGroup::SFX), AudioMixer::kSfxChannels);
  for (const auto& v : voices) EXPECT_TRUE(mixer.IsPlaying(v));

  const AudioMixer::Voice extra = mixer.Play(AudioGroup::SFX, *longClip, 1, false);
  ASSERT_TRUE(extra.valid());
  EXPECT_EQ(extra.channel, voices[1].channel);  // the oldest one-shot
  EXPECT_FALSE(mixer.IsPlaying(voices[1]));
  EXPECT_TRUE(mixer.IsPlaying(voices[0]));
  EXPECT_TRUE(mixer.IsPlaying(music));
  for (size_t i = 2; i < voices.size(); ++i) EXPECT_TRUE(mixer.IsPlaying(voices[i])) << i;

  // The evicted owner's stale handle must not silence the newcomer.
  mixer.Stop(voices[1]);
  EXPECT_TRUE(mixer.IsPlaying(extra));
}

TEST_F(AudioMixerChannels, FinishedSoundsFreeTheirChannelsForNewOnes) {
  const std::shared_ptr<AudioClip> shortClip = ClipOf(0.1f);
  std::vector<AudioMixer::Voice> first;
  for (int i = 0; i < AudioMixer::kSfxChannels; ++i)
    first.push_back(mixer.Play(AudioGroup::SFX, *shortClip, 1, false));
  // The group is already full of short sounds, so this one has to evict one of them to start.
  const AudioMixer::Voice keeper = mixer.Play(AudioGroup::SFX, *longClip, 1, false);
  Advance(0.2f);
  // Every short sound has ended; the long one (which evicted one of them) still plays.
  for (const auto& v : first) EXPECT_FALSE(mixer.IsPlaying(v));
  EXPECT_TRUE(mixer.IsPlaying(keeper));
  // With the short sounds over, a free channel must be used; evicting the keeper would mean ended
  // sounds still held their channels.
  const AudioMixer::Voice next = mixer.Play(AudioGroup::SFX, *shortClip, 1, false);
  EXPECT_NE(next.channel, keeper.channel);
  EXPECT_TRUE(mixer.IsPlaying(keeper));
}

TEST_F(AudioMixerChannels, MusicCrowdStaysInsideTheMusicChannels) {
  std::vector<AudioMixer::Voice> v;
  // There is no one-shot to give up here, so the oldest loop goes instead: the third play ends
  // v[0] and the fourth ends v[1]. The SFX channels stay empty throughout.
  for (int i = 0; i < 4; ++i) {
    Time::BeginFrame(0.01f);
    v.push_back(mixer.Play(AudioGroup::Music, *longClip, 1, true));
  }
  for (const auto& x : v) EXPECT_LT(x.channel, AudioMixer::kMusicChannels);
  EXPECT_EQ(BusyChannels(AudioGroup::SFX), 0);
  EXPECT_FALSE(mixer.IsPlaying(v[0]));
  EXPECT_FALSE(mixer.IsPlaying(v[1]));
  EXPECT_TRUE(mixer.IsPlaying(v[2]));
  EXPECT_TRUE(mixer.IsPlaying(v[3]));
}

TEST_F(AudioMixerChannels, VolumesSurviveAChangeOfBackendAndOldVoicesEnd) {
  ASSERT_TRUE(mixer.SetFloat("Music", -60));
  const AudioMixer::Voice before = mixer.Play(AudioGroup::SFX, *longClip, 1, true);
  // A local that dies before TearDown runs, so the mixer must be moved off it before the test
  // returns.
  SilentAudioBackend next(AudioMixer::kChannelCount);
  mixer.Attach(&next);
  EXPECT_FALSE(backend.IsPlaying(before.channel));  // detaching halts what played
  EXPECT_FALSE(mixer.IsPlaying(before));
  // The new backend receives the stored volumes on attaching, before anything plays on it: -60 dB
  // is 0.001 for music, while the untouched SFX group stays at 1.
  EXPECT_NEAR(next.Gain(0), 0.001f, 1e-6f);
  EXPECT_EQ(next.Gain(AudioMixer::kMusicChannels), 1.0f);
  mixer.Attach(nullptr);
  EXPECT_FALSE(mixer.Play(AudioGroup::SFX, *longClip, 1, false).valid());
  mixer.Attach(&backend);
}

}  // namespace
