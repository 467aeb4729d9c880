// Every screen and panel of the game, reached the way a player reaches it, on the phone shapes
// players hold: each must pass the layout check (labels in their boxes, controls on screen and
// apart, hints on their own page). With LEGION_SCREENS_DIR set, a picture of every screen is
// kept there too (scripts/screens).
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameSceneHarness.h"
#include "LayoutCheck.h"
#include "enemies/HealthControllerEnemy.h"
#include "launch/CatapultController.h"
#include "meta/InfoPanel.h"
#include "meta/MenuController.h"
#include "meta/UpgradePanel.h"
#include "meta/UpgradeSlot.h"
#include "platform/app/OffscreenPicture.h"
#include "platform/render/Renderer.h"
#include "scene/ModelPictures.h"

namespace {

struct Shape {
  const char* name;
  int width, height;
};

class ScreenLayout : public GameSceneHarness, public testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    GameSceneHarness::SetUp();
    Screen::SetSize(GetParam().width, GetParam().height);
    if (const char* dir = std::getenv("LEGION_SCREENS_DIR"); dir && *dir) {
      pictures = std::filesystem::path(dir) / GetParam().name;
      std::filesystem::create_directories(pictures);
      std::string error;
      if (!camera.Open(GetParam().width, GetParam().height, error)) {
        ADD_FAILURE() << "no pictures: " << error;
        pictures.clear();
      } else if (Renderer* renderer = camera.renderer()) {
        // The cards and buttons show the models' pictures, as in the game's window.
        ModelPictures::Render(*renderer);
      }
    }
  }

  // The layout check on the screen as it stands, named for the report; a picture when asked.
  void Look(const std::string& screen, const std::set<std::string>& hints = {}) {
    Frame();
    for (const std::string& fault : LayoutCheck::Faults(scene(), hints))
      ADD_FAILURE() << GetParam().name << " " << screen << ": " << fault;
    if (!pictures.empty()) {
      std::string error;
      if (!camera.Shoot(scene(), (pictures / (screen + ".png")).string(), error))
        ADD_FAILURE() << error;
    }
  }

  MenuController& mc() { return *gm().menuController; }
  UpgradePanel& up() { return *mc().panels[0]->GetComponent<UpgradePanel>(); }
  void OpenPage(int n) {
    Tap(mc().bottomBtns[n]->gameObject());
    Seconds(0.4f);
  }
  GameObject& Under(GameObject& root, const char* path) {
    Transform* t = root.transform().Find(path);
    if (!t) ADD_FAILURE() << "no " << path << " under " << root.name();
    return t->gameObject();
  }
  void Menu(int level, int money, int gems, int upgradeTut = 1) {
    store->SetInt("gemCount", gems);
    store->SetInt("moneyCount", money);
    store->SetInt("skillLevel", 1);
    store->SetInt("upgradeTut", upgradeTut);
    store->SetInt("MusicState", 1);
    store->SetInt("SFXState", 1);
    for (size_t i = 0; i < data().unitTypes.size(); ++i)
      store->SetInt("upgradeLevels" + std::to_string(i), 1);
    StartAt(level);
    Seconds(0.5f);
  }
  void Reset() {
    TearDown();
    GameSceneHarness::SetUp();
    Screen::SetSize(GetParam().width, GetParam().height);
  }
  // From the menu to the board, a card on it and the battle started; then the catapult aims.
  void ToBattle() {
    Tap(Find("PlayButton"));
    Seconds(0.8f);
    std::vector<GameObject*> hand = Hand();
    for (GameObject* card : hand)
      if (card->GetComponent<Button>()->interactable()) {
        DropHandCard(*card, 18);
        break;
      }
    Tap(Find("BattleButton"));
  }
  CatapultController* Catapult() { return scene().FindObjectOfType<CatapultController>(true); }
  // The catapult aims: its circle shows until the player lets go.
  bool Aiming() {
    for (int f = 0; f < 600; ++f) {
      CatapultController* c = Catapult();
      if (c && !c->threw && c->aimingCircle && c->aimingCircle->activeInHierarchy()) return true;
      Frame();
    }
    return false;
  }
  void Throw() {
    CatapultController* c = Catapult();
    ASSERT_TRUE(c && c->aimingCircle);
    const Vector2 at = ScreenOf(*c->aimingCircle);
    script.Press(at).MoveTo(at + Vector2(0, -Screen::height() * 0.05f)).Wait(10).Release();
    RunScript();
  }

  std::filesystem::path pictures;
  OffscreenPicture camera;
};

TEST_P(ScreenLayout, TheFirstLevelWithItsTutorialBattleAndPause) {
  StartAt(0);
  Seconds(0.8f);
  Look("board-tutorial-1", {"Hint0"});
  std::vector<GameObject*> hand = Hand();
  ASSERT_EQ(hand.size(), 3u);
  DropHandCard(*hand[1], 13);
  Look("board-tutorial-2", {"Hint1"});
  DropHandCard(*hand[2], 17);
  Look("board-tutorial-3", {"Hint2"});
  Tap(Find("BattleButton"));
  ASSERT_TRUE(Aiming());
  Look("aim-level-1");
  Throw();
  Seconds(2.5f);
  Look("landing-level-1");
  Seconds(3);
  Look("battle-level-1");
  Tap(Find("PauseButton"));
  Look("paused");
}

TEST_P(ScreenLayout, TheUpgradeTutorialAndEveryMenuPage) {
  Menu(2, 300, 0, 0);
  Look("menu-home-tutorial", {"UpgradeHint0"});
  OpenPage(0);
  Look("menu-upgrades-tutorial", {"UpgradeHint1"});
  const int first = up().unlockOrder[0];
  Tap(up().upgradeCards[first]->gameObject());
  Look("info-panel-tutorial", {"UpgradeHint2"});
  GameObject& info = up().infoPanels[first]->gameObject();
  Tap(Under(info, "Card/UpgradeButton"));
  Look("info-panel-upgraded", {"UpgradeHint3"});
  Tap(Under(info, "Card/CloseButton"));
  Seconds(0.2f);
  Look("menu-upgrades-back-home", {"UpgradeHint4"});
  OpenPage(1);
  Look("menu-home-play", {"UpgradeHint5"});
  OpenPage(2);
  Look("menu-skills-during-tutorial");
  OpenPage(1);
  Tap(Find("SoundButton"));
  Look("sound-panel-during-tutorial");
}

TEST_P(ScreenLayout, TheMenuPagesInfoPanelsAndSkillTree) {
  Menu(8, 5000, 5000);
  Look("menu-home");
  Tap(Find("SoundButton"));
  Look("sound-panel");
  Tap(Find("DoneButton"));
  OpenPage(0);
  Look("menu-upgrades");
  for (size_t i = 0; i < up().upgradeCards.size(); ++i) {
    GameObject& slot = up().upgradeCards[i]->gameObject();
    if (!slot.activeInHierarchy()) continue;
    Tap(slot);
    Look("info-panel-" + std::to_string(i));
    Tap(Under(up().infoPanels[i]->gameObject(), "Card/CloseButton"));
    Seconds(0.2f);
  }
  OpenPage(2);
  Look("menu-skills");
}

TEST_P(ScreenLayout, TheNewCardPanel) {
  store->SetInt("newCard", 1);
  store->SetInt("gemCount", 10);
  Menu(3, 100, 10);
  ASSERT_TRUE(mc().newCardsParent->activeInHierarchy());
  Look("new-card");
}

// The hands and battles of the levels that bring new cards and power-ups: every power-up
// button on screen, and each one's aiming.
TEST_P(ScreenLayout, HandsAndBattlesWithThePowerups) {
  for (int level : {2, 3, 8}) {
    SCOPED_TRACE(level);
    Reset();
    Menu(level, 0, 0);
    Tap(Find("PlayButton"));
    Seconds(0.8f);
    const std::string l = "level-" + std::to_string(level);
    Look("hand-" + l);
    ToBattle();
    ASSERT_TRUE(Aiming());
    Look("aim-" + l);
    Throw();
    Seconds(4);
    gm().ChangeCoin(1000);
    Seconds(0.5f);
    Look("battle-" + l);
    Tap(Find("PauseButton"));
    Look("paused-" + l);
    Tap(Find("PauseButton"));
    // Each power-up the level offers, pressed: what the player sees while using it.
    for (const char* name : {"AirArrowButton", "AirStoneButton", "MineButton", "BarrageButton"}) {
      GameObject& button = Find(name);
      if (!button.activeInHierarchy()) continue;
      Tap(button);
      Seconds(0.5f);
      Look(std::string("using-") + name + "-" + l);
      gm().GunState(false);
      gm().AirStoneState(false);
      Seconds(0.5f);
    }
  }
}

TEST_P(ScreenLayout, TheWinAndLosePanels) {
  StartAt(0);
  Seconds(0.8f);
  std::vector<GameObject*> hand = Hand();
  ASSERT_EQ(hand.size(), 3u);
  DropHandCard(*hand[1], 13);
  DropHandCard(*hand[2], 17);
  Tap(Find("BattleButton"));
  const std::vector<Ref<GameObject>> enemies = gm().currentEnemies;
  for (const Ref<GameObject>& e : enemies) {
    HealthControllerEnemy& health = *e->GetComponent<HealthControllerEnemy>();
    health.ReduceHealth(health.currentHealth + 1, nullptr, false, true);
    Frame();
  }
  Seconds(2.5f);
  ASSERT_TRUE(gm().winPanel->activeInHierarchy());
  Look("win");

  // A wave sent and lost warns; the level then lost shows its panel.
  Reset();
  Menu(4, 0, 0);
  ToBattle();
  ASSERT_TRUE(Aiming());
  gm().CheckRemainSoldiers(nullptr);
  for (int f = 0; f < 300 && !gm().warnings[1]->activeInHierarchy(); ++f) Frame();
  Seconds(0.9f);
  Look("attempt-warning");
  gm().Lose();
  Seconds(2);
  ASSERT_TRUE(gm().losePanel->activeInHierarchy());
  Look("lose");
}

// The horde from the menu: its button and best wave, its board, the aim, the battle of the
// squads against the charge, the next wave's board and the run's end.
TEST_P(ScreenLayout, TheHordeFromTheMenuToTheEndOfTheRun) {
  store->SetInt("hordeBest", 3);
  Menu(11, 5000, 500);
  Look("menu-home-horde");
  Tap(Find("HordeButton"));
  Seconds(0.8f);
  ASSERT_TRUE(gm().horde);
  Look("horde-board");
  for (GameObject* card : Hand())
    if (card->GetComponent<Button>()->interactable()) {
      DropHandCard(*card, 18);
      break;
    }
  Tap(Find("BattleButton"));
  ASSERT_TRUE(Aiming());
  Look("horde-aim");
  Throw();
  Seconds(6);
  Look("horde-battle");
  // Every enemy of the wave down: the next, bigger wave's board.
  const std::vector<Ref<GameObject>> enemies = gm().currentEnemies;
  for (const Ref<GameObject>& e : enemies)
    if (e)
      if (auto* health = e->GetComponent<HealthControllerEnemy>())
        health->ReduceHealth(health->currentHealth + 1, nullptr, false, true);
  Seconds(6);
  ASSERT_EQ(gm().hordeWave, 2);
  Look("horde-wave-2-board");
  gm().Lose();
  Seconds(2);
  ASSERT_TRUE(gm().losePanel->activeInHierarchy());
  Look("horde-lose");
}

// 9:16, 9:19.5 and 9:21 phones, and a 3:4 tablet.
INSTANTIATE_TEST_SUITE_P(Phones, ScreenLayout,
                         testing::Values(Shape{"9x16", 720, 1280}, Shape{"9x19.5", 720, 1560},
                                         Shape{"9x21", 720, 1680}, Shape{"3x4", 1200, 1600}),
                         [](const testing::TestParamInfo<Shape>& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == '.') c = '_';
                           return n;
                         });

}  // namespace
