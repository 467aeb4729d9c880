// Clips whose samples arrive after they are handed out: the mixer plays nothing for one until
// it is filled, and the library makes its clips a piece at a time after Begin.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/Time.h"

namespace {

std::vector<int16_t> Silence(float seconds) {
  return std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 0);
}

class LateClip : public testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    mixer.Attach(&backend);
  }
  void TearDown() override { mixer.Attach(nullptr); }

  SilentAudioBackend backend{AudioMixer::kChannelCount};
  AudioMixer mixer;
};

TEST_F(LateClip, PlaysNothingUntilFilledThenPlaysAsAnyClip) {
  auto late = std::make_shared<AudioClip>("late", 44100, 1);
  EXPECT_FALSE(late->ready());
  EXPECT_EQ(late->frameCount(), 0u);
  for (bool loop : {false, true})
    EXPECT_FALSE(mixer.Play(AudioGroup::SFX, *late, 1, loop).valid()) << "loop " << loop;
  EXPECT_FALSE(mixer.Play(AudioGroup::Music, *late, 1, true).valid());
  EXPECT_TRUE(backend.log().empty()) << "a clip with no samples reached the backend";

  late->Fill(Silence(0.5f));
  EXPECT_TRUE(late->ready());
  const AudioMixer::Voice v = mixer.Play(AudioGroup::SFX, *late, 1, false);
  ASSERT_TRUE(v.valid());
  EXPECT_TRUE(mixer.IsPlaying(v));
  ASSERT_EQ(backend.log().size(), 1u);
  EXPECT_NEAR(backend.log()[0].length, 0.5, 1e-4);
}

// A missed play takes no channel from a sound that plays and no draw of the variation: what the
// others sound like does not depend on which clips were ready when they were asked for.
TEST_F(LateClip, AMissedPlayTakesNoChannelAndNoRandomDraw) {
  auto varied = std::make_shared<AudioClip>("hit", 44100, 1, Silence(1.0f));
  varied->SetVariation({std::make_shared<AudioClip>("hit", 44100, 1, Silence(0.9f)),
                        std::make_shared<AudioClip>("hit", 44100, 1, Silence(1.1f))},
                       0.3f, 0);
  auto late = std::make_shared<AudioClip>("late", 44100, 1);
  auto play = [&](bool withMisses) {
    SilentAudioBackend fresh{AudioMixer::kChannelCount};
    AudioMixer m;
    m.Attach(&fresh);
    for (int i = 0; i < 40; ++i) {
      if (withMisses)
        for (int k = 0; k < 3; ++k) m.Play(AudioGroup::SFX, *late, 1, false);
      m.Play(AudioGroup::SFX, *varied, 1, false);
    }
    std::vector<std::string> heard;
    for (const auto& r : fresh.log())
      heard.push_back(std::to_string(r.channel) + " " + std::to_string(r.length) + " " +
                      std::to_string(r.gain));
    m.Attach(nullptr);
    return heard;
  };
  const std::vector<std::string> plain = play(false);
  ASSERT_EQ(plain.size(), 40u);
  EXPECT_EQ(play(true), plain);
}

TEST(LateClipFill, FillingTwiceOrInTheWrongFormatIsAProgrammingError) {
  EXPECT_DEATH(AudioClip("odd", 44100, 2).Fill(std::vector<int16_t>(3)), "bad format");
  EXPECT_DEATH(
      {
        AudioClip c("twice", 44100, 1);
        c.Fill(Silence(0.1f));
        c.Fill(Silence(0.1f));
      },
      "filled twice");
}

// Jobs made side by side, a piece of each in turn, keep their own state: each loop comes out as
// it does made alone.
TEST(SoundSynthJob, InterleavedPiecesMakeTheSameSamplesAsOneGo) {
  std::vector<SoundSynth::Job> jobs;
  for (const char* name : {"music_menu", "music_battle", "win_fanfare"}) jobs.emplace_back(name);
  int steps = 0;
  for (bool left = true; left; ++steps) {
    left = false;
    for (SoundSynth::Job& job : jobs) {
      EXPECT_EQ(job.clip()->ready(), job.done());
      job.Step();
      left |= !job.done();
    }
  }
  EXPECT_GT(steps, 4) << "a music loop was made in one piece";
  for (SoundSynth::Job& job : jobs) {
    const auto alone = SoundSynth::Make(job.clip()->name());
    EXPECT_EQ(job.clip()->samples(), alone->samples()) << job.clip()->name();
    EXPECT_EQ(job.clip()->variants().size(), alone->variants().size()) << job.clip()->name();
  }
  EXPECT_EQ(SoundSynth::Job("no_such_sound").clip(), nullptr);
  EXPECT_TRUE(SoundSynth::Job("no_such_sound").done());
}

class LibraryLater : public testing::Test {
 protected:
  void SetUp() override { SoundLibrary::Clear(); }
  void TearDown() override { SoundLibrary::Clear(); }
};

TEST_F(LibraryLater, BeginHandsOutEveryClipUnmadeAndMakeForMakesThemMenuMusicFirst) {
  SoundLibrary::Begin();
  const auto coin = SoundLibrary::Get("coin");
  const auto menu = SoundLibrary::Get("music_menu");
  const auto battle = SoundLibrary::Get("music_battle");
  ASSERT_TRUE(coin && menu && battle);
  EXPECT_EQ(SoundLibrary::All().size(), SoundSynth::Names().size());
  for (const auto& clip : SoundLibrary::All()) EXPECT_FALSE(clip->ready()) << clip->name();
  EXPECT_FALSE(SoundLibrary::built());

  // No time at all still makes one piece a call: the work always moves on.
  int calls = 0;
  while (!menu->ready() && calls < 1000) {
    ASSERT_TRUE(SoundLibrary::MakeFor(0));
    ++calls;
  }
  EXPECT_EQ(SoundLibrary::making().pieces, calls);
  EXPECT_GT(calls, 1) << "the menu's loop came in one piece";
  for (const auto& clip : SoundLibrary::All())
    EXPECT_EQ(clip->ready(), clip == menu) << clip->name() << " made before the menu's music";

  while (SoundLibrary::MakeFor(0.001)) {
  }
  EXPECT_TRUE(SoundLibrary::built());
  EXPECT_GT(SoundLibrary::making().longestMs, 0);
  // The very clips handed out at Begin are the ones made, with their variants.
  EXPECT_EQ(SoundLibrary::Get("coin"), coin);
  EXPECT_TRUE(coin->ready() && battle->ready());
  EXPECT_EQ(coin->variants().size(), 2u);
  EXPECT_EQ(coin->samples(), SoundSynth::Make("coin")->samples());
  EXPECT_FALSE(SoundLibrary::MakeFor(1));
}

}  // namespace
