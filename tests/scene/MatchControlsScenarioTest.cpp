#include "GameSceneHarness.h"
#include "effects/AppearController.h"
#include "meta/AudioManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioMixer.h"
#include "platform/ui/Slider.h"
#include "powerups/AirArrow.h"
#include "scene/UiFactory.h"

namespace {

class MatchControlsScenario : public GameSceneHarness {
 protected:
  void SetUp() override {
    GameSceneHarness::SetUp();
    StartAt(3);
    Tap(Find("PlayButton"));
    Seconds(0.8f);
  }
};

TEST_F(MatchControlsScenario, FastForwardPauseAndResume) {
  GameObject& fast = Find("FastForwardButton");
  GameObject& pause = Find("PauseButton");
  // The button shows its state: the "x2" sticker and a gold face while the speed is doubled.
  GameObject& sticker = fast.transform().Find("On")->gameObject();
  const Image& face = *fast.transform().Find("Face")->gameObject().GetComponent<Image>();
  auto shownOn = [&] { return sticker.activeInHierarchy() && face.color == UiFactory::kGold; };
  auto shownOff = [&] { return !sticker.activeInHierarchy() && face.color == UiFactory::kBlue; };
  Frame();
  EXPECT_TRUE(shownOff());
  Tap(fast);
  EXPECT_EQ(Time::timeScale(), 2.0f);
  EXPECT_TRUE(shownOn());
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.04f);
  Tap(pause);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(gm().gameIsPaused);
  EXPECT_TRUE(gm().pauseObject->activeSelf());
  EXPECT_FALSE(gm().playObject->activeSelf());
  // Nothing timed moves while paused: a reroll's old hand is not destroyed.
  std::vector<GameObject*> before = Hand();
  Ref<GameObject> old = before[0];
  Tap(Find("RerollButton"));
  Seconds(1);
  EXPECT_TRUE(old);
  // Fast-forward while paused runs the game at speed 1 behind the panel.
  Tap(fast);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(gm().gameIsPaused);
  EXPECT_TRUE(gm().pauseObject->activeSelf());
  // Resuming restores the speed saved when pausing, which the button showed all along.
  EXPECT_TRUE(shownOn());
  Tap(pause);
  EXPECT_FALSE(gm().gameIsPaused);
  EXPECT_EQ(Time::timeScale(), 2.0f);
  EXPECT_TRUE(shownOn());
  EXPECT_FALSE(gm().pauseObject->activeSelf());
  EXPECT_TRUE(gm().playObject->activeSelf());
  Tap(fast);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(shownOff());
}

TEST_F(MatchControlsScenario, BehindThePauseCurtainThePowerupsCannotBeBoughtOrFired) {
  // The gun's button slid in, as at the first landing of a wave, and coins enough for it.
  gm().ChangeCoin(200);
  gm().airArrowBtn->GetComponentInParent<AppearController>(true)->AppearState(true);
  Seconds(1);
  GameObject& gunButton = *gm().airArrowBtn;
  const int coins = gm().coinCount;
  Tap(Find("PauseButton"));
  ASSERT_TRUE(gm().gameIsPaused);
  EXPECT_FALSE(gunButton.GetComponent<Button>()->interactable());
  Tap(gunButton);
  gm().GunState(true);  // nor by any other way in
  EXPECT_EQ(gm().coinCount, coins);
  EXPECT_FALSE(gm().playerGun->activeSelf());

  // Going on, the same tap buys it.
  Tap(Find("PauseButton"));
  Tap(gunButton);
  EXPECT_EQ(gm().coinCount, coins - gm().airArrowPrice);
  ASSERT_TRUE(gm().playerGun->activeSelf());
  // Paused with the gun out: a finger held on the battlefield fires nothing.
  AirArrow& gun = *gm().playerGun->GetComponent<AirArrow>();
  Seconds(1);  // ready to fire again
  Tap(Find("PauseButton"));
  const int fired = gun.bulletIndex;
  const Vector3 sight = gun.crosshairRect->transform().position();
  script.Press({Screen::width() * 0.3f, Screen::height() * 0.6f}).Wait(30).Release();
  RunScript();
  EXPECT_EQ(gun.bulletIndex, fired);
  EXPECT_EQ(gun.crosshairRect->transform().position(), sight);
}

TEST_F(MatchControlsScenario, FastForwardHalvesTheWaits) {
  // The battle slide waits 0.1 s and slides 0.5 s: 18 frames at 60 per second under speed 2.
  DropHandCard(*Hand()[0], 18);
  ASSERT_TRUE(gm().readyForBattle);
  Tap(Find("FastForwardButton"));
  const float shown = gm().bottomPanel->anchoredPosition().y;
  script.Tap(ScreenOf(Find("BattleButton")));
  Frames(2);
  Frames(18);
  EXPECT_EQ(gm().bottomPanel->anchoredPosition().y, shown - 700);
}

TEST_F(MatchControlsScenario, HomeReloadsTheGameScene) {
  const int loads = engine->loadCount();
  DropHandCard(*Hand()[0], 18);
  Tap(Find("HomeButton"));
  EXPECT_EQ(engine->loadCount(), loads + 1);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // A fresh scene: the menu of level 3, nothing on the board.
  EXPECT_TRUE(gm().menuCanvas->activeSelf());
  EXPECT_TRUE(gm().currentCards.empty());
  EXPECT_EQ(gm().currentLevel, 3);
}

TEST_F(MatchControlsScenario, FiveHiddenTapsOpenTheChooserWhichStoresTheLevelAndReloads) {
  GameObject& hidden = Find("HiddenButton");
  for (int i = 0; i < 4; ++i) Tap(hidden);
  EXPECT_FALSE(gm().levelChooser->activeSelf());
  Tap(hidden);
  ASSERT_TRUE(gm().levelChooser->activeSelf());
  Slider& slider = *gm().choosingSlider;
  // Press the slider where 7.9 lies on its 1 to 60 scale.
  const Rect r = RectTransform::Of(slider.gameObject()).WorldRect();
  const float t = (7.9f - slider.minValue) / (slider.maxValue - slider.minValue);
  Tap(Vector2(r.x + r.width * t, r.center().y));
  EXPECT_NEAR(slider.value(), 7.9f, 0.2f);
  EXPECT_GE(slider.value(), 7.0f);
  EXPECT_LT(slider.value(), 8.0f);
  EXPECT_EQ(gm().choosingSliderText->text().rfind("choose 7.", 0), 0u)
      << gm().choosingSliderText->text();
  const int loads = engine->loadCount();
  Tap(Find("Choose"));
  EXPECT_EQ(engine->loadCount(), loads + 1);
  EXPECT_EQ(store->GetInt("currentLevel"), 7);
  // Not flushed by the chooser: a crash now would keep the old level.
  EXPECT_GT(store->PendingCount(), 0u);
  EXPECT_EQ(gm().currentLevel, 7);
  EXPECT_TRUE(gm().menuCanvas->activeSelf());
}

// The sound switches on the pause curtain: during any match, the tutorial level too.
class PauseSound : public GameSceneHarness, public testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    Audio::Mixer().SetFloat("Music", 0);
    Audio::Mixer().SetFloat("SFX", 0);
    GameSceneHarness::TearDown();
  }
  static float Db(const char* group) {
    float db = 1;
    Audio::Mixer().GetFloat(group, db);
    return db;
  }
};

TEST_P(PauseSound, TheCurtainsSwitchesMuteAndTheMenuAgrees) {
  StartAt(GetParam());
  if (GetParam() > 1) Tap(Find("PlayButton"));
  Seconds(0.8f);
  Tap(Find("PauseButton"));
  ASSERT_TRUE(gm().gameIsPaused);
  GameObject& curtain = *gm().pauseObject;
  GameObject& music = curtain.transform().Find("Sound/PauseMusicSwitch")->gameObject();
  GameObject& effects = curtain.transform().Find("Sound/PauseEffectsSwitch")->gameObject();
  EXPECT_TRUE(music.transform().Find("On")->gameObject().activeSelf());
  Tap(music);
  EXPECT_FLOAT_EQ(Db("Music"), AudioManager::kOffDecibels);
  EXPECT_FLOAT_EQ(Db("SFX"), AudioManager::kOnDecibels);
  EXPECT_EQ(store->GetInt("MusicState", -1), 0);
  EXPECT_TRUE(music.transform().Find("Off")->gameObject().activeSelf());
  EXPECT_FALSE(music.transform().Find("On")->gameObject().activeSelf());
  // The menu's switch shows the same state, and flipping it there shows here.
  AudioManager& audio = *scene().FindObjectOfType<AudioManager>(true);
  EXPECT_TRUE(audio.musicOffIcon->activeSelf());
  audio.MusicState(true);
  Frame();
  EXPECT_TRUE(music.transform().Find("On")->gameObject().activeSelf());
  Tap(effects);
  EXPECT_FLOAT_EQ(Db("SFX"), AudioManager::kOffDecibels);
  EXPECT_EQ(store->GetInt("SFXState", -1), 0);
  EXPECT_TRUE(audio.SFXOffIcon->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Levels, PauseSound, testing::Values(1, 3));

}  // namespace
