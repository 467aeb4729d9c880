/*
 * Builds the match interface on one screen canvas, one function per area, and leaves it hidden.
 * The created texts, buttons and panels are stored in fields of the match controller and the card
 * manager, which reach them there later. Presses travel the other way, through listeners that hold
 * a Ref to their controller. Creation order matters, since later siblings lie over earlier ones:
 * the pause curtain comes first and the outcome panels last. Prices, hand slots, level data and
 * the camera's view are read once during the build, so they must be ready before it starts.
 */
#include "scene/HudBuilder.h"

#include <algorithm>
#include <string>

#include "board/CardManager.h"
#include "effects/AppearController.h"
#include "effects/HideTimer.h"
#include "effects/OJig.h"
#include "match/GameManager.h"
#include "match/HandTut.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scene/GameData.h"
#include "scene/MatchPanels.h"
#include "scene/ModelPictures.h"
#include "scene/ProgressionPages.h"
#include "scene/UiFactory.h"

namespace {

using UI = UiFactory;

// The bottom panel stands this tall on its shown place, at the bottom of the screen.
constexpr float kPanelHeight = 640;
// The hand's cards sit this far above the panel's middle.
constexpr float kHandY = 110;

// Canvas units from the bottom-centre of a screen canvas, for a world point.
Vector2 CanvasPointOf(const Camera& camera, Vector3 world) {
  // The projection gives pixels, and dividing by the canvas scale turns them into canvas units.
  // Only x is shifted, because the origin is the middle of the bottom edge. On a screen 2160 wide
  // with scale 2, a pixel x of 1620 becomes (1620 - 1080) / 2 = 270.
  const Vector3 p = camera.WorldToScreenPoint(world);
  const float s = Canvas::ScreenScaleFactor();
  return {(p.x - Screen::width() * 0.5f) / s, p.y / s};
}

// The value's text comes back through `label`, so the caller can hand it to a controller, while
// the return value is the whole panel.
GameObject& Counter(Scene& scene, Transform& parent, const char* name, Vector2 anchor, Vector2 at,
                    Vector2 size, const char* icon, Color iconColor, const std::string& text,
                    Color textColor, Text*& label) {
  Image& panel = UI::Panel(scene, parent, name, anchor, at, size, UI::kPanel);
  panel.raycastTarget = false;
  Transform& t = panel.gameObject().transform();
  // The icon takes 72% of the height and the text gets the rest of the width. For a 300 by 110
  // counter the icon is 79.2 wide and centred at -96.4, and the text is 180.8 wide and centred at
  // 43.6, which leaves 10 units between them.
  const float icon_ = size.y * 0.72f;
  UI::Icon(scene, t, "Icon", icon, {-size.x * 0.5f + icon_ * 0.5f + 14, 0}, {icon_, icon_},
           iconColor);
  label = &UI::Label(scene, t, "Value", text, UI::kCenter, {icon_ * 0.5f + 4, 0},
                     {size.x - icon_ - 40, size.y - 14}, size.y * 0.62f, textColor);
  return panel.gameObject();
}

// Returns the full-screen root and not the bubble: hands and arrows are added to this root later,
// so their bottom anchor is the bottom of the whole screen. Switching the root on or off takes the
// bubble and the pointer with it.
GameObject& Hint(Scene& scene, Transform& parent, const char* name, const std::string& text) {
  GameObject& hint = UI::Fill(scene, parent, name);
  Image& bubble = UI::Panel(scene, hint.transform(), "Bubble", UI::kTop, {0, -370}, {920, 150},
                            Color::Hex(0xFFFDF4));
  bubble.raycastTarget = false;
  UI::Label(scene, bubble.gameObject().transform(), "Text", text, UI::kCenter, {0, 0}, {860, 120},
            54, UI::kInk, TextAnchor::MiddleCenter, false);
  return hint;
}

// A pointing hand that swings from `from` to `to` (canvas units from the bottom-centre).
void PointingHand(Scene& scene, Transform& hint, Vector2 from, Vector2 to) {
  // The target has no picture, it only marks where the swing ends. It shares the hand's parent and
  // bottom anchor, so both positions are measured from the same point.
  GameObject& target = UI::Element(scene, hint, "HandTarget", UI::kBottom, to, {10, 10});
  Image& hand =
      UI::Icon(scene, hint, "Hand", "hand", from, {150, 150}, Color::white(), UI::kBottom);
  HandTut& h = hand.gameObject().AddComponent<HandTut>();
  h.target = &target;
  h.smoothTimeToTarget = 0.45f;
  h.smoothTimeBack = 0.3f;
}

// An arrow bobbing over a control.
void PointingArrow(Scene& scene, Transform& hint, Vector2 at) {
  Image& arrow = UI::Icon(scene, hint, "Arrow", "arrow", at, {120, 120}, UI::kGold, UI::kBottom);
  // Half a turn about z flips the picture, so that it points down at the control below it.
  arrow.gameObject().transform().SetLocalEulerAngles({0, 0, 180});
  OJig& bob = arrow.gameObject().AddComponent<OJig>();
  // Rotation and scale jigs are off, which leaves the half turn above alone; with x and z at 0 the
  // arrow moves only along y.
  bob.jigRotation = false;
  bob.jigScale = false;
  bob.power = 1;
  bob.positionJigAmount = {0, 26, 0};
  bob.positionFrequency = 7;
}

// A press that calls `method` on `target` while it exists.
template <class T>
auto Calls(T& target, void (T::*method)()) {
  // The Ref is tested at each press and not when the listener is added, so a button may outlive
  // its controller and its press then does nothing. `method` must take no arguments.
  return [ref = Ref<T>(&target), method] {
    if (ref) (ref.get()->*method)();
  };
}

// A blue square button of the top bar that calls `press` on the match controller.
Button& TopButton(Scene& scene, Transform& h, const char* name, float x, const char* icon,
                  GameManager& gm, void (GameManager::*press)()) {
  Button& button = UI::MakeButton(scene, h, name, UI::kTopRight, {x, -90}, {124, 124}, UI::kBlue,
                                  UI::kBlueLip, icon);
  button.onClick.AddListener(Calls(gm, press));
  return button;
}

// Shown while paused: a curtain under the controls, which stay bright and usable.
void BuildPauseCurtain(Scene& scene, Transform& h, GameManager& gm) {
  GameObject& pause = UI::Fill(scene, h, "PausePanel");
  // The image covers the whole screen, so it must not take presses or it would catch those meant
  // for whatever lies under it.
  UI::AddImage(pause, Color(0.04f, 0.06f, 0.12f, 0.55f), "white").raycastTarget = false;
  UI::Label(scene, pause.transform(), "Paused", "PAUSED", UI::kCenter, {0, 120}, {900, 180}, 130,
            Color::white());
  ProgressionPages::BuildPauseSound(scene, pause.transform());
  // Switched off once its children are in place; the match controller shows it through
  // pauseObject.
  pause.SetActive(false);
  gm.pauseObject = &pause;
}

void BuildTopBar(Scene& scene, Transform& h, GameManager& gm) {
  // The one variable receives the text of all three counters in turn, so each must be copied into
  // its field before the next Counter call overwrites it.
  Text* label = nullptr;
  Image& levelBadge =
      UI::Panel(scene, h, "LevelBadge", UI::kTopLeft, {120, -90}, {200, 130}, UI::kPanel);
  levelBadge.raycastTarget = false;
  gm.levelText = &UI::Label(scene, levelBadge.gameObject().transform(), "Text", "Level\n1",
                            UI::kCenter, {0, 0}, {180, 116}, 44, Color::white());
  // Five taps on the level badge open the developer's level chooser.
  GameObject& hidden = UI::Element(scene, h, "HiddenButton", UI::kTopLeft, {132, -90}, {200, 130});
  // Fully transparent, yet needed: the image gives the button an area to press, as the badge
  // beneath it takes no presses.
  UI::AddImage(hidden, Color(1, 1, 1, 0), "white");
  hidden.AddComponent<Button>().onClick.AddListener(Calls(gm, &GameManager::HiddenBtn));
  Counter(scene, h, "Coins", UI::kTopLeft, {385, -90}, {300, 110}, "coin", UI::kGold, "0",
          UI::kGoldText, label);
  gm.coinCountText = label;
  Counter(scene, h, "Waves", UI::kTopLeft, {160, -222}, {240, 86}, "shield", Color::Hex(0x8FC7FF),
          "0/0", Color::white(), label);
  gm.waveText = label;
  Counter(scene, h, "Enemies", UI::kTopLeft, {420, -222}, {240, 86}, "sword", Color::Hex(0xFF8A80),
          "0", Color::white(), label);
  gm.enemyCountText = label;

  // The three buttons step 134 units to the left, 124 of width and a gap of 10: -92, -226, -360. A
  // fourth would go at -494.
  TopButton(scene, h, "HomeButton", -92, "home", gm, &GameManager::HomeBtn);
  Button& pauseButton =
      TopButton(scene, h, "PauseButton", -226, "play", gm, &GameManager::SettingBtn);
  // The pause picture covers the resume picture while the game runs.
  if (Transform* face = pauseButton.transform().Find("Face")) {
    // The button's own icon is the resume picture. This child has the button's colour and carries
    // the pause icon, so switching playObject off uncovers the resume picture and switching it on
    // hides it again. It takes no presses, which leaves them to the button.
    Image& playing = UI::Panel(scene, *face, "Playing", UI::kCenter, {0, 0}, {124, 110}, UI::kBlue);
    playing.raycastTarget = false;
    UI::Icon(scene, playing.gameObject().transform(), "Icon", "pause", {0, 0}, {70, 70},
             Color::white());
    gm.playObject = &playing.gameObject();
  }
  Button& fast =
      TopButton(scene, h, "FastForwardButton", -360, "forward", gm, &GameManager::FastForwardBtn);
  MatchPanels::AddFastForwardLook(scene, fast, gm);
}

// The hand's slots, the battle and reroll buttons; loaded 700 units below the panel's shown
// place.
void BuildBottomPanel(Scene& scene, Transform& h, const GameData& data, GameManager& gm,
                      CardManager& cm) {
  // An element without a picture at the height of the shown panel's top edge. It hangs on the
  // canvas and not on the panel, so it stays in place while the panel travels.
  GameObject& line = UI::Element(scene, h, "BottomLine", UI::kBottom, {0, kPanelHeight}, {1080, 4});
  cm.bottomLine = RectTransform::Of(line);
  GameObject& panel =
      UI::Element(scene, h, "BottomPanel", UI::kBottom, {0, -GameManager::kBottomPanelTravel},
                  {1080, kPanelHeight}, {0.5f, 0});
  // The panel's pivot is on its bottom edge, so y = 0 is the shown place and the negative travel
  // it starts with puts it below the screen.
  gm.bottomPanel = RectTransform::Of(panel);
  Transform& p = panel.transform();
  UI::Panel(scene, p, "Back", UI::kCenter, {0, -14}, {1050, kPanelHeight - 10}, UI::kPanel)
      .raycastTarget = false;
  GameObject& hand = UI::Element(scene, p, "Hand", UI::kCenter, {0, kHandY}, {1080, 370});
  // The order of the data is kept: freePlaces gets slot i as its i-th new entry, and the tutorial
  // aims at slots by the same indices.
  for (size_t i = 0; i < data.board.handSlots.size(); ++i) {
    const auto& s = data.board.handSlots[i];
    Image& slot = UI::Panel(scene, hand.transform(), "Slot " + std::to_string(i), UI::kCenter,
                            s.position, {280, 350}, Color(1, 1, 1, 0.1f));
    slot.raycastTarget = false;
    slot.gameObject().transform().SetLocalEulerAngles({0, 0, s.rotation});
    cm.freePlaces.push_back(&slot.gameObject());
  }
  // Dealt cards go in their own layer above the empty slots.
  GameObject& dealt = UI::Fill(scene, hand.transform(), "Dealt");
  cm.inGameCardsT = &dealt;

  Button& battle = UI::MakeButton(scene, p, "BattleButton", UI::kBottom, {130, 105}, {540, 156},
                                  UI::kGreen, UI::kGreenLip, "lock", "BATTLE", 70);
  if (Transform* icon = battle.transform().Find("Face/Icon"))
    gm.battleBtnImage = icon->gameObject().GetComponent<Image>();
  // Index 0 is the lock, the icon the button is created with, and index 1 the sword.
  gm.battleBtnSprites = {Sprite::Get("lock"), Sprite::Get("sword")};
  battle.onClick.AddListener(Calls(gm, &GameManager::BattleBtn));
  // The price is written into the label here, once, so rerollPrice must have its value before the
  // interface is built. The same holds for the prices of the power-up buttons.
  Button& reroll =
      UI::MakeButton(scene, p, "RerollButton", UI::kBottom, {-330, 105}, {300, 156}, UI::kBlue,
                     UI::kBlueLip, "coin", std::to_string(cm.rerollPrice), 66);
  UI::Label(scene, reroll.transform(), "Title", "REROLL", UI::kTop, {0, 34}, {260, 50}, 38,
            Color::white());
  reroll.onClick.AddListener(Calls(cm, &CardManager::RerollBtn));
  gm.rerollBtn = &reroll.gameObject();
}

// The power-up buttons, slid in at the first landing of a wave.
void BuildPowerupButtons(Scene& scene, Transform& h, GameManager& gm) {
  GameObject& powerups = UI::Element(scene, h, "PowerupPanel", {1, 0.5f}, {-100, -40}, {180, 720});
  AppearController& appear = powerups.AddComponent<AppearController>();
  // The anchor is on the right edge of the screen, so a positive x lies outside it: at 260 the
  // left side of the 180 wide panel is at 260 - 90 = 170, out of view. The y equals the shown one,
  // which keeps the slide level.
  appear.disappearPos = {260, -40};
  Button& gun = UI::MakeButton(scene, powerups.transform(), "AirArrowButton", UI::kCenter, {0, 255},
                               {160, 160}, Color::Hex(0xF0883E), Color::Hex(0xB35A1C),
                               ModelPictures::PowerupPicture(ModelPictures::Powerup::Gun),
                               std::to_string(gm.airArrowPrice), 44);
  // Each button is hidden by itself while the panel stays active, so the match controller can show
  // one without the other.
  gun.gameObject().SetActive(false);
  gm.airArrowBtn = &gun.gameObject();
  Button& stone = UI::MakeButton(scene, powerups.transform(), "AirStoneButton", UI::kCenter,
                                 {0, 85}, {160, 160}, Color::Hex(0x9B6CFF), Color::Hex(0x6A3FC4),
                                 ModelPictures::PowerupPicture(ModelPictures::Powerup::Stone),
                                 std::to_string(gm.airStonePrice), 44);
  stone.gameObject().SetActive(false);
  gm.airStoneBtn = &stone.gameObject();
}

// The warnings; each hides itself again.
void BuildWarnings(Scene& scene, Transform& h, const GameData& data, GameManager& gm) {
  Image& coinsWarning =
      UI::Panel(scene, h, "NotEnoughCoins", UI::kCenter, {0, 160}, {800, 150}, UI::kRed);
  coinsWarning.raycastTarget = false;
  UI::Icon(scene, coinsWarning.gameObject().transform(), "Coin", "coin", {-320, 0}, {96, 96},
           UI::kGold);
  UI::Label(scene, coinsWarning.gameObject().transform(), "Text", "Not enough coins!", UI::kCenter,
            {50, 0}, {620, 110}, 62, Color::white());
  coinsWarning.gameObject().AddComponent<HideTimer>().showTime = 1.2f;
  coinsWarning.gameObject().SetActive(false);
  // The attempt warning, with one icon per wave of the longest level.
  int maxWaves = 1;
  // Starting from 1 keeps room for one icon even when there are no levels. Levels with 3, 5 and 4
  // waves give 5.
  for (const auto& l : data.levels) maxWaves = std::max(maxWaves, l.waveCount);
  GameObject& attemptWarning = MatchPanels::BuildAttemptWarning(scene, h, gm, maxWaves);
  // The position in this list is the warning's index: 0 for coins, 1 for the attempt, 2 for no
  // room. Code that picks a warning by number depends on this order.
  gm.warnings = {&coinsWarning.gameObject(), &attemptWarning,
                 &MatchPanels::BuildNoRoomWarning(scene, h)};
  MatchPanels::BuildLostCountMarker(scene, h, gm);
}

// The level-1 tutorial's hints; hint 0 shows with its root.
void BuildTutorial(Scene& scene, Transform& h, const HudBuilder::Wiring& w) {
  GameManager& gm = w.gameManager;
  GameObject& tut = UI::Fill(scene, h, "Tutorial");
  const Camera& cam = w.mainCamera;
  const GameData::Board& board = w.data.board;
  // Aims at the middle between two cells, lifted 0.6 world units. The projection is done once,
  // during the build, so the camera must already stand where the match shows the board; moving it
  // later does not move the hands.
  auto cellsPoint = [&](int a, int c) {
    return CanvasPointOf(cam,
                         (board.CellCenter(a) + board.CellCenter(c)) * 0.5f + Vector3(0, 0.6f, 0));
  };
  // A slot's position is relative to the hand, whose middle is 320 + 110 = 430 above the screen's
  // bottom when the panel is shown. Taking off 40 makes a slot at y = 0 give 390. The panel's
  // hidden starting offset is left out on purpose, and handSlots needs at least three entries, as
  // indices 1 and 2 are used.
  auto slotPoint = [&](int i) {
    const Vector2 s = board.handSlots[i].position;
    return Vector2(s.x, kPanelHeight * 0.5f + kHandY + s.y - 40);
  };
  // The battle button's position from BuildBottomPanel, {130, 105}, raised by 170 to put the arrow
  // above it. Moving the button means changing this point too.
  const Vector2 battlePoint{130, 105 + 170};
  GameObject& h0 =
      Hint(scene, tut.transform(), "Hint0", "Drag the unlocked card into the yellow frame");
  PointingHand(scene, h0.transform(), slotPoint(1), cellsPoint(13, 14));
  GameObject& h1 = Hint(scene, tut.transform(), "Hint1", "Now drag the second card into its frame");
  PointingHand(scene, h1.transform(), slotPoint(2), cellsPoint(12, 17));
  GameObject& h2 = Hint(scene, tut.transform(), "Hint2", "Tap BATTLE to send your army!");
  PointingArrow(scene, h2.transform(), battlePoint);
  GameObject& h3 = Hint(scene, tut.transform(), "Hint3",
                        "Drop the same card on it: two equal cards merge into a stronger one!");
  // Hints 3 and 4 repeat the paths of hints 0 and 1, because a twin has to land on the card placed
  // there earlier.
  PointingHand(scene, h3.transform(), slotPoint(1), cellsPoint(13, 14));
  GameObject& h4 = Hint(scene, tut.transform(), "Hint4", "Merge the second card with its twin too");
  PointingHand(scene, h4.transform(), slotPoint(2), cellsPoint(12, 17));
  GameObject& h5 = Hint(scene, tut.transform(), "Hint5", "Stronger now: tap BATTLE!");
  PointingArrow(scene, h5.transform(), battlePoint);
  for (GameObject* hint : {&h1, &h2, &h3, &h4, &h5}) hint->SetActive(false);
  tut.SetActive(false);
  gm.tutParent = &tut;
  // The index in this list is the hint's number, in the order the tutorial tells its steps.
  gm.tutParts = {&h0, &h1, &h2, &h3, &h4, &h5};
  // The frames stand on the board and are not part of this canvas, so hiding the tutorial's root
  // does not hide them.
  gm.tutFrame1 = w.tutFrame1;
  gm.tutFrame2 = w.tutFrame2;
}

// The developer's level chooser: a slider of levels and a button that goes there.
void BuildLevelChooser(Scene& scene, Transform& h, GameManager& gm) {
  Ref<GameManager> gmRef = &gm;
  Image& chooser = UI::Panel(scene, h, "LevelChooser", UI::kCenter, {0, 0}, {880, 560},
                             UI::kInk.WithAlpha(0.96f));
  Transform& ch = chooser.gameObject().transform();
  UI::Label(scene, ch, "Title", "Level chooser", UI::kTop, {0, -70}, {800, 100}, 64,
            Color::white());
  GameObject& sliderObj = UI::Element(scene, ch, "Slider", UI::kCenter, {0, 40}, {720, 60});
  // This background is the one picture of the slider that still takes presses; the fill and the
  // handle refuse them, so a drag that starts on either reaches the slider.
  UI::AddImage(sliderObj, Color(1, 1, 1, 0.2f));
  GameObject& fillArea = UI::Fill(scene, sliderObj.transform(), "FillArea");
  GameObject& fill = UI::Fill(scene, fillArea.transform(), "Fill");
  UI::AddImage(fill, UI::kGold).raycastTarget = false;
  GameObject& handleArea = UI::Fill(scene, sliderObj.transform(), "HandleArea");
  GameObject& handle =
      UI::Element(scene, handleArea.transform(), "Handle", UI::kCenter, {0, 0}, {80, 100});
  UI::AddImage(handle, Color::white(), "circle").raycastTarget = false;
  Slider& slider = sliderObj.AddComponent<Slider>();
  slider.fillRect = RectTransform::Of(fill);
  slider.handleRect = RectTransform::Of(handle);
  slider.minValue = 1;
  // The range is fixed here and does not follow the number of levels in the data.
  slider.maxValue = 60;
  // Set after the range, silently and before the listener exists, so ChoosingSliderText does not
  // run before the controller has its slider and text below. The label's "choose 1" repeats this
  // value by hand.
  slider.SetValueWithoutNotify(1);
  // The new value is not passed on, since ChoosingSliderText takes no argument; the controller
  // holds the slider itself.
  slider.onValueChanged.AddListener([gmRef](float) {
    if (gmRef) gmRef->ChoosingSliderText();
  });
  gm.choosingSlider = &slider;
  gm.choosingSliderText = &UI::Label(scene, ch, "Value", "choose 1", UI::kCenter, {0, -60},
                                     {700, 90}, 60, UI::kGoldText);
  Button& go = UI::MakeButton(scene, ch, "Choose", UI::kBottom, {120, 95}, {320, 130}, UI::kGreen,
                              UI::kGreenLip, {}, "GO", 64);
  go.onClick.AddListener(Calls(gm, &GameManager::ChooseLevelBtn));
  Button& close = UI::MakeButton(scene, ch, "Close", UI::kBottom, {-220, 95}, {220, 130}, UI::kRed,
                                 UI::kRedLip, "cross");
  // Calls binds only methods without arguments, so SetActive(false) needs its own lambda, with a
  // Ref for the same reason.
  Ref<GameObject> chooserRef = &chooser.gameObject();
  close.onClick.AddListener([chooserRef] {
    if (chooserRef) chooserRef->SetActive(false);
  });
  chooser.gameObject().SetActive(false);
  gm.levelChooser = &chooser.gameObject();
}

}  // namespace

// The Wiring is needed only during this call. What lasts are the pointers stored in the two
// controllers and the Refs inside the listeners.
GameObject& HudBuilder::Build(Scene& scene, const Wiring& w) {
  GameManager& gm = w.gameManager;
  GameObject& hud = UI::ScreenCanvas(scene, "Game", 10);
  Transform& h = hud.transform();
  BuildPauseCurtain(scene, h, gm);
  BuildTopBar(scene, h, gm);
  BuildBottomPanel(scene, h, w.data, gm, w.cardManager);
  BuildPowerupButtons(scene, h, gm);
  BuildWarnings(scene, h, w.data, gm);
  BuildTutorial(scene, h, w);
  BuildLevelChooser(scene, h, gm);
  // The outcome panels cover everything else of the match.
  MatchPanels::BuildEndPanels(scene, h, gm);
  gm.game = &hud;
  // Hidden last, when every part is built and wired; the controller shows the match interface
  // through `game`.
  hud.SetActive(false);
  return hud;
}
