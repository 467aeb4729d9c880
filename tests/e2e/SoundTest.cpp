// Level 1 played by the bot through the game binary, heard through the silent backend's log of
// every clip it started: the music under the whole run, the sounds of each thing that happens,
// and no clip ever sounding more often at once than its limit.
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
    fields >> p.start >> p.end >> p.channel >> p.gain >> loop >> p.clip;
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

}  // namespace
