/*
 * Checks the arithmetic behind upgrade prices, shown damage, unlocked types and skill bonuses, and
 * then when the reminder notifications are scheduled. The arithmetic tests call the panels
 * directly, without a scene. The reminder tests start a small scene against a simulated phone
 * whose clock moves only when told, and look at what the phone holds afterwards. The notification
 * service is global, so the fixture puts it in place before a scene starts and takes it away after
 * the scene is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "meta/InfoPanel.h"
#include "meta/SkillPanel.h"
#include "meta/UpgradePanel.h"
#include "meta/notifManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/notify/NotificationService.h"
#include "platform/notify/SimulatedPhoneService.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"

namespace {

using namespace std::chrono_literals;

// The price is the first price plus the step times the level, with the level counted from 1: 100 +
// 25 * 1 = 125.
TEST(UpgradePrices, FirstPricePlusTwentyFivePerLevel) {
  EXPECT_EQ(InfoPanel::UpgradePrice(100, 25, 1), 125);
  EXPECT_EQ(InfoPanel::UpgradePrice(100, 25, 2), 150);
  EXPECT_EQ(InfoPanel::UpgradePrice(100, 25, 3), 175);
}

TEST(UpgradePrices, ShownDamageDropsEachFractionBeforeTheSum) {
  struct Case {
    float damage, gain;
    int level, shown;
  };
  for (const Case& k :
       {Case{40, 10, 3, 60}, Case{12.7f, 2.5f, 3, 16}, Case{45, 9, 1, 45}, Case{45, 9, 0, 36}})
    EXPECT_EQ(InfoPanel::ShownDamage(k.damage, k.gain, k.level), k.shown) << k.damage;
}

TEST(UpgradePrices, ShownDamageCarriesTheSkillBonusAsTheBattleDoes) {
  // A 40 hit at level 3 (+10 a level) with 10 % from skills hits for 66 in battle.
  EXPECT_EQ(InfoPanel::ShownDamage(40, 10, 3, 0.10f), 66);
  // The bonus is applied to the summed damage and the result is cut down: 45 * 1.05 = 47.25 shows
  // as 47.
  EXPECT_EQ(InfoPanel::ShownDamage(45, 9, 1, 0.05f), 47);
  EXPECT_EQ(InfoPanel::ShownDamage(45, 9, 1, 0), 45);
}

// Levels count from 1, so level 3 reads the third entry. A 0 in the table is taken literally; only
// a level past its end unlocks all 9 types.
TEST(UpgradePrices, UnlockedCountPastTheTableIsEveryType) {
  const std::vector<int> counts{2, 3, 0};
  EXPECT_EQ(UpgradePanel::UnlockedCount(counts, 1, 9), 2);
  EXPECT_EQ(UpgradePanel::UnlockedCount(counts, 3, 9), 0);
  EXPECT_EQ(UpgradePanel::UnlockedCount(counts, 4, 9), 9);
}

// Skills cycle through the three names, each full round adding 5%: skill 4 is the second name in
// the second round, so Health +10%. Skill level 1 means none bought, so level 5 owns skills 0 to
// 3. Damage is then 10%, the better of 5% and 10%, not their sum.
TEST(SkillBonuses, TheBestBoughtSkillOfEachNameIsTheBonus) {
  SkillPanel panel;
  panel.titles = {"Damage", "Health", "Kill coins"};
  panel.effects = {SkillEffect::Damage, SkillEffect::Health, SkillEffect::Coins};
  EXPECT_EQ(panel.TitleOf(0), "Damage +5%");
  EXPECT_EQ(panel.TitleOf(4), "Health +10%");
  EXPECT_EQ(panel.TitleOf(35), "Kill coins +60%");
  struct Case {
    int skillLevel;
    float damage, health, coins;
  };
  for (const Case& k : {Case{1, 0, 0, 0}, Case{2, 0.05f, 0, 0}, Case{5, 0.10f, 0.05f, 0.05f},
                        Case{37, 0.60f, 0.60f, 0.60f}}) {
    SCOPED_TRACE(k.skillLevel);
    EXPECT_FLOAT_EQ(panel.Bonus(SkillEffect::Damage, k.skillLevel), k.damage);
    EXPECT_FLOAT_EQ(panel.Bonus(SkillEffect::Health, k.skillLevel), k.health);
    EXPECT_FLOAT_EQ(panel.Bonus(SkillEffect::Coins, k.skillLevel), k.coins);
  }
  EXPECT_EQ(panel.Summary(5), "Damage +10%   Health +5%   Kill coins +5%");
}

// notifManager on a phone kept in memory.
class Reminders : public ::testing::Test {
 protected:
  void SetUp() override { Notifications::SetService(&phone); }
  void TearDown() override {
    scene.reset();
    Notifications::SetService(nullptr);
  }
  // Starts the game once and runs its first frame. Calling it again stands for the player coming
  // back: the scene is new, but the phone keeps its clock, permissions and notifications.
  void StartScene() {
    scene = std::make_unique<Scene>(1);
    scene->BeginConstruction();
    scene->CreateObject("Notifications").AddComponent<notifManager>();
    scene->EndConstruction();
    Time::BeginFrame(1.0f / 60);
    scene->RunFrame();
  }
  SimulatedPhoneService phone;
  std::unique_ptr<Scene> scene;
};

TEST_F(Reminders, BothRemindersArePendingFromTheStart) {
  // The simulated clock stands still while the scene starts, so the fire times can be compared
  // exactly.
  const auto start = phone.now;
  StartScene();
  ASSERT_EQ(phone.channels.count("channel_id"), 1u);
  const NotificationService::Channel& c = phone.channels["channel_id"];
  EXPECT_EQ(c.name, "Notification Channel");
  EXPECT_EQ(c.description, "Reminder notifications");
  EXPECT_EQ(c.importance, 3);
  ASSERT_EQ(phone.requests.size(), 1u);
  EXPECT_EQ(phone.requests[0], "android.permission.POST_NOTIFICATIONS");

  const auto pending = phone.Pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].notification.title, "The battle of...");
  EXPECT_EQ(pending[0].notification.text, "come dominate your enemies");
  EXPECT_EQ(pending[0].notification.fireTime, start + 6h);
  EXPECT_EQ(pending[1].notification.title, "The battle of...");
  EXPECT_EQ(pending[1].notification.text, "Come dominate your enemies!");
  EXPECT_EQ(pending[1].notification.fireTime, start + 24h);
  EXPECT_EQ(pending[0].channelId, "channel_id");

  // Six hours on, the first has shown and the second still waits.
  phone.AdvanceTo(start + 6h);
  EXPECT_EQ(phone.Displayed().size(), 1u);
  EXPECT_EQ(phone.Pending().size(), 1u);
}

TEST_F(Reminders, AReturnPushesBothBackAndClearsWhatWasShown) {
  const auto start = phone.now;
  // With permission granted at the first request, the second start has no reason to ask, and the
  // request count stays at 1.
  phone.grantOnRequest = true;
  StartScene();
  phone.AdvanceTo(start + 7h);
  ASSERT_EQ(phone.Displayed().size(), 1u);
  StartScene();
  EXPECT_TRUE(phone.Displayed().empty());
  const auto pending = phone.Pending();
  ASSERT_EQ(pending.size(), 2u);
  // Both times count from the return, not the first start: the reminders now fall at 13 and 31
  // hours, and the one first set for 24 hours is gone.
  EXPECT_EQ(pending[0].notification.fireTime, start + 7h + 6h);
  EXPECT_EQ(pending[1].notification.fireTime, start + 7h + 24h);
  // Granted the first time: not asked again.
  EXPECT_EQ(phone.requests.size(), 1u);
}

// A notification centre that keeps whatever it is asked, on a platform that is no phone.
class CentreOnADesktop : public SimulatedPhoneService {
 public:
  std::string_view platform() const override { return "desktop"; }
};

TEST_F(Reminders, ADesktopSchedulesNothing) {
  // With no service set, the fallback reports itself as a desktop.
  Notifications::SetService(nullptr);
  EXPECT_EQ(Notifications::Service().platform(), "desktop");
  // This one would record any request made to it, so its empty lists show that notifManager held
  // back because of the platform name.
  CentreOnADesktop desktop;
  Notifications::SetService(&desktop);
  StartScene();
  EXPECT_TRUE(desktop.channels.empty());
  EXPECT_TRUE(desktop.requests.empty());
  EXPECT_TRUE(desktop.Pending().empty());
  EXPECT_EQ(scene->FindObjectOfType<notifManager>()->reminderA, -1);
}

}  // namespace
