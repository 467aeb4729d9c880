/*
 * Drives the menu's upgrade, skill and sound pages through taps in the running game scene, then
 * checks what the player sees, what the store holds and what the next match uses. Tests usually
 * seed the store through MenuAt, open a page, tap, and compare the live controllers with the
 * store. DiscardUnsaved followed by a read proves that a value was already saved, and Reload
 * rebuilds the scene from the store. The audio mixer outlives a scene, so the fixture levels it
 * around each test. Prices, damages and bonuses come from the game data, so the expectations
 * follow it when it is rebalanced.
 */
#include <cmath>
#include <string>

#include "GameSceneHarness.h"
#include "army/HealthController.h"
#include "enemies/HealthControllerEnemy.h"
#include "meta/AudioManager.h"
#include "meta/InfoPanel.h"
#include "meta/MenuController.h"
#include "meta/SkillPanel.h"
#include "meta/UpgradePanel.h"
#include "meta/UpgradeSlot.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioMixer.h"
#include "platform/math/Mathf.h"
#include "platform/render/Sprite.h"

namespace {

// The unit card types as the shipped data brings them: the sword and shield first, then the
// spearman, the rifleman and the hammer warrior by level 3; the rocket launcher much later.
constexpr int kShield = 7;
constexpr int kLauncher = 2;

// The menu's progress pages in the real game scene, used with taps where a player taps.
class ProgressionScenario : public GameSceneHarness {
 protected:
  // The mixer belongs to the process, not to the scene, so a group muted by an earlier test would
  // otherwise still be at -60 here.
  void SetUp() override {
    GameSceneHarness::SetUp();
    Audio::Mixer().SetFloat("Music", 0);
    Audio::Mixer().SetFloat("SFX", 0);
  }
  // Levels the mixer on the way out too, so a test that ends with a group muted does not leave it
  // so for other suites in the same process.
  void TearDown() override {
    Audio::Mixer().SetFloat("Music", 0);
    Audio::Mixer().SetFloat("SFX", 0);
    GameSceneHarness::TearDown();
  }

  // A later run of the menu on `level` with this much money and gems; no panel is due.
  void MenuAt(int level, int money, int gems, int skillLevel = 1, int upgradeTut = 1) {
    // The keys must be in the store before StartAt, because the menu takes its wallet, skills and
    // tutorial state from there. Skill level 1 means nothing is bought yet, and upgradeTut 1 means
    // the tutorial is already done.
    store->SetInt("gemCount", gems);
    store->SetInt("moneyCount", money);
    store->SetInt("skillLevel", skillLevel);
    store->SetInt("upgradeTut", upgradeTut);
    store->SetInt("MusicState", 1);
    store->SetInt("SFXState", 1);
    for (size_t i = 0; i < data().unitTypes.size(); ++i)
      store->SetInt("upgradeLevels" + std::to_string(i), 1);
    StartAt(level);
    Frames(3);
  }
  void Reload() {
    engine->LoadScene(1);
    Frames(3);
  }
  MenuController& mc() { return *gm().menuController; }
  // Panel 0 is the upgrades page, the same index that OpenPage(0) opens.
  UpgradePanel& up() { return *mc().panels[0]->GetComponent<UpgradePanel>(); }
  // Page 0 is the upgrades, 1 the home page and 2 the skill tree. The short wait lets the page
  // change finish before the next tap.
  void OpenPage(int n) {
    Tap(mc().bottomBtns[n]->gameObject());
    Seconds(0.2f);
  }
  GameObject& SlotOf(int typeIndex) { return up().upgradeCards[typeIndex]->gameObject(); }
  InfoPanel& InfoOf(int typeIndex) { return *up().infoPanels[typeIndex]; }
  GameObject& Under(GameObject& root, const char* path) {
    Transform* t = root.transform().Find(path);
    if (!t) ADD_FAILURE() << "no " << path << " under " << root.name();
    return t->gameObject();
  }
  // Needs the upgrades page open and the type unlocked. The info panel stays open afterwards, so a
  // caller can read its texts or must close it to go on.
  void BuyUpgradeOf(int typeIndex) {
    Tap(SlotOf(typeIndex));
    Tap(Under(InfoOf(typeIndex).gameObject(), "Card/UpgradeButton"));
  }
  void Play() {
    Tap(Find("PlayButton"));
    Frames(2);
  }
  GameObject& SkillButton(int k) { return mc().skillBtns[k]->gameObject(); }
  // Judged by the picture the player sees, not by the stored level: a bought skill wears the star.
  bool Bought(int k) { return mc().skillBtnImages[k]->sprite == Sprite::Get("star"); }
};

TEST_F(ProgressionScenario, AnUpgradeSpendsItsPriceRaisesTheLevelAndTheNextMatchHitsHarder) {
  MenuAt(3, 500, 0);
  OpenPage(0);
  // At level 1 the price is the type's first price plus 25, and the next level costs 25 more, as
  // the last price check below expects. A first price of 100 would give 125 now and 150 after the
  // purchase.
  const int price = data().progression.firstPrices[kShield] + 25;
  EXPECT_EQ(up().UpgradePrice(kShield), price);
  EXPECT_EQ(up().upgradeCards[kShield]->priceText->text(), std::to_string(price));
  EXPECT_TRUE(up().upgradeCards[kShield]->upArrow_Slot->activeSelf());

  BuyUpgradeOf(kShield);
  EXPECT_EQ(mc().moneyCount, 500 - price);
  EXPECT_EQ(mc().moneyCountText->text(), std::to_string(500 - price));
  EXPECT_EQ(gm().upgradeLevels[kShield], 2);
  EXPECT_EQ(up().upgradeCards[kShield]->upgradeLvlText->text(), "2");
  EXPECT_EQ(InfoOf(kShield).levelText->text(), "2");
  const GameData::UnitType& shield = data().unitTypes[kShield];
  // The card shows the total damage first and the part owed to upgrades in green after it. Damage
  // 10 with an upgrade amount of 3 reads 13 and then (+3).
  EXPECT_EQ(InfoOf(kShield).item1text->text(),
            std::to_string(static_cast<int>(shield.damage + shield.upgradeAmount)) +
                "<color=green> (+" + std::to_string(static_cast<int>(shield.upgradeAmount)) +
                ")</color>");
  EXPECT_EQ(InfoOf(kShield).upgradePriceText->text(), std::to_string(price + 25));
  // Durable at once: a crash right now keeps the upgrade and the payment.
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("upgradeLevels" + std::to_string(kShield)), 2);
  EXPECT_EQ(store->GetInt("moneyCount"), 500 - price);

  // The next match of the reloaded scene deals the upgraded damage, the other types their own.
  Reload();
  Play();
  ASSERT_TRUE(gm().gameIsRunning);
  EXPECT_FLOAT_EQ(gm().cardDamages[kShield], shield.damage + shield.upgradeAmount);
  EXPECT_FLOAT_EQ(gm().cardDamages[0], data().unitTypes[0].damage);
}

TEST_F(ProgressionScenario, AnUpgradeNeedsTheWholePrice) {
  const int price = data().progression.firstPrices[kShield] + 25;
  struct Case {
    int money;
    bool arrow;
    int levelAfter;
  };
  // The two sides of the boundary: one coin short must change nothing, and the exact price must
  // buy the level and leave the wallet at 0.
  for (const Case& k : {Case{price - 1, false, 1}, Case{price, true, 2}}) {
    SCOPED_TRACE(k.money);
    // The framework has already run SetUp once and will run TearDown at the end, so tearing down
    // first keeps the calls paired while giving each case a new scene.
    TearDown();
    SetUp();
    MenuAt(3, k.money, 0);
    OpenPage(0);
    EXPECT_EQ(up().upgradeCards[kShield]->upArrow_Slot->activeSelf(), k.arrow);
    EXPECT_EQ(up().upgradeCards[kShield]->upArrow_Info->activeSelf(), k.arrow);
    BuyUpgradeOf(kShield);
    EXPECT_EQ(gm().upgradeLevels[kShield], k.levelAfter);
    EXPECT_EQ(mc().moneyCount, k.arrow ? 0 : k.money);
    EXPECT_EQ(store->GetInt("upgradeLevels" + std::to_string(kShield)), k.levelAfter);
  }
}

TEST_F(ProgressionScenario, LockedTypesStayUnderTheirLocksAndCannotBeUpgraded) {
  MenuAt(3, 5000, 0);
  OpenPage(0);
  // Level 3 deals four card types; every other type is behind its lock.
  EXPECT_EQ(up().currentUnlockedCardCount, mc().numberOfUnlockedCards[2]);
  int unlocked = 0;
  for (size_t i = 0; i < up().upgradeCards.size(); ++i) {
    const bool open = up().upgradeCards[i]->gameObject().activeSelf();
    // For each type exactly one of the card and its lock may be active; both or neither fails.
    EXPECT_NE(open, up().lockSlots[i]->activeSelf()) << i;
    unlocked += open ? 1 : 0;
  }
  EXPECT_EQ(unlocked, up().currentUnlockedCardCount);
  ASSERT_FALSE(SlotOf(kLauncher).activeSelf());
  Tap(*up().lockSlots[kLauncher]);
  EXPECT_FALSE(InfoOf(kLauncher).gameObject().activeSelf());
  // Calls the purchase directly, past the hidden button, so the panel itself has to refuse a
  // locked type.
  up().UpgradeBtn(kLauncher);
  EXPECT_EQ(gm().upgradeLevels[kLauncher], 1);
  EXPECT_EQ(mc().moneyCount, 5000);
}

TEST_F(ProgressionScenario, SkillsAreBoughtInOrderWithGems) {
  const std::vector<int>& prices = data().progression.skillPrices;
  // Enough for the first skill and one gem short of the second. With prices 10 and 20 the player
  // starts with 29 and has 19 left after the first purchase.
  MenuAt(3, 0, prices[0] + prices[1] - 1);
  OpenPage(2);
  EXPECT_EQ(mc().skillPriceTexts[0]->text(), std::to_string(prices[0]));
  EXPECT_EQ(mc().skillPriceTexts[35]->text(), std::to_string(prices[35]));
  // A later skill cannot be pressed before the one below it.
  Tap(SkillButton(1));
  EXPECT_EQ(mc().skillLevel, 1);

  Tap(SkillButton(0));
  EXPECT_EQ(mc().skillLevel, 2);
  EXPECT_EQ(mc().gemCount, prices[1] - 1);
  EXPECT_TRUE(Bought(0));
  EXPECT_FALSE(Bought(1));
  EXPECT_TRUE(mc().skillLinesActive[0]->activeSelf());
  EXPECT_FALSE(mc().skillLinesActive[1]->activeSelf());
  // Only the next skill in line can be pressed: a bought one closes and the one after it opens.
  EXPECT_FALSE(mc().skillBtns[0]->interactable());
  EXPECT_TRUE(mc().skillBtns[1]->interactable());
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("skillLevel"), 2);
  EXPECT_EQ(store->GetInt("gemCount"), prices[1] - 1);
  // The line fills over half a second.
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(mc().skillLinesActive[0]->GetComponent<Image>()->fillAmount(), 1.0f);

  // One gem short of the second skill: nothing changes.
  Tap(SkillButton(1));
  EXPECT_EQ(mc().skillLevel, 2);
  EXPECT_EQ(mc().gemCount, prices[1] - 1);
  EXPECT_TRUE(mc().skillBtns[1]->interactable());
}

TEST_F(ProgressionScenario, TheTreeReloadsFromTheStoredSkillLevel) {
  // The stored skill level is one more than the number of skills bought. Level 1 has none, 4 has
  // the first three, 36 leaves only the last to buy, and 37 has all 36, so no button is left to
  // press.
  for (int level : {1, 4, 36, 37}) {
    SCOPED_TRACE(level);
    TearDown();
    SetUp();
    MenuAt(3, 0, 0, level);
    for (int k = 0; k < 36; ++k) {
      EXPECT_EQ(Bought(k), k < level - 1) << k;
      EXPECT_EQ(mc().skillBtns[k]->interactable(), k == level - 1) << k;
    }
    // Lines join neighbouring skills, so there is one fewer than there are skills. Line k lights
    // once skill k is bought, which at levels 36 and 37 means all of them.
    for (int k = 0; k < 35; ++k)
      EXPECT_EQ(mc().skillLinesActive[k]->activeSelf(), k < level - 1) << k;
  }
}

TEST_F(ProgressionScenario, TheTitlesNameTheBonusesAndTheMatchGivesThem) {
  const ProgressionData& prog = data().progression;
  const int names = static_cast<int>(prog.skillBonuses.size());
  MenuAt(3, 0, 0);
  OpenPage(2);
  // The names repeat along the tree, and each full round adds 5 percent to the title. With three
  // names, skill 4 takes name 1 in the second round and reads +10%.
  for (int k = 0; k < 36; ++k)
    EXPECT_EQ(scene().FindObjectOfType<SkillPanel>(true)->skillTitles[k]->text(),
              prog.skillBonuses[k % names].title + " +" + std::to_string(5 * (1 + k / names)) + "%")
        << k;

  // Each bonus name bought once, as its title reads it; then the match started from the menu.
  for (int n = 0; n < names; ++n) {
    const ProgressionData::SkillBonus& bonus = prog.skillBonuses[n];
    SCOPED_TRACE(bonus.title);
    TearDown();
    SetUp();
    // Skill level n + 2 means skills 0 to n are bought. As n stays below the number of names, name
    // n is bought exactly once and its bonus is a single 5 percent.
    MenuAt(3, 0, 0, n + 2);
    Play();
    ASSERT_TRUE(gm().gameIsRunning);
    const float factor = 1.05f;
    switch (bonus.effect) {
      case ProgressionData::Effect::Damage:
        for (size_t i = 0; i < data().unitTypes.size(); ++i)
          EXPECT_FLOAT_EQ(gm().cardDamages[i], data().unitTypes[i].damage * factor) << i;
        break;
      case ProgressionData::Effect::Health: {
        HealthController* health = nullptr;
        for (const Ref<GameObject>& s : gm().freeSoldiers)
          if (s && !health) health = s->GetComponentInChildren<HealthController>(true);
        ASSERT_NE(health, nullptr);
        // The argument multiplies the maximum health, and the skill's factor comes on top: a
        // maximum of 100 gives 210.
        health->SetHealth(2);
        EXPECT_FLOAT_EQ(health->currentHealth, health->maxHealth * 2 * factor);
        break;
      }
      case ProgressionData::Effect::Coins: {
        Seconds(1.5f);
        std::vector<HealthControllerEnemy*> enemies;
        // Several kills are summed because 5 percent of one small reward vanishes in whole coins.
        // Four enemies worth 5 each must pay 21, while rounding each kill down on its own would
        // pay only 20.
        for (const Ref<GameObject>& e : gm().currentEnemies)
          if (e && enemies.size() < 4) enemies.push_back(e->GetComponent<HealthControllerEnemy>());
        ASSERT_EQ(enemies.size(), 4u);
        int worth = 0;
        for (HealthControllerEnemy* e : enemies) worth += e->enemyValue;
        const int before = gm().coinCount;
        for (HealthControllerEnemy* e : enemies) e->ReduceHealth(1e9f, nullptr, false, false);
        // The float 1.05 lies slightly under the true value, so a product that should be whole can
        // fall just below it; the small addition keeps floor from losing that coin.
        EXPECT_EQ(gm().coinCount - before, static_cast<int>(std::floor(worth * factor + 1e-3f)));
        EXPECT_GT(gm().coinCount - before, worth);
        break;
      }
    }
  }
}

TEST_F(ProgressionScenario, TheInfoCardShowsTheDamageTheBattleHitsWith) {
  const ProgressionData& prog = data().progression;
  // Finds the first damage skill in the data; its index plus 2 is the skill level at which it has
  // just been bought.
  int damageSkill = -1;
  for (size_t n = 0; n < prog.skillBonuses.size() && damageSkill < 0; ++n)
    if (prog.skillBonuses[n].effect == ProgressionData::Effect::Damage)
      damageSkill = static_cast<int>(n);
  ASSERT_GE(damageSkill, 0);
  // The damage skill bought, and the card upgraded once.
  MenuAt(3, 500, 0, damageSkill + 2);
  OpenPage(0);
  BuyUpgradeOf(kShield);
  // Copied before the reload, since the panel it comes from goes away with the old scene.
  const std::string shown = InfoOf(kShield).item1text->text();
  Reload();
  Play();
  ASSERT_TRUE(gm().gameIsRunning);
  const int hit = Mathf::RoundToInt(gm().cardDamages[kShield]);
  // Guards the comparison below: if the skill were ignored both by the card and by the match, the
  // two numbers could still agree.
  EXPECT_GT(gm().cardDamages[kShield],
            data().unitTypes[kShield].damage + data().unitTypes[kShield].upgradeAmount);
  EXPECT_EQ(shown.substr(0, shown.find('<')), std::to_string(hit));
}

TEST_F(ProgressionScenario, WithoutSkillsTheMatchKeepsTheDesignerValues) {
  MenuAt(3, 0, 0);
  Play();
  for (size_t i = 0; i < data().unitTypes.size(); ++i)
    EXPECT_FLOAT_EQ(gm().cardDamages[i], data().unitTypes[i].damage) << i;
  EXPECT_EQ(gm().KillCoins(8), 8);
}

TEST_F(ProgressionScenario, TheUpgradeTutorialLeadsToTheFirstUpgradeAndHomeOnce) {
  MenuAt(2, 300, 0, 1, 0);
  ASSERT_TRUE(mc().upgradeTut);
  // Gives the index of the one visible hint. Two or more visible at once give a negative count,
  // such as -2, which matches no expected step.
  auto shown = [&] {
    int n = -1, count = 0;
    for (int i = 0; i < 6; ++i)
      if (mc().upgradeTutParts[i]->activeInHierarchy()) {
        n = i;
        ++count;
      }
    return count == 1 ? n : -count;
  };
  EXPECT_EQ(shown(), 0);
  OpenPage(0);
  EXPECT_EQ(shown(), 1);
  // The hint names and frames the card the player met first.
  const int first = up().unlockOrder[0];
  Tap(SlotOf(first));
  EXPECT_EQ(shown(), 2);
  Tap(Under(InfoOf(first).gameObject(), "Card/UpgradeButton"));
  EXPECT_EQ(gm().upgradeLevels[first], 2);
  EXPECT_EQ(shown(), 3);
  // The tutorial counts as done from the first upgrade on, although its last hints are still to
  // come, so a quit at this point does not bring it back.
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("upgradeTut"), 1);
  Frames(3);
  EXPECT_EQ(shown(), 3);  // still on the info panel
  Tap(Under(InfoOf(first).gameObject(), "Card/CloseButton"));
  Frames(2);
  EXPECT_EQ(shown(), 4);
  OpenPage(1);
  EXPECT_EQ(shown(), 5);
  // The hint belongs to the home page: gone on the skill tree and under the sound panel, back
  // on the home page.
  OpenPage(2);
  // Asks about the hierarchy, so the hint also counts as hidden when only a parent of it is
  // switched off.
  EXPECT_FALSE(mc().upgradeTutParent->activeInHierarchy());
  OpenPage(1);
  EXPECT_EQ(shown(), 5);
  Tap(Find("SoundButton"));
  EXPECT_FALSE(mc().upgradeTutParent->activeInHierarchy());
  Tap(Find("DoneButton"));
  EXPECT_EQ(shown(), 5);
  Play();
  EXPECT_TRUE(gm().gameIsRunning);
  EXPECT_FALSE(gm().menuCanvas->activeInHierarchy());

  // Never again on level 2.
  Reload();
  EXPECT_FALSE(mc().upgradeTut);
  EXPECT_FALSE(mc().upgradeTutParent->activeSelf());
}

TEST_F(ProgressionScenario, AFreshStoreHoldsBothSoundSwitchesOn) {
  // Starts without MenuAt, which would write both switches itself. The default of -1 in the reads
  // below tells a missing key from a switch stored as 0.
  StartAt(0);
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("MusicState", -1), 1);
  EXPECT_EQ(store->GetInt("SFXState", -1), 1);
  float db = -1;
  ASSERT_TRUE(Audio::Mixer().GetFloat("Music", db));
  EXPECT_FLOAT_EQ(db, 0);
}

// Each switch mutes its own mixer group, is stored, comes back after a restart and leaves the
// other group alone.
TEST_F(ProgressionScenario, EachSoundSwitchSurvivesARestartAndLeavesTheOtherGroupAlone) {
  // Member pointers let the same steps run for either switch, with the roles of own and other
  // group swapped.
  struct Side {
    const char* group;
    const char* key;
    Ref<GameObject> AudioManager::*onIcon;
    Ref<GameObject> AudioManager::*offIcon;
  };
  const Side music{"Music", "MusicState", &AudioManager::musicOnIcon, &AudioManager::musicOffIcon};
  const Side effects{"SFX", "SFXState", &AudioManager::SFXOnIcon, &AudioManager::SFXOffIcon};
  struct Case {
    const char* switchName;
    Side own, other;
  };
  const Case cases[] = {{"MusicSwitch", music, effects}, {"EffectsSwitch", effects, music}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switchName);
    TearDown();
    SetUp();
    Audio::Mixer().SetFloat("Music", 0);
    Audio::Mixer().SetFloat("SFX", 0);
    MenuAt(3, 0, 0);
    Tap(Find("SoundButton"));
    ASSERT_TRUE(Find("SoundSettings").activeSelf());
    Tap(Find(c.switchName));
    float db = 0;
    Audio::Mixer().GetFloat(c.own.group, db);
    EXPECT_FLOAT_EQ(db, -60);
    EXPECT_EQ(store->GetInt(c.own.key, -1), 0);

    // A restart: the process's mixer starts level again, the store brings the switch back.
    Audio::Mixer().SetFloat(c.own.group, 0);
    Reload();
    // Looked up after the reload, because the icons checked from here on belong to the new scene.
    AudioManager& audio = *scene().FindObjectOfType<AudioManager>(true);
    Audio::Mixer().GetFloat(c.own.group, db);
    EXPECT_FLOAT_EQ(db, -60);
    EXPECT_TRUE((audio.*c.own.offIcon)->activeSelf());
    EXPECT_FALSE((audio.*c.own.onIcon)->activeSelf());
    Audio::Mixer().GetFloat(c.other.group, db);
    EXPECT_FLOAT_EQ(db, 0);
    EXPECT_TRUE((audio.*c.other.onIcon)->activeSelf());
    EXPECT_FALSE((audio.*c.other.offIcon)->activeSelf());
    EXPECT_EQ(store->GetInt(c.other.key, -1), 1);

    // And on again from the same switch.
    Tap(Find("SoundButton"));
    // The sound panel had to be opened again first, as the reload brought back a fresh menu.
    Tap(Find(c.switchName));
    Audio::Mixer().GetFloat(c.own.group, db);
    EXPECT_FLOAT_EQ(db, 0);
    EXPECT_TRUE((audio.*c.own.onIcon)->activeSelf());
    EXPECT_EQ(store->GetInt(c.own.key, -1), 1);
  }
}

}  // namespace
