// The game heard through the silent backend's log: the music that follows the menu and the
// match, and the sounds of the moments a level-1 run does not reach (merges, rerolls, the coins
// warning, lost waves, fallen soldiers, the loss).
#include <algorithm>
#include <string>
#include <vector>

#include "GameSceneHarness.h"
#include "army/HealthController.h"
#include "effects/MusicController.h"
#include "enemies/HealthControllerEnemy.h"
#include "meta/MenuController.h"
#include "meta/UpgradePanel.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/audio/SoundLibrary.h"

namespace {

class SoundScenario : public GameSceneHarness {
 protected:
  void SetUp() override {
    GameSceneHarness::SetUp();
    ASSERT_FALSE(Audio::Init(true));
    Audio::Mixer().SetFloat("Music", 0);
    Audio::Mixer().SetFloat("SFX", 0);
  }
  void TearDown() override {
    GameSceneHarness::TearDown();
    Audio::Shutdown();
  }

  std::vector<SilentAudioBackend::PlayRecord> Log() const {
    return static_cast<SilentAudioBackend*>(Audio::Backend())->log();
  }
  // How often the clip was started since the log was `from` plays long.
  int Plays(const std::string& clip, size_t from = 0) const {
    const auto log = Log();
    int n = 0;
    for (size_t i = from; i < log.size(); ++i) n += log[i].clip == clip;
    return n;
  }
  // The clip sounds now.
  bool Sounding(const std::string& clip) const {
    const double now = Time::unscaledTime();
    for (const auto& p : Log())
      if (p.clip == clip && p.start <= now && p.end > now) return true;
    return false;
  }
  MusicController& music() { return *scene().FindObjectOfType<MusicController>(true); }
};

TEST_F(SoundScenario, TheMenuLoopCrossFadesIntoTheBattleLoopInTheMusicGroup) {
  StartAt(3);
  Seconds(1.5f);
  EXPECT_TRUE(Sounding("music_menu"));
  EXPECT_FALSE(Sounding("music_battle"));
  EXPECT_FLOAT_EQ(music().menuLevel(), 1.0f);

  Tap(Find("PlayButton"));
  const double pressed = Time::unscaledTime();
  Seconds(0.5f);
  // Halfway: both loops sound, trading places.
  EXPECT_TRUE(Sounding("music_menu"));
  EXPECT_TRUE(Sounding("music_battle"));
  EXPECT_GT(music().battleLevel(), 0.2f);
  EXPECT_LT(music().menuLevel(), 0.8f);
  Seconds(1.0f);
  EXPECT_FALSE(Sounding("music_menu"));
  EXPECT_TRUE(Sounding("music_battle"));
  EXPECT_FLOAT_EQ(music().battleLevel(), 1.0f);
  // The fade took about its set time, and both loops stayed on the music channels.
  double menuEnd = 0;
  for (const auto& p : Log()) {
    if (p.clip.rfind("music_", 0) == 0) {
      EXPECT_LT(p.channel, AudioMixer::kMusicChannels);
    }
    if (p.clip == "music_menu") menuEnd = p.end;
  }
  EXPECT_NEAR(menuEnd - pressed, music().crossFadeTime, 0.1);

  // The music switch mutes the group, and with it the loop that plays.
  Audio::Mixer().SetFloat("Music", -60);
  for (int c = 0; c < AudioMixer::kMusicChannels; ++c)
    EXPECT_LE(Audio::Backend()->Gain(c), 0.001f + 1e-6f);
  Audio::Mixer().SetFloat("Music", 0);
  int battleChannel = -1;
  for (const auto& p : Log())
    if (p.clip == "music_battle") battleChannel = p.channel;
  ASSERT_GE(battleChannel, 0);
  EXPECT_NEAR(Audio::Backend()->Gain(battleChannel), music().musicVolume, 1e-4f);
}

TEST_F(SoundScenario, BoardMomentsAnswerWithTheirSounds) {
  StartAt(3);
  Tap(Find("PlayButton"));
  Seconds(1.0f);
  size_t mark = Log().size();
  gm().ChangeCoin(500);
  EXPECT_EQ(Plays("coin", mark), 1);
  mark = Log().size();
  cm().RerollBtn();
  EXPECT_EQ(Plays("reroll_shuffle", mark), 1);
  EXPECT_EQ(Plays("coin_spend", mark), 1);
  mark = Log().size();
  cm().MergeEffect({0, 0, 0});
  EXPECT_EQ(Plays("merge_chime", mark), 1);
  // Without the coins, the reroll does nothing and says nothing; a card too dear warns.
  gm().ChangeCoin(-gm().coinCount);
  Frame();
  mark = Log().size();
  cm().RerollBtn();
  EXPECT_EQ(Plays("reroll_shuffle", mark), 0);
  gm().EnableWarning(0);
  EXPECT_EQ(Plays("not_enough", mark), 1);
  // Every button taps.
  mark = Log().size();
  Tap(Find("PauseButton"));
  EXPECT_EQ(Plays("button_click", mark), 1);
}

TEST_F(SoundScenario, LostWavesFallenSoldiersAndTheLossAreHeard) {
  StartAt(4);
  Tap(Find("PlayButton"));
  Seconds(0.5f);
  // An enemy killed pays with a coin sound.
  size_t mark = Log().size();
  ASSERT_FALSE(gm().currentEnemies.empty());
  HealthControllerEnemy& enemy = *gm().currentEnemies[0]->GetComponent<HealthControllerEnemy>();
  enemy.ReduceHealth(enemy.currentHealth + 1, nullptr, false, true);
  EXPECT_EQ(Plays("enemy_death", mark), 1);
  EXPECT_EQ(Plays("coin", mark), 1);
  // A soldier struck down with nobody else on the field: the fall, and the wave is over.
  mark = Log().size();
  ASSERT_FALSE(gm().freeSoldiers.empty());
  HealthController& soldier = *gm().freeSoldiers[0]->GetComponent<HealthController>();
  soldier.ReduceHealth(soldier.currentHealth + 1, nullptr, false);
  Frame();
  EXPECT_EQ(Plays("soldier_death", mark), 1);
  EXPECT_EQ(Plays("wave_done", mark), 1);
  Seconds(4.5f);
  mark = Log().size();
  gm().CheckRemainSoldiers(nullptr);
  Frame();
  EXPECT_EQ(Plays("wave_done", mark), 1);
  Seconds(4.5f);
  mark = Log().size();
  gm().CheckRemainSoldiers(nullptr);
  Seconds(1.6f);
  ASSERT_TRUE(gm().losePanel->activeInHierarchy());
  EXPECT_EQ(Plays("lose_sting", mark), 1);
  EXPECT_EQ(Plays("wave_done", mark), 0);
  // The battle loop sinks under the sting, and later the menu's calm returns.
  EXPECT_TRUE(Sounding("lose_sting"));
  EXPECT_LT(music().battleLevel(), 0.5f);
  Seconds(3.5f);
  EXPECT_TRUE(Sounding("music_menu"));
}

TEST_F(SoundScenario, EveryRewardPictureRingsAsItLandsInTheWallet) {
  // A store left by a won level whose new card was already shown: the effect plays at once.
  store->SetInt("gemCount", 10);
  store->SetInt("checkReward", 1);
  store->SetInt("newCard", 0);
  StartAt(2);
  MenuController& menu = *gm().menuController;
  ASSERT_FALSE(menu.randomMoneys.empty());
  Seconds(0.05f);
  EXPECT_EQ(Plays("coin_fly"), 0);  // not before the first one gets there
  Seconds(3.0f);
  for (const auto& p : menu.randomMoneys) ASSERT_FALSE(p->activeSelf());
  // The coin's tick is short: every landing is heard. The gem rings longer than the gap between
  // landings, so past its copy limit the quieter rings give way.
  EXPECT_EQ(Plays("coin_fly"), static_cast<int>(menu.randomMoneys.size()));
  const int gemLimit = SoundLibrary::Get("gem")->maxCopies();
  EXPECT_GE(Plays("gem"), std::min(gemLimit, static_cast<int>(menu.randomGems.size())));
  EXPECT_LE(SilentAudioBackend::MostAtOnce(Log(), "gem"), gemLimit);
}

TEST_F(SoundScenario, UpgradesAndSkillsBoughtInTheMenuAreHeard) {
  store->SetInt("moneyCount", 100000);
  store->SetInt("gemCount", 100000);
  StartAt(3);
  MenuController& menu = *gm().menuController;
  UpgradePanel& upgrades = *scene().FindObjectOfType<UpgradePanel>(true);
  Tap(menu.bottomBtns[0]->gameObject());  // the upgrade page
  Seconds(0.2f);
  ASSERT_FALSE(upgrades.unlockOrder.empty());
  const int first = upgrades.unlockOrder[0];  // a type the player has
  size_t mark = Log().size();
  upgrades.UpgradeBtn(first);
  EXPECT_EQ(Plays("upgrade_bought", mark), 1);
  mark = Log().size();
  menu.SkillBtn();
  EXPECT_EQ(Plays("skill_bought", mark), 1);
  // Nothing bought, nothing heard.
  menu.ChangeMoney(-menu.moneyCount);
  menu.ChangeGemCount(-menu.gemCount);
  mark = Log().size();
  upgrades.UpgradeBtn(first);
  menu.SkillBtn();
  EXPECT_EQ(Plays("upgrade_bought", mark) + Plays("skill_bought", mark), 0);
}

}  // namespace
