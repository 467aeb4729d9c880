/*
 * Plays silent clips through AudioSource and checks what the mixer and backend channels do: how
 * long a sound lasts, when it stops, its gain and its pan. The fixture starts Audio for each test
 * and shuts it down after; Step moves Time and the scene on by whole frames, so a test sets up a
 * source, starts it, steps and then looks. Sources are asked through isPlaying, while the channels
 * are counted in the backend, so a sound left behind on a channel is noticed even if its source
 * says it has stopped. Mixer volumes outlive a shutdown and are therefore set anew before each
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The samples are all zero because only the length matters: 0.5 s at 44100 a second is 22050
// samples.
std::shared_ptr<AudioClip> ClipOf(float seconds) {
  return std::make_shared<AudioClip>("test", 44100, 1,
                                     std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 0));
}

class AudioSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    ASSERT_FALSE(Audio::Init(true));
    // A volume set by an earlier test survives Audio::Shutdown, so both groups go back to 0 dB, a
    // gain of 1.
    Audio::Mixer().SetFloat("Music", 0);
    Audio::Mixer().SetFloat("SFX", 0);
  }
  void TearDown() override { Audio::Shutdown(); }

  void Step(float seconds) {
    // Adding a half rounds to the nearest frame: 0.05 s is three frames, and a quotient a hair
    // under 3 would otherwise be cut to two.
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) {
      Time::BeginFrame(kFrame);
      scene.RunFrame();
    }
  }
  AudioSource& MakeSource(std::shared_ptr<const AudioClip> c, AudioGroup group = AudioGroup::SFX) {
    GameObject& go = scene.CreateObject("speaker");
    auto& s = go.AddComponent<AudioSource>();
    s.clip = std::move(c);
    s.group = group;
    return s;
  }
  // Covers the channels of both groups, whichever source started the sound.
  int BusyChannels() const {
    int n = 0;
    for (int c = 0; c < AudioMixer::kChannelCount; ++c) n += Audio::Backend()->IsPlaying(c);
    return n;
  }

  Scene scene;
  std::shared_ptr<AudioClip> halfSecond = ClipOf(0.5f);
};

// Sound runs on the wall clock, like a device: a slowed or paused game does not stretch it.
class PlaysForItsLengthInRealTime : public AudioSourceTest,
                                    public testing::WithParamInterface<float> {};

TEST_P(PlaysForItsLengthInRealTime, WhateverTheTimeScale) {
  Time::SetTimeScale(GetParam());
  AudioSource& s = MakeSource(halfSecond);
  Step(kFrame);
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  // 0.45 s is 27 frames, just short of the clip's 0.5 s; the six frames that follow bring it to
  // 0.55 s, just past the end.
  Step(0.45f);
  EXPECT_TRUE(s.isPlaying());
  Step(0.1f);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(BusyChannels(), 0);
}

// A scale of 0 is a stopped game and 3 a fast one; the clip must last equally long in both.
INSTANTIATE_TEST_SUITE_P(TimeScales, PlaysForItsLengthInRealTime,
                         testing::Values(1.0f, 0.0f, 3.0f));

TEST_F(AudioSourceTest, LoopPlaysUntilStopped) {
  AudioSource& s = MakeSource(halfSecond);
  s.loop = true;
  s.Play();
  // Ten times the length of the clip.
  Step(5.0f);
  EXPECT_TRUE(s.isPlaying());
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(BusyChannels(), 0);
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginning) {
  AudioSource& s = MakeSource(halfSecond);
  s.Play();
  Step(0.3f);
  s.Play();
  Step(0.3f);  // 0.6 s after the first start, 0.3 s after the second
  EXPECT_TRUE(s.isPlaying());
  // A second Play replaces the first sound instead of layering over it.
  EXPECT_EQ(BusyChannels(), 1);
  Step(0.25f);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, OneShotsLayerOverTheClipAndStopEndsThemAll) {
  AudioSource& s = MakeSource(ClipOf(2.0f));
  s.loop = true;
  s.Play();
  const std::shared_ptr<AudioClip> shot = ClipOf(0.3f);
  for (int i = 0; i < 3; ++i) {
    s.PlayOneShot(shot, 0.5f);
    Step(0.05f);
  }
  // The shots began 0.15, 0.10 and 0.05 s ago, so none has reached its 0.3 s. After another 0.3 s
  // even the youngest is 0.35 s old and only the loop is left.
  EXPECT_EQ(BusyChannels(), 4);  // the loop and three overlapping shots
  Step(0.3f);
  EXPECT_EQ(BusyChannels(), 1);
  EXPECT_TRUE(s.isPlaying());
  s.PlayOneShot(shot);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(BusyChannels(), 0);
}

TEST_F(AudioSourceTest, OneShotAloneCountsAsPlayingUntilItEnds) {
  AudioSource& s = MakeSource(nullptr);
  s.Play();  // no clip: nothing happens
  EXPECT_FALSE(s.isPlaying());
  s.PlayOneShot(halfSecond, 0.4f);
  EXPECT_TRUE(s.isPlaying());
  // The music channels come first, so their count is also the index of the first SFX channel.
  EXPECT_NEAR(Audio::Backend()->Gain(AudioMixer::kMusicChannels), 0.4f, 1e-6f);
  Step(0.55f);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, HoldsTheClipsItPlaysEvenWhenEveryoneElseDropsThem) {
  AudioSource& s = MakeSource(ClipOf(0.5f));
  s.Play();
  s.clip = nullptr;             // the source's field held the only other reference
  s.PlayOneShot(ClipOf(0.5f));  // the only reference is the temporary
  Step(0.2f);
  EXPECT_TRUE(s.isPlaying());
  // Both sounds are 0.2 s into 0.5 s, so the source must hold references of its own to what it
  // plays, apart from its clip field.
  EXPECT_EQ(BusyChannels(), 2);
}

TEST_F(AudioSourceTest, AFreedClipStopsWhereverItPlays) {
  AudioSource& s = MakeSource(ClipOf(0.5f));
  s.Play();
  Step(0.1f);
  // Changing the field does not stop the old clip, which the source still holds for its running
  // sound; the next Play drops it.
  s.clip = ClipOf(0.5f);
  s.Play();  // the old clip's last holder lets go
  EXPECT_EQ(BusyChannels(), 1);
  s.Stop();
  s.clip.reset();
  EXPECT_EQ(BusyChannels(), 0);
}

TEST_F(AudioSourceTest, DeactivationStopsAndPlayOnAwakeStartsAgain) {
  AudioSource& plain = MakeSource(halfSecond);
  AudioSource& awake = MakeSource(halfSecond);
  awake.playOnAwake = true;
  // Both loop, so neither can end by itself and a silent channel below can only come from the
  // deactivation.
  plain.loop = awake.loop = true;
  plain.Play();
  awake.Play();
  ASSERT_EQ(BusyChannels(), 2);

  plain.gameObject().SetActive(false);
  awake.gameObject().SetActive(false);
  EXPECT_FALSE(plain.isPlaying());
  EXPECT_FALSE(awake.isPlaying());
  EXPECT_EQ(BusyChannels(), 0);
  plain.Play();  // an inactive source refuses to start
  EXPECT_FALSE(plain.isPlaying());

  plain.gameObject().SetActive(true);
  awake.gameObject().SetActive(true);
  // Deactivation ends a sound rather than pausing it: only playOnAwake brings one back.
  EXPECT_FALSE(plain.isPlaying());
  EXPECT_TRUE(awake.isPlaying());

  awake.SetEnabled(false);
  EXPECT_FALSE(awake.isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenFirstActivated) {
  GameObject& go = scene.CreateObject("music");
  // Switched off before the component is added, so that clip and playOnAwake are in place when the
  // object is first activated.
  go.SetActive(false);
  auto& s = go.AddComponent<AudioSource>();
  s.clip = halfSecond;
  s.playOnAwake = true;
  s.group = AudioGroup::Music;
  EXPECT_FALSE(s.isPlaying());
  go.SetActive(true);
  EXPECT_TRUE(s.isPlaying());
  // Channel 0 is the first of the music channels.
  EXPECT_TRUE(Audio::Backend()->IsPlaying(0));
}

TEST_F(AudioSourceTest, DestroyingTheObjectOrParentSilencesIt) {
  GameObject& parent = scene.CreateObject("cart");
  GameObject& child = scene.CreateObject("flame", &parent.transform());
  auto& s = child.AddComponent<AudioSource>();
  s.clip = halfSecond;
  s.loop = true;
  s.Play();
  AudioSource& other = MakeSource(halfSecond);
  other.loop = true;
  other.Play();
  ASSERT_EQ(BusyChannels(), 2);
  scene.Destroy(parent);
  // A frame is run before the count; the test does not ask for silence at the moment of Destroy.
  Step(kFrame);
  EXPECT_EQ(BusyChannels(), 1);
  EXPECT_TRUE(other.isPlaying());
}

TEST_F(AudioSourceTest, PauseFreezesTheClockOfItsSounds) {
  AudioSource& s = MakeSource(halfSecond);
  s.Play();
  s.PlayOneShot(halfSecond);
  Step(0.2f);
  s.Pause();
  EXPECT_TRUE(s.isPaused());
  EXPECT_FALSE(s.isPlaying());
  // Longer than the whole clip: if the clock ran on during the pause, nothing would be left to
  // resume. As it is, 0.2 + 0.25 = 0.45 s still plays and 0.55 s does not.
  Step(1.0f);
  s.UnPause();
  EXPECT_TRUE(s.isPlaying());
  Step(0.25f);
  EXPECT_TRUE(s.isPlaying());
  Step(0.1f);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndGroupCombineOnItsChannel) {
  Audio::Mixer().SetFloat("Music", -6);
  AudioSource& s = MakeSource(halfSecond, AudioGroup::Music);
  s.volume = 0.5f;
  s.loop = true;
  s.Play();
  AudioBackend* b = Audio::Backend();
  // -6 dB is a gain of 10^(-6/20) = 0.50119, multiplied by the source's own volume.
  EXPECT_NEAR(b->Gain(0), 0.5f * 0.50119f, 1e-4f);
  s.volume = 1.0f;  // a designer slider moving mid-play
  // A changed source volume reaches the channel with the next frame, whereas the mixer's group
  // volume below is checked with no frame in between.
  Step(kFrame);
  EXPECT_NEAR(b->Gain(0), 0.50119f, 1e-4f);
  // The switch in the menu mutes the music: the -60 dB the settings use.
  Audio::Mixer().SetFloat("Music", -60);
  EXPECT_NEAR(b->Gain(0), 0.001f, 1e-6f);
  EXPECT_TRUE(s.isPlaying());  // muted, not stopped: it comes back where it is
}

// A camera at the origin looking along +z sees x < 0 on the left of the screen.
TEST_F(AudioSourceTest, AWorldSoundLeansToTheSideOfTheScreenItIsOnAndFollowsItsObject) {
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  AudioSource& left = MakeSource(halfSecond);
  left.spatialBlend = 1;
  left.transform().SetPosition({-4, 0, 10});
  AudioSource& right = MakeSource(halfSecond);
  right.spatialBlend = 1;
  right.transform().SetPosition({4, 0, 10});
  AudioSource& flat = MakeSource(halfSecond);  // the interface: no place
  flat.transform().SetPosition({-4, 0, 10});
  // As far to the left as the first source, but behind the camera, where it gets no side and stays
  // in the middle.
  AudioSource& behind = MakeSource(halfSecond);
  behind.spatialBlend = 1;
  behind.transform().SetPosition({-4, 0, -10});

  AudioBackend* b = Audio::Backend();
  // Returns the first pan other than 0 among the SFX channels, whoever plays there. A source that
  // leans must therefore be stopped before the next is asked, or its pan would be returned again.
  auto panOfLastPlay = [&](AudioSource& s) {
    s.PlayOneShot(halfSecond);
    for (int c = AudioMixer::FirstChannel(AudioGroup::SFX); c < AudioMixer::kChannelCount; ++c)
      if (b->IsPlaying(c) && b->Pan(c) != 0) return b->Pan(c);
    return 0.0f;
  };
  const float l = panOfLastPlay(left);
  EXPECT_LT(l, -0.2f);
  float gl = 0, gr = 0;
  AudioMixer::PanGains(l, gl, gr);
  EXPECT_GT(gl, gr * 1.5f) << "a sound on the left is louder on the left";
  left.Stop();
  const float r = panOfLastPlay(right);
  // The two places mirror each other in x, so the pans differ only in sign.
  EXPECT_NEAR(r, -l, 1e-4f);
  right.Stop();
  EXPECT_EQ(panOfLastPlay(flat), 0.0f);
  EXPECT_EQ(panOfLastPlay(behind), 0.0f);
  flat.Stop();
  behind.Stop();

  // A loop that moves across the screen is carried along while it plays.
  right.loop = true;
  right.clip = halfSecond;
  right.Play();
  int channel = -1;
  // Everything else has been stopped, so the one busy channel is the loop's.
  for (int c = AudioMixer::FirstChannel(AudioGroup::SFX); c < AudioMixer::kChannelCount; ++c)
    if (b->IsPlaying(c)) channel = c;
  ASSERT_GE(channel, 0);
  EXPECT_GT(b->Pan(channel), 0.2f);
  right.transform().SetPosition({-4, 0, 10});
  Step(kFrame);
  // The loop now stands where the left source stood, so it must have the same pan.
  EXPECT_NEAR(b->Pan(channel), l, 1e-4f);
}

TEST(AudioPan, TheNearSideKeepsItsLevelAndTheFarSideFades) {
  struct Case {
    float pan, left, right;
  };
  const float edge = 1.0f - AudioMixer::kPanDepth;
  // A pan of -0.5 takes half the depth off the right side, -3 is held to -1, and a NaN counts as
  // the middle.
  for (const Case& k : {Case{0, 1, 1}, Case{-1, 1, edge}, Case{1, edge, 1},
                        Case{-0.5f, 1, 1 - AudioMixer::kPanDepth / 2}, Case{-3, 1, edge},
                        Case{std::nanf(""), 1, 1}}) {
    float l = 0, r = 0;
    AudioMixer::PanGains(k.pan, l, r);
    EXPECT_NEAR(l, k.left, 1e-6f) << k.pan;
    EXPECT_NEAR(r, k.right, 1e-6f) << k.pan;
  }
}

TEST_F(AudioSourceTest, MusicStaysInTheMiddle) {
  AudioMixer::Voice v = Audio::Mixer().Play(AudioGroup::Music, *halfSecond, 1, true, -1);
  ASSERT_TRUE(v.valid());
  // Asks for the far right, which a music voice must ignore.
  Audio::Mixer().SetVoicePan(v, 1);
  EXPECT_EQ(Audio::Backend()->Pan(v.channel), 0.0f);
}

TEST_F(AudioSourceTest, ShutdownLeavesSourcesHarmlessAndVolumesKept) {
  Audio::Mixer().SetFloat("SFX", -60);
  AudioSource& s = MakeSource(halfSecond);
  s.loop = true;
  s.Play();
  Audio::Shutdown();
  EXPECT_FALSE(s.isPlaying());
  // With no backend running, these calls must do nothing and must not crash.
  s.Play();
  s.PlayOneShot(halfSecond);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  // Started again to show that the mixer kept -60 dB and gives it to the new backend's channels, a
  // gain of 0.001.
  ASSERT_FALSE(Audio::Init(true));
  float v = 0;
  ASSERT_TRUE(Audio::Mixer().GetFloat("SFX", v));
  EXPECT_EQ(v, -60.0f);
  EXPECT_NEAR(Audio::Backend()->Gain(AudioMixer::kMusicChannels), 0.001f, 1e-6f);
}

TEST_F(AudioSourceTest, LibraryAnswersByNameAndRefusesUnknownNames) {
  // The miss is intended, so messages are silenced for this one call only.
  Debug::SetQuiet(true);
  EXPECT_EQ(SoundLibrary::Get("no_such_sound"), nullptr);
  Debug::SetQuiet(false);
  std::shared_ptr<const AudioClip> coin = SoundLibrary::Get("coin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->name(), "coin");
  EXPECT_EQ(SoundLibrary::Get("coin"), coin);  // built once, shared
  AudioSource& s = MakeSource(coin);
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  // The extra three frames outweigh the rounding of the clip's length to whole frames.
  Step(coin->length() + 0.05f);
  EXPECT_FALSE(s.isPlaying());
}

}  // namespace
