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
    {"coin_spend", 0.1f, 0.5f, true},
    {"not_enough", 0.2f, 0.6f, true},
    {"button_click", 0.02f, 0.15f, true},
    {"upgrade_bought", 0.4f, 1.5f, true},
    {"skill_bought", 0.5f, 2.0f, true},
    {"coin_fly", 0.05f, 0.3f, true},
    {"gem", 0.2f, 0.8f, true},
    {"battle_horn", 0.6f, 1.5f, true},
    {"weapon_fly", 0.2f, 0.6f, false},
    {"catapult_creak", 0.3f, 1.2f, false},
    {"catapult_thump", 0.2f, 1.0f, true},
    {"whoosh", 0.3f, 1.2f, false},
    {"landing_thud", 0.1f, 0.6f, true},
    {"sword_clash", 0.1f, 0.8f, true},
    {"sword_hit", 0.1f, 0.6f, true},
    {"spear_thrust", 0.15f, 0.5f, false},
    {"hammer_thump", 0.1f, 0.8f, true},
    {"axe_chop", 0.15f, 0.6f, true},
    {"club_bonk", 0.15f, 0.6f, true},
    {"torch_swoosh", 0.2f, 0.8f, false},
    {"bow_twang", 0.2f, 1.0f, true},
    {"rifle_crack", 0.1f, 0.8f, true},
    {"bullet_shot", 0.1f, 0.5f, true},
    {"mg_shot", 0.05f, 0.25f, true},
    {"rocket_launch", 0.4f, 1.5f, true},
    {"explosion", 0.5f, 2.5f, true},
    {"mine_blast", 0.5f, 1.5f, true},
    {"stone_impact", 0.5f, 1.5f, true},
    {"flame_roar", 0.4f, 1.5f, false},
    {"vehicle_gun", 0.3f, 1.2f, true},
    {"prop_break", 0.3f, 1.0f, true},
    {"coin", 0.1f, 0.6f, true},
    {"enemy_death", 0.3f, 0.9f, false},
    {"soldier_death", 0.3f, 0.9f, false},
    {"wave_done", 0.8f, 2.0f, true},
    {"win_fanfare", 1.0f, 3.5f, true},
    {"lose_sting", 1.0f, 3.0f, true},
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

// The sounds made to repeat seamlessly: the two music loops and the engine of a vehicle.
const char* const kLoops[] = {"vehicle_engine", "music_menu", "music_battle"};

TEST(SoundSynth, NamesAreTheGamesSoundsAndNothingUnknownIsMade) {
  std::vector<std::string> expected;
  for (const Expected& e : kClips) expected.push_back(e.name);
  for (const char* loop : kLoops) expected.push_back(loop);
  std::vector<std::string> names(SoundSynth::Names().begin(), SoundSynth::Names().end());
  std::sort(expected.begin(), expected.end());
  std::sort(names.begin(), names.end());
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

TEST_P(EveryEffect, ComesWithRepitchedVariantsAndACopyLimit) {
  std::shared_ptr<const AudioClip> c = SoundLibrary::Get(GetParam().name);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->variants().size(), 2u);
  EXPECT_GE(c->maxCopies(), 1);
  EXPECT_LE(c->maxCopies(), 4);
  EXPECT_GT(c->volumeSpread(), 0.0f);
  EXPECT_LE(c->volumeSpread(), 0.3f);  // a little quieter, never lost
  for (const auto& v : c->variants()) {
    EXPECT_EQ(v->name(), c->name());
    EXPECT_EQ(v->family(), c->family());
    EXPECT_NE(v->id(), c->id());
    // A semitone or so: the length moves by the pitch ratio, no more.
    const double ratio = c->length() / v->length();
    EXPECT_NEAR(std::max(ratio, 1 / ratio), SoundSynth::kPitchSpread, 0.01);
    EXPECT_LE(PeakSample(*v), kPeakSample + 1);
    EXPECT_GE(PeakSample(*v), kPeakSample * 8 / 10);
    EXPECT_EQ(v->samples().back(), 0);
  }
}

class Loop : public testing::TestWithParam<const char*> {
 protected:
  std::shared_ptr<const AudioClip> clip = SoundLibrary::Get(GetParam());
};

TEST_P(Loop, IsWholeBeatsAtTheNormalisedPeakWithoutVariation) {
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->sampleRate(), 44100);
  EXPECT_LE(PeakSample(*clip), kPeakSample + 1);
  EXPECT_GE(PeakSample(*clip), kPeakSample * 9 / 10);
  // A standing sound keeps its pitch: variation is for repeats.
  EXPECT_TRUE(clip->variants().empty());
  const std::string name = GetParam();
  if (name.rfind("music_", 0) != 0) return;
  EXPECT_EQ(clip->channels(), 2);
  const float tempo = name == "music_menu" ? SoundSynth::kMenuTempo : SoundSynth::kBattleTempo;
  const double beats = clip->length() * tempo / 60.0;
  EXPECT_GE(beats, 8.0);  // at least two bars, so it does not nag
  EXPECT_NEAR(beats, std::round(beats), 1e-3);
  // The parts are panned apart: the channels are not copies of each other.
  size_t differ = 0;
  for (size_t i = 0; i < clip->frameCount(); ++i)
    differ += clip->samples()[2 * i] != clip->samples()[2 * i + 1];
  EXPECT_GT(differ, clip->frameCount() / 2);
}

TEST_P(Loop, EndFlowsIntoTheStartWithoutAStep) {
  ASSERT_NE(clip, nullptr);
  const std::vector<int16_t>& s = clip->samples();
  const size_t frames = clip->frameCount();
  const int channels = clip->channels();
  for (int ch = 0; ch < channels; ++ch) {
    std::vector<int> steps;
    steps.reserve(frames);
    for (size_t i = 1; i < frames; ++i)
      steps.push_back(std::abs(s[i * channels + ch] - s[(i - 1) * channels + ch]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const int typical = steps[steps.size() * 99 / 100];
    const int seam = std::abs(s[ch] - s[(frames - 1) * channels + ch]);
    EXPECT_LE(seam, typical) << "channel " << ch;
  }
  // No fade-out and fade-in either: the edges carry as much sound as the middle.
  const double whole = Rms(*clip, 0, clip->length());
  EXPECT_GT(Rms(*clip, 0, 0.25), 0.4 * whole);
  EXPECT_GT(Rms(*clip, clip->length() - 0.25, clip->length()), 0.4 * whole);
}

INSTANTIATE_TEST_SUITE_P(Loops, Loop, testing::ValuesIn(kLoops),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
