// Level 1 played by the bot through the game binary, heard through the silent backend's log of
// every clip it started: the music under the whole run, the sounds of each thing that happens,
// no clip ever sounding more often at once than its limit, and a melee whose blows differ and
// come from where they are struck.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/audio/SoundLibrary.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = LEGION_BINARY_DIR "/legion";

using Play = SilentAudioBackend::PlayRecord;

std::vector<Play> ReadLog(const std::string& path) {
  std::vector<Play> log;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Play p;
    int loop = 0;
    fields >> p.start >> p.end >> p.channel >> p.gain >> loop >> p.clip >> p.pan >> p.length;
    EXPECT_FALSE(fields.fail()) << line;
    if (p.end < 0) p.end = SilentAudioBackend::kNever;
    p.loop = loop != 0;
    log.push_back(p);
  }
  return log;
}

class LevelOneHeard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("legion-sound-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string logPath = (dir / "sound.log").string();
    const std::string cmd = "LEGION_SOUND_LOG='" + logPath + "' '" + kBinary +
                            "' --headless --autoplay --levels 1-1 --seed 1 --store '" +
                            (dir / "progress.db").string() + "' > '" + (dir / "out.txt").string() +
                            "' 2>&1";
    const int raw = std::system(cmd.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    log = ReadLog(logPath);
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  static std::set<std::string> Names() {
    std::set<std::string> names;
    for (const Play& p : log) names.insert(p.clip);
    return names;
  }

  static inline fs::path dir;
  static inline int status = -1;
  static inline std::vector<Play> log;
};

TEST_F(LevelOneHeard, TheRunPlaysAndLogsItsSounds) {
  ASSERT_EQ(status, 0);
  EXPECT_GT(log.size(), 50u);
}

TEST_F(LevelOneHeard, EverythingThatHappensIsHeard) {
  const std::set<std::string> names = Names();
  // The tutorial's steps, the launch, the fight of its two card types (the shield pair's
  // swords, the spear pair's thrusts) against the enemy line, the kills and the win.
  for (const char* expected :
       {"music_battle", "button_click", "card_pick", "card_drop", "coin_spend", "battle_horn",
        "weapon_fly", "catapult_creak", "catapult_thump", "whoosh", "landing_thud", "sword_clash",
        "spear_thrust", "enemy_death", "coin", "win_fanfare"})
    EXPECT_TRUE(names.count(expected)) << expected << " was never played";
  // Nothing outside the library: every name the game asked for exists.
  for (const std::string& n : names) EXPECT_NE(SoundLibrary::Get(n), nullptr) << n;
}

TEST_F(LevelOneHeard, MusicRunsUnderTheWholeLevelInTheMusicGroup) {
  ASSERT_FALSE(log.empty());
  const Play* music = nullptr;
  double lastStart = 0;
  for (const Play& p : log) {
    if (p.clip == "music_battle") music = &p;
    lastStart = std::max(lastStart, p.start);
  }
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->loop);
  EXPECT_LT(music->channel, 2);  // a music channel, so the music switch reaches it
  // From before the first tap to the last sound of the level.
  EXPECT_LE(music->start, log.front().start);
  EXPECT_GE(music->end, lastStart);
  for (const Play& p : log) {
    const bool isMusic = p.clip.rfind("music_", 0) == 0;
    EXPECT_EQ(p.channel < 2, isMusic) << p.clip << " on channel " << p.channel;
  }
}

TEST_F(LevelOneHeard, NoClipEverSoundsMoreOftenThanItsLimit) {
  const std::set<std::string> names = Names();
  ASSERT_FALSE(names.empty());
  bool someLimitReached = false;
  for (const std::string& n : names) {
    const auto clip = SoundLibrary::Get(n);
    ASSERT_NE(clip, nullptr) << n;
    if (clip->maxCopies() == 0) continue;
    const int most = SilentAudioBackend::MostAtOnce(log, n);
    EXPECT_LE(most, clip->maxCopies()) << n;
    someLimitReached = someLimitReached || most == clip->maxCopies();
  }
  // The melee crowds the mixer: the limits are not only allowed but used.
  EXPECT_TRUE(someLimitReached);
}

// The share of plays another play follows at the interval (0.25-1.5 s) most of them repeat at,
// give or take 10 ms: a beat every fighter keeps scores near 1.
double OnTheBeat(const std::vector<double>& times) {
  double best = 0;
  for (int ms = 250; ms <= 1500; ms += 5) {
    const double period = ms / 1000.0;
    int hits = 0;
    for (double t : times)
      hits += std::any_of(times.begin(), times.end(), [&](double u) {
        return u > t + period - 0.010 && u < t + period + 0.010;
      });
    best = std::max(best, static_cast<double>(hits) / static_cast<double>(times.size()));
  }
  return best;
}

TEST_F(LevelOneHeard, RepeatedBlowsDifferInPitchLevelAndTimeAndComeFromWhereTheyFall) {
  std::vector<double> times;
  std::set<double> lengths;
  float quietest = 1, loudest = 0;
  int left = 0, right = 0;
  for (const Play& p : log) {
    if (p.clip != "sword_clash") continue;
    times.push_back(p.start);
    lengths.insert(p.length);
    quietest = std::min(quietest, p.gain);
    loudest = std::max(loudest, p.gain);
    left += p.pan < -0.05f;
    right += p.pan > 0.05f;
  }
  ASSERT_GE(times.size(), 30u) << "the melee was not heard";
  // The clip and its two re-pitched variants, a few decibels apart.
  EXPECT_EQ(lengths.size(), 3u);
  EXPECT_GT(loudest, quietest * 1.12f);
  // The fighters strike out of step: not a clock ticking at the strike clip's length.
  EXPECT_LT(OnTheBeat(times), 0.6);
  // The fight spreads across the screen: blows land on both sides.
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  // The interface stays in the middle.
  for (const Play& p : log) {
    if (p.clip == "button_click" || p.clip == "card_pick" || p.clip.rfind("music_", 0) == 0) {
      EXPECT_EQ(p.pan, 0.0f) << p.clip;
    }
  }
}

}  // namespace
