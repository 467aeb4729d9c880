/*
 * Builds a MenuController by hand in a small scene and checks what it does to the store, the
 * labels, the pages and the scroll view. A test fills the in-memory store first, calls Build, then
 * steps frames: the wallet is read while Build ends construction, whereas new cards, rewards and
 * the tutorial are handled in the first frame. PlayerPrefs is pointed at that same store, so tests
 * set up and read back values there directly. Calling DiscardUnsaved before a read shows whether
 * the menu had really saved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match/GameManager.h"
#include "meta/MenuController.h"
#include "platform/core/Debug.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const Color kActive = Color::Hex(0x3FA34D), kIdle = Color::Hex(0x555555);
const Color kActiveLight = Color::Hex(0xFFE066), kIdleLight = Color::Hex(0x222222);

// The menu with its wallet labels, three pages and their bar buttons, a new-card panel with
// one child per unlockable card type, reward pictures, the skill buttons and the upgrade
// tutorial. The match controller only lends its level numbers.
class MenuControllerTest : public ::testing::Test {
 protected:
  // PlayerPrefs holds a plain pointer, so it has to be set again whenever a new store is opened.
  // The tutorial test also calls this by hand, once per case.
  void SetUp() override {
    Time::Reset();
    store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
  }
  // The scene goes first, while PlayerPrefs still has its store, so components destroyed with it
  // don't find it gone. A second call in a row finds the scene already null, which the tutorial
  // test relies on.
  void TearDown() override {
    scene.reset();
    PlayerPrefs::SetStore(nullptr);
    Time::Reset();
  }

  // Fields are wired before EndConstruction because the menu already uses them when construction
  // ends. Stored values must be set before this call and frames stepped after it.
  MenuController& Build(int level = 3, int design = 3) {
    scene = std::make_unique<Scene>(3);
    scene->BeginConstruction();
    gm = &scene->CreateObject("GameManager").AddComponent<GameManager>();
    // Disabled so that its own frame updates stay out of these tests; its fields can still be
    // read.
    gm->SetEnabled(false);
    GameObject& root = scene->CreateObject("Menu");
    mc = &root.AddComponent<MenuController>();
    mc->gameManager = gm;
    mc->moneyCountText = &Label("Money");
    mc->gemCountText = &Label("Gems");
    // Card types unlocked per design, read at design minus one: designs 2 and 3 both give 3,
    // design 4 gives 4. The repeated 3 allows a design that brings no new type.
    mc->numberOfUnlockedCards = {2, 3, 3, 4, 4, 5};
    mc->newCardsParent = &Hidden("NewCards");
    for (int i = 0; i < 3; ++i) Hidden("Card", &mc->newCardsParent->transform());
    for (int i = 0; i < 3; ++i) {
      mc->panels.emplace_back(Hidden("Page"));
      GameObject& button = scene->CreateObject("PageButton");
      RectTransform::Of(button).SetSizeDelta({300, 175});
      mc->bottomBtns.emplace_back(&RectTransform::Of(button));
      mc->btnImages.emplace_back(&button.AddComponent<Image>());
      mc->btnLights.emplace_back(
          &scene->CreateObject("Light", &button.transform()).AddComponent<Image>());
    }
    // The middle page is on screen at the start, so EnablePanel(0) is a real change.
    mc->panels[1]->SetActive(true);
    mc->activeColor = kActive;
    mc->deactiveColor = kIdle;
    mc->activeColor2 = kActiveLight;
    mc->deactiveColor2 = kIdleLight;
    for (int i = 0; i < 4; ++i) mc->randomMoneys.emplace_back(Hidden("MoneyPicture"));
    for (int i = 0; i < 4; ++i) mc->randomGems.emplace_back(Hidden("GemPicture"));
    // A skill tree taller than its viewport, the buttons stacked up it.
    GameObject& view = scene->CreateObject("SkillView");
    RectTransform::Of(view).SetSizeDelta({1000, 1000});
    GameObject& content = scene->CreateObject("Content", &view.transform());
    RectTransform& c = RectTransform::Of(content);
    // Measured from its bottom, as the tree is laid out.
    c.SetAnchors({0.5f, 1}, {0.5f, 1});
    c.SetPivot({0.5f, 0});
    c.SetSizeDelta({1000, 3000});
    mc->skillTreeContent = &c;
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    scroll.content = &c;
    mc->scrollRect = &scroll;
    for (int i = 0; i < 6; ++i) {
      GameObject& b = scene->CreateObject("Skill", &content.transform());
      RectTransform& r = RectTransform::Of(b);
      r.SetAnchors({0.5f, 0}, {0.5f, 0});
      r.SetPivot({0.5f, 0});
      r.SetSizeDelta({200, 100});
      // Offsets are 300, 800, 1300, 1800, 2300 and 2800, counted up from the content's foot. The
      // last button ends at 2900, inside the 3000 of content.
      r.SetAnchoredPosition({0, 300.0f + 500.0f * i});
      b.AddComponent<Image>();
      Button& button = b.AddComponent<Button>();
      // Starts closed, so a button found open was opened by the menu.
      button.SetInteractable(false);
      mc->skillBtns.emplace_back(&button);
    }
    mc->upgradeTutParent = &Hidden("UpgradeTut");
    for (int i = 0; i < 6; ++i)
      mc->upgradeTutParts.emplace_back(Hidden("Hint", &mc->upgradeTutParent->transform()));
    scene->EndConstruction();
    // After creation, which reads the level from the store; the menu reads it when it starts.
    gm->currentLevel = level;
    gm->shadowLevel = design;
    return *mc;
  }

  Text& Label(const char* name) { return scene->CreateObject(name).AddComponent<Text>(); }
  GameObject& Hidden(const char* name, Transform* parent = nullptr) {
    GameObject& g = scene->CreateObject(name, parent);
    g.SetActive(false);
    return g;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Time::BeginFrame(kFrame);
      scene->RunFrame();
    }
  }
  // Runs whole frames and rounds up: 0.08 s takes five frames, or 0.083 s. The microsecond taken
  // off keeps rounding errors from adding a frame, so 0.05 s stays at three.
  void StepFor(float seconds) {
    const double end = Time::time() + seconds - 1e-6;
    while (Time::time() < end) Step();
  }
  static bool AllActive(const std::vector<Ref<GameObject>>& list, bool state) {
    for (const Ref<GameObject>& o : list)
      if (o->activeSelf() != state) return false;
    return true;
  }
  bool NewCardChild(int i) const {
    return mc->newCardsParent->transform().GetChild(i)->gameObject().activeSelf();
  }

  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<Scene> scene;
  // Owned by the scene, like the menu below, so both pointers are good from Build until the scene
  // is reset.
  GameManager* gm = nullptr;
  MenuController* mc = nullptr;
};

TEST_F(MenuControllerTest, TheFirstRunStartsAnEmptyWalletAndOpensTheFirstSkill) {
  Build();
  EXPECT_EQ(mc->moneyCountText->text(), "0");
  EXPECT_EQ(mc->gemCountText->text(), "0");
  EXPECT_TRUE(mc->skillBtns[0]->interactable());
  EXPECT_FALSE(mc->skillBtns[1]->interactable());
  // Drops whatever was not saved, so the reads below see durable values. The default of -1 tells a
  // stored 0 from a missing key.
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("moneyCount", -1), 0);
  EXPECT_EQ(store->GetInt("gemCount", -1), 0);
  EXPECT_EQ(store->GetInt("skillLevel"), 1);
}

TEST_F(MenuControllerTest, ALaterRunShowsTheStoredWalletAndEveryChangeIsDurable) {
  store->SetInt("moneyCount", 420);
  store->SetInt("gemCount", 17);
  store->SetInt("skillLevel", 4);
  store->Save();
  Build();
  EXPECT_EQ(mc->moneyCountText->text(), "420");
  EXPECT_EQ(mc->gemCountText->text(), "17");
  EXPECT_EQ(mc->skillLevel, 4);
  // Three skills are bought: the fourth is the one to buy now, and only its button opens.
  ASSERT_GT(mc->skillBtns.size(), 4u);
  // skillLevel counts from one and names the skill to buy next, so 4 opens index 3 and leaves the
  // bought ones shut.
  for (size_t k = 0; k < mc->skillBtns.size(); ++k)
    EXPECT_EQ(mc->skillBtns[k]->interactable(), k == 3) << "skill button " << k;
  mc->ChangeMoney(-120);
  mc->ChangeGemCount(5);
  EXPECT_EQ(mc->moneyCountText->text(), "300");
  EXPECT_EQ(mc->gemCountText->text(), "22");
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("moneyCount"), 300);
  EXPECT_EQ(store->GetInt("gemCount"), 22);
}

TEST_F(MenuControllerTest, ANewCardTakesTheMenuStartAndTheRewardWaits) {
  store->SetInt("newCard", 1);
  store->SetInt("checkReward", 1);
  store->Save();
  // Design 4 unlocks 4 card types: the panel shows child 1.
  Build(4, 4);
  Step();
  EXPECT_TRUE(mc->newCardsParent->activeSelf());
  EXPECT_FALSE(NewCardChild(0));
  EXPECT_TRUE(NewCardChild(1));
  EXPECT_FALSE(NewCardChild(2));
  // With no write left pending, the clearing of newCard must already have been saved.
  EXPECT_EQ(store->PendingCount(), 0u);
  EXPECT_EQ(store->GetInt("newCard", -1), 0);
  // Half a second is well past both reward delays, so pictures still hidden mean the reward was
  // held back.
  StepFor(0.5f);
  EXPECT_TRUE(AllActive(mc->randomMoneys, false));
  EXPECT_TRUE(AllActive(mc->randomGems, false));
  EXPECT_EQ(store->GetInt("checkReward"), 1);
  // The panel's own control plays it later.
  mc->CheckReward();
  EXPECT_EQ(store->GetInt("checkReward"), 0);
  StepFor(0.2f);
  EXPECT_TRUE(AllActive(mc->randomMoneys, true));
}

TEST_F(MenuControllerTest, ANewCardOfATypeAlreadyDealtIsNotAnnounced) {
  // Level 3 brings a design, but of a type level 2 already dealt (3 types on both).
  store->SetInt("newCard", 1);
  store->SetInt("checkReward", 1);
  store->Save();
  Build(3, 3);
  mc->numberOfUnlockedCards = {2, 3, 3, 4};
  Step();
  EXPECT_FALSE(mc->newCardsParent->activeSelf());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(NewCardChild(i)) << i;
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("newCard", -1), 0);
  // The win's reward effect plays instead.
  StepFor(0.2f);
  EXPECT_TRUE(AllActive(mc->randomMoneys, true));
}

// After the first step the waits add up to 5 frames (0.083 s), 7 (0.117 s) and 10 (0.167 s). The
// money pictures must appear between the first two, the gem pictures between the last two.
TEST_F(MenuControllerTest, TheRewardPicturesStartATenthAndAFifteenthAfterTheMenu) {
  store->SetInt("checkReward", 1);
  store->Save();
  Build();
  Step();
  EXPECT_FALSE(mc->newCardsParent->activeSelf());
  // Consumed at once, made durable by a later flush.
  EXPECT_EQ(store->GetInt("checkReward"), 0);
  EXPECT_EQ(store->PendingCount(), 1u);
  StepFor(0.08f);
  EXPECT_TRUE(AllActive(mc->randomMoneys, false));
  StepFor(0.03f);
  EXPECT_TRUE(AllActive(mc->randomMoneys, true));
  EXPECT_TRUE(AllActive(mc->randomGems, false));
  StepFor(0.05f);
  EXPECT_TRUE(AllActive(mc->randomGems, true));
  // Once only.
  for (const Ref<GameObject>& o : mc->randomMoneys) o->SetActive(false);
  // The flag is already 0, so this call finds no reward, and the pictures switched off by hand
  // stay off.
  mc->CheckReward();
  StepFor(0.3f);
  EXPECT_TRUE(AllActive(mc->randomMoneys, false));
}

// The level, the stored upgradeTut and a pending card decide together. With a new card the
// tutorial is put off until CheckReward, which then opens it at once, without another frame.
TEST_F(MenuControllerTest, LevelTwoOpensTheUpgradeTutorialUnlessANewCardIsShown) {
  struct Case {
    const char* name;
    int level;
    int newCard;
    int upgradeTut;
    bool atStart;
  };
  const Case cases[] = {{"level 2", 2, 0, 0, true},
                        {"level 2 with a new card", 2, 1, 0, false},
                        {"tutorial done", 2, 0, 1, false},
                        {"level 3", 3, 0, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case needs its own store and scene, so the fixture's setup and teardown are repeated
    // inside the loop.
    SetUp();
    store->SetInt("newCard", k.newCard);
    store->SetInt("checkReward", 1);
    store->SetInt("upgradeTut", k.upgradeTut);
    // Design 2 unlocks 3 types against 2 for design 1, so a stored newCard does bring up the panel
    // at level 2.
    Build(k.level, k.level);
    Step();
    EXPECT_EQ(mc->upgradeTut, k.atStart);
    EXPECT_EQ(mc->upgradeTutParent->activeSelf(), k.atStart);
    if (k.newCard) {
      mc->CheckReward();
      EXPECT_TRUE(mc->upgradeTut);
      EXPECT_TRUE(mc->upgradeTutParent->activeSelf());
    }
    TearDown();
  }
}

TEST_F(MenuControllerTest, ThePageButtonsSwitchPagesAndLooks) {
  Build();
  Step();
  mc->EnablePanel(0);
  EXPECT_EQ(mc->currentPanelIndex, 0);
  EXPECT_TRUE(mc->panels[0]->activeSelf());
  EXPECT_FALSE(mc->panels[1]->activeSelf());
  EXPECT_EQ(mc->btnImages[0]->color, kActive);
  EXPECT_EQ(mc->btnLights[0]->color, kActiveLight);
  EXPECT_EQ(mc->btnImages[1]->color, kIdle);
  EXPECT_EQ(mc->btnLights[1]->color, kIdleLight);
  // The width stays at 300; the height tells the active button (190) from an idle one (175).
  EXPECT_EQ(mc->bottomBtns[0]->sizeDelta(), Vector2(300, 190));
  EXPECT_EQ(mc->bottomBtns[1]->sizeDelta(), Vector2(300, 175));
  // The page on screen again only re-applies its look.
  mc->EnablePanel(0);
  EXPECT_TRUE(mc->panels[0]->activeSelf());
  EXPECT_EQ(mc->bottomBtns[0]->sizeDelta(), Vector2(300, 190));
}

TEST_F(MenuControllerTest, TheSkillPageCentresOnTheLastSkillBought) {
  Build();
  Step();
  // An arbitrary position. With skillLevel 1 nothing has been bought, so opening the page has no
  // button to centre on and must leave the scroll alone.
  mc->scrollRect->SetVerticalNormalizedPosition(0.25f);
  mc->skillLevel = 1;
  mc->EnablePanel(2);
  EXPECT_FLOAT_EQ(mc->scrollRect->verticalNormalizedPosition(), 0.25f);
  // Skill 5 next: button 3 stands at 1800 (its middle 1850) in content 3000 high seen through 1000.
  mc->skillLevel = 5;
  // Page 2 is already on screen, so another page comes in between to make the next call a real
  // switch.
  mc->EnablePanel(1);
  mc->EnablePanel(2);
  // Comes to 1 - 650 / 2000 = 0.675. The last skill bought is at index skillLevel - 2, here 3.
  EXPECT_NEAR(mc->scrollRect->verticalNormalizedPosition(), 1 - (3000 - 1800 - 50 - 500) / 2000.0f,
              1e-3f);
}

TEST_F(MenuControllerTest, CentredScrollIsClampedAndAFittingTreeOnlyLogs) {
  // The button's middle goes to the middle of the viewport, divided by the scroll range: (700 + 50
  // - 500) / 1000 = 0.25. Offset 1500 would give 1.05 and offset 0 would give -0.45, so both are
  // clamped.
  EXPECT_FLOAT_EQ(MenuController::CenteredScroll(2000, 1000, 1500, 100), 1);
  EXPECT_FLOAT_EQ(MenuController::CenteredScroll(2000, 1000, 700, 100), 0.25f);
  EXPECT_FLOAT_EQ(MenuController::CenteredScroll(2000, 1000, 0, 100), 0);
  Build();
  Step();
  mc->skillTreeContent->SetSizeDelta({1000, 800});
  mc->scrollRect->SetVerticalNormalizedPosition(0.5f);
  const float before = mc->scrollRect->verticalNormalizedPosition();
  // Both streams are captured, so the check doesn't depend on which one the log writes to.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  mc->CenterOnButton(mc->bottomBtns[0].get());
  const std::string out =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("Content fits within the viewport, no scrolling necessary."),
            std::string::npos);
  EXPECT_FLOAT_EQ(mc->scrollRect->verticalNormalizedPosition(), before);
}

// A page button closes the hint that is up and opens the next one: page 0 goes from hint 0 to 1,
// page 1 from 4 to 5. The hints are put up by hand to skip the steps between.
TEST_F(MenuControllerTest, TheUpgradeTutorialFollowsThePageButtons) {
  Build(2, 2);
  Step();
  ASSERT_TRUE(mc->upgradeTut);
  mc->UpgradeTutPartsState(0, true);
  mc->EnablePanel(0);
  EXPECT_FALSE(mc->upgradeTutParts[0]->activeSelf());
  EXPECT_TRUE(mc->upgradeTutParts[1]->activeSelf());
  mc->UpgradeTutPartsState(4, true);
  mc->EnablePanel(1);
  EXPECT_FALSE(mc->upgradeTutParts[4]->activeSelf());
  EXPECT_TRUE(mc->upgradeTutParts[5]->activeSelf());
}

TEST_F(MenuControllerTest, ASecondEffectOfAKindIsDroppedWhileOneRuns) {
  Build();
  Step();
  Transform& target = scene->CreateObject("Bought").transform();
  Transform& other = scene->CreateObject("Other").transform();
  // Starting a coroutine runs it to its first wait, so flag and swell are there before a frame
  // passes.
  mc->StartCoroutine(mc->ScaleEffect(&target));
  EXPECT_TRUE(mc->scaleEffect);
  // The swell is reached at once and held for its tenth of a second.
  EXPECT_FLOAT_EQ(target.localScale().x, 1.1f);
  mc->StartCoroutine(mc->ScaleEffect(&other));
  StepFor(0.06f);
  EXPECT_FLOAT_EQ(target.localScale().y, 1.1f);
  EXPECT_FLOAT_EQ(target.localScale().z, 1.0f);
  EXPECT_FLOAT_EQ(other.localScale().x, 1.0f);
  StepFor(0.06f);
  EXPECT_FLOAT_EQ(target.localScale().x, 1.0f);
  // The scale is back after 8 frames (0.133 s), but the flag outlasts it and is cleared within the
  // next 0.1 s. An effect started in that gap would still be dropped.
  EXPECT_TRUE(mc->scaleEffect);
  StepFor(0.1f);
  EXPECT_FALSE(mc->scaleEffect);
  EXPECT_FLOAT_EQ(other.localScale().x, 1.0f);

  Image& line = *mc->btnImages[0];
  Image& otherLine = *mc->btnImages[1];
  line.SetFillAmount(0);
  otherLine.SetFillAmount(0);
  mc->StartCoroutine(mc->FillLineEffect(&line));
  mc->StartCoroutine(mc->FillLineEffect(&otherLine));
  // Half full after 0.25 s means a fill time of about half a second, so at 0.55 s the line must be
  // full and the flag clear.
  StepFor(0.25f);
  EXPECT_NEAR(line.fillAmount(), 0.5f, 0.05f);
  StepFor(0.3f);
  EXPECT_FLOAT_EQ(line.fillAmount(), 1);
  EXPECT_FLOAT_EQ(otherLine.fillAmount(), 0);
  EXPECT_FALSE(mc->fillEffect);
}

TEST_F(MenuControllerTest, InfoPanelsOpenByIndex) {
  Build();
  mc->infoPanelsParent = &scene->CreateObject("InfoPanels");
  for (int i = 0; i < 3; ++i) Hidden("Info", &mc->infoPanelsParent->transform());
  mc->EnableInfoCardPanel(2);
  EXPECT_TRUE(mc->infoPanelsParent->transform().GetChild(2)->gameObject().activeSelf());
  EXPECT_FALSE(mc->infoPanelsParent->transform().GetChild(0)->gameObject().activeSelf());
}

}  // namespace
