#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/audio/SoundSynth.h"

namespace {

// What the game asks for, with how long each may reasonably run and whether it must hit at once
// (impacts and interface answers) rather than swell in.
struct Expected {
  const char* name;
  float minSeconds, maxSeconds;
  bool prompt;
};

const Expected kClips[] = {
    {"card_pick", 0.05f, 0.4f, true},
    {"card_drop", 0.05f, 0.4f, true},
    {"merge_chime", 0.3f, 1.5f, true},
    {"reroll_shuffle", 0.2f, 1.0f, false},
    {"catapult_creak", 0.3f, 1.2f, false},
    {"catapult_thump", 0.2f, 1.0f, true},
    {"whoosh", 0.3f, 1.2f, false},
    {"landing_thud", 0.1f, 0.6f, true},
    {"sword_clash", 0.1f, 0.8f, true},
    {"sword_hit", 0.1f, 0.6f, true},
    {"hammer_thump", 0.1f, 0.8f, true},
    {"bow_twang", 0.2f, 1.0f, true},
    {"rifle_crack", 0.1f, 0.8f, true},
    {"rocket_launch", 0.4f, 1.5f, true},
    {"explosion", 0.5f, 2.5f, true},
    {"flame_roar", 0.4f, 1.5f, false},
    {"coin", 0.1f, 0.6f, true},
    {"win_fanfare", 1.0f, 3.5f, true},
    {"lose_sting", 1.0f, 3.0f, true},
    {"button_click", 0.02f, 0.15f, true},
};

void PrintTo(const Expected& e, std::ostream* os) {
  *os << e.name;
}

int PeakSample(const AudioClip& c) {
  int p = 0;
  for (int16_t s : c.samples()) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

// RMS of channel 0 over [from, to) seconds, as a fraction of full scale.
double Rms(const AudioClip& c, double from, double to) {
  const size_t a = static_cast<size_t>(from * c.sampleRate());
  const size_t b = std::min(c.frameCount(), static_cast<size_t>(to * c.sampleRate()));
  double e = 0;
  for (size_t i = a; i < b; ++i) {
    const double v = c.samples()[i * c.channels()] / 32768.0;
    e += v * v;
  }
  return b > a ? std::sqrt(e / static_cast<double>(b - a)) : 0.0;
}

const int kPeakSample = static_cast<int>(std::lround(SoundSynth::kPeak * 32767.0f));

class EveryEffect : public testing::TestWithParam<Expected> {};

TEST_P(EveryEffect, ExistsAtTheDeviceRateWithItsLengthAndPeak) {
  const Expected& e = GetParam();
  std::shared_ptr<const AudioClip> c = SoundLibrary::Get(e.name);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name(), e.name);
  EXPECT_EQ(c->sampleRate(), 44100);
  EXPECT_EQ(c->channels(), 1);
  ASSERT_GT(c->frameCount(), 0u);
  EXPECT_GE(c->length(), e.minSeconds);
  EXPECT_LE(c->length(), e.maxSeconds);
  // Normalised: loud enough to be worth playing, never past the peak the mix was planned for.
  EXPECT_LE(PeakSample(*c), kPeakSample + 1);
  EXPECT_GE(PeakSample(*c), kPeakSample * 9 / 10);
}

TEST_P(EveryEffect, StartsWhenItShouldAndHasDiedAwayBeforeItsEnd) {
  const Expected& e = GetParam();
  std::shared_ptr<const AudioClip> c = SoundLibrary::Get(e.name);
  ASSERT_NE(c, nullptr);
  const double peak = PeakSample(*c) / 32768.0;
  if (e.prompt) {
    // Within 10 ms the sound is at a tenth of its peak: the press, the hit and the sound are one.
    size_t onset = 0;
    const int threshold = PeakSample(*c) / 10;
    while (onset < c->frameCount() && std::abs(c->samples()[onset]) < threshold) ++onset;
    EXPECT_LT(onset, static_cast<size_t>(0.010 * c->sampleRate()));
  }
  // The 20 ms before the final fade are quiet: the clip was long enough for its sound, it is not
  // chopped off with a fade standing in for a decay.
  const double end = c->length();
  EXPECT_LT(Rms(*c, end - 0.025, end - 0.005), peak * 0.03);
  EXPECT_EQ(c->samples().back(), 0);
}

INSTANTIATE_TEST_SUITE_P(Clips, EveryEffect, testing::ValuesIn(kClips),
                         [](const testing::TestParamInfo<Expected>& info) {
                           return std::string(info.param.name);
                         });

TEST(SoundSynth, NamesAreTheGamesSoundsAndNothingUnknownIsMade) {
  std::vector<std::string> expected;
  for (const Expected& e : kClips) expected.push_back(e.name);
  expected.push_back("music_loop");
  std::vector<std::string> names(SoundSynth::Names().begin(), SoundSynth::Names().end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(SoundSynth::Make("no_such_sound"), nullptr);
  EXPECT_EQ(SoundLibrary::All().size(), expected.size());
}

TEST(SoundSynth, SameSamplesOnEveryRunAndNoTwoClipsShareThem) {
  const auto a = SoundSynth::Make("explosion");
  const auto b = SoundSynth::Make("explosion");
  EXPECT_EQ(a->samples(), b->samples());
  // Two noise-made clips with their own seeds; equal prefixes would mean a shared generator.
  const auto whoosh = SoundSynth::Make("whoosh");
  const auto flame = SoundSynth::Make("flame_roar");
  const size_t n = std::min(whoosh->frameCount(), flame->frameCount());
  EXPECT_FALSE(std::equal(whoosh->samples().begin() + 10000, whoosh->samples().begin() + n,
                          flame->samples().begin() + 10000));
}

class MusicLoop : public testing::Test {
 protected:
  std::shared_ptr<const AudioClip> music = SoundLibrary::Get("music_loop");
};

TEST_F(MusicLoop, IsAStereoLoopOfWholeBeatsAtTheNormalisedPeak) {
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->channels(), 2);
  EXPECT_EQ(music->sampleRate(), 44100);
  const double beats = music->length() * SoundSynth::kMusicTempo / 60.0;
  EXPECT_GE(beats, 8.0);  // at least two bars, so it does not nag
  EXPECT_NEAR(beats, std::round(beats), 1e-3);
  EXPECT_LE(PeakSample(*music), kPeakSample + 1);
  EXPECT_GE(PeakSample(*music), kPeakSample * 9 / 10);
  // The parts are panned apart: the channels are not copies of each other.
  size_t differ = 0;
  for (size_t i = 0; i < music->frameCount(); ++i)
    differ += music->samples()[2 * i] != music->samples()[2 * i + 1];
  EXPECT_GT(differ, music->frameCount() / 2);
}

TEST_F(MusicLoop, EndFlowsIntoTheStartWithoutAStep) {
  ASSERT_NE(music, nullptr);
  const std::vector<int16_t>& s = music->samples();
  const size_t frames = music->frameCount();
  for (int ch = 0; ch < 2; ++ch) {
    std::vector<int> steps;
    steps.reserve(frames);
    for (size_t i = 1; i < frames; ++i)
      steps.push_back(std::abs(s[i * 2 + ch] - s[(i - 1) * 2 + ch]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const int typical = steps[steps.size() * 99 / 100];
    const int seam = std::abs(s[ch] - s[(frames - 1) * 2 + ch]);
    EXPECT_LE(seam, typical) << "channel " << ch;
  }
  // No fade-out and fade-in either: the edges carry as much sound as the middle.
  const double whole = Rms(*music, 0, music->length());
  EXPECT_GT(Rms(*music, 0, 0.25), 0.4 * whole);
  EXPECT_GT(Rms(*music, music->length() - 0.25, music->length()), 0.4 * whole);
}

}  // namespace
