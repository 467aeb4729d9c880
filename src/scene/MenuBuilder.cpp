/*
 * Builds the whole menu as live scene objects under one canvas and hands pointers to them to two
 * controllers. GameManager receives the level squares, reward labels and canvas; MenuController
 * receives the pages, bar buttons, wallet labels, new-card panel and reward pictures. Build runs
 * the local builders in drawing order, and some steps feed later ones: the bar reads colours
 * already set on the controller, and the reward pictures need the wallet icons as targets. Page
 * number n ties together the panel list, the bar's icons and captions, and the argument of
 * EnablePanel.
 */
#include "scene/MenuBuilder.h"

#include <algorithm>
#include <string>

#include "board/CardManager.h"
#include "effects/RandomItem.h"
#include "match/GameManager.h"
#include "match/StoredValues.h"
#include "meta/MenuController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/GameData.h"
#include "scene/ProgressionPages.h"
#include "scene/UiFactory.h"
#include "scene/UnitKinds.h"

namespace {

using UI = UiFactory;

constexpr Color kMoney = Color::Hex(0x6FE07B);
constexpr Color kBarBack = Color(0.05f, 0.07f, 0.13f, 0.92f);
constexpr Color kPageButton = Color::Hex(0x24324F);
constexpr Color kPageButtonActive = Color::Hex(0x3B82F6);
constexpr Color kLightOff = Color(1, 1, 1, 0.06f);
constexpr Color kPassed = Color::Hex(0x4CC35A);
constexpr Color kFuture = Color(0.07f, 0.1f, 0.18f, 0.45f);
constexpr Color kShade = Color(0.03f, 0.05f, 0.1f, 0.65f);
// Levels come in stages of five on the home page's bar.
constexpr int kStageLength = 5;
// Used both as the bar's height and as the pages' bottom inset, so changing it here keeps the two
// from overlapping or leaving a gap.
constexpr float kBottomBarHeight = 200;

// The wallet's counters: a picture and an amount on a dark pill; returns the picture.
GameObject& Counter(Scene& scene, Transform& parent, const char* name, Vector2 anchor, Vector2 at,
                    const char* icon, Color iconColor, Text*& label) {
  const Vector2 size{330, 110};
  Image& panel = UI::Panel(scene, parent, name, anchor, at, size, UI::kPanel);
  panel.raycastTarget = false;
  Transform& t = panel.gameObject().transform();
  // The icon's side follows the pill's height: 110 * 0.72 = 79.2. Its centre then lies at -165 +
  // 39.6 + 14 = -111.4, which leaves 14 units to the left edge, and the amount gets the remaining
  // 330 - 79.2 - 40 = 210.8 units of width.
  const float s = size.y * 0.72f;
  Image& picture =
      UI::Icon(scene, t, "Icon", icon, {-size.x * 0.5f + s * 0.5f + 14, 0}, {s, s}, iconColor);
  label = &UI::Label(scene, t, "Value", "0", UI::kCenter, {s * 0.5f + 4, 0},
                     {size.x - s - 40, size.y - 14}, size.y * 0.62f, Color::white());
  return picture.gameObject();
}

GameObject& Page(Scene& scene, Transform& menu, const char* name, const std::string& title) {
  GameObject& page = UI::Fill(scene, menu, name);
  // Between the wallet and the bottom bar.
  RectTransform::Of(page).SetOffsetMin({0, kBottomBarHeight});
  // Keeps the top 190 units free for the wallet, whose counters are 110 high and placed 90 below
  // the top edge.
  RectTransform::Of(page).SetOffsetMax({0, -190});
  // An empty title adds no label; the home page uses this because it draws its own larger heading.
  if (!title.empty())
    UI::Label(scene, page.transform(), "Title", title, UI::kTop, {0, -70}, {900, 120}, 92,
              Color::white());
  return page;
}

void HomePage(Scene& scene, Transform& page, GameManager& gm, int level) {
  UI::Label(scene, page, "GameTitle", "LEGION\nLAUNCH", UI::kTop, {0, -250}, {1000, 340}, 150,
            Color::white());

  // The stage bar: the five levels of the current stage, the won ones green, this one gold.
  const int first = (std::max(level, 1) - 1) / kStageLength * kStageLength + 1;
  UI::Label(scene, page, "Level", "LEVEL " + std::to_string(std::max(level, 1)), UI::kCenter,
            {0, 250}, {800, 130}, 110, UI::kGoldText);
  for (int i = 0; i < kStageLength; ++i) {
    // The integer division above rounds down to the stage's start: level 7 gives 6 / 5 * 5 + 1 =
    // 6, so the squares read 6 to 10, with 6 passed, 7 current and the rest dim. Level 5 still
    // gives 1 to 5.
    const int n = first + i;
    const bool current = n == level, passed = n < level;
    const float size = current ? 150.0f : 118.0f;
    // Squares sit 170 apart around the middle one, from -340 to 340. The larger current square
    // still leaves 170 - 75 - 59 = 36 units to its neighbour.
    Image& square = UI::Panel(scene, page, "LevelSquare" + std::to_string(i), UI::kCenter,
                              {(i - 2) * 170.0f, 70}, {size, size},
                              current  ? UI::kGold
                              : passed ? kPassed
                                       : kFuture);
    square.raycastTarget = false;
    // Squares and numbers are appended in the same pass, so one index means the same level in both
    // lists. Nothing is cleared first, so the lists are expected to be empty when the menu is
    // built.
    gm.levelbarSquares.emplace_back(&square);
    Text& number =
        UI::Label(scene, square.gameObject().transform(), "Number", std::to_string(n), UI::kCenter,
                  {0, 0}, {size - 16, size - 16}, current ? 76 : 60,
                  current ? UI::kInk : Color::white(), TextAnchor::MiddleCenter, !current);
    gm.levelTexts.emplace_back(&number);
  }
  // The manager gets the same two colours the squares were just built with, so a later recolouring
  // can match them.
  gm.passedColor = kPassed;
  gm.curreltLevelColor = UI::kGold;

  // Solid, so nothing of the field shows between the figures.
  Image& reward =
      UI::Panel(scene, page, "Reward", UI::kCenter, {0, -160}, {760, 250}, UI::kPanel.WithAlpha(1));
  reward.raycastTarget = false;
  Transform& r = reward.gameObject().transform();
  UI::Label(scene, r, "Title", "WIN REWARD", UI::kTop, {0, -48}, {640, 70}, 50,
            Color::Hex(0xC8D2E6));
  UI::Icon(scene, r, "Money", "coin", {-250, -30}, {96, 96}, kMoney);
  gm.moneyRewardTextMenu = &UI::Label(scene, r, "MoneyValue", "0", UI::kCenter, {-100, -30},
                                      {190, 96}, 76, Color::white(), TextAnchor::MiddleLeft);
  UI::Icon(scene, r, "Gem", "gem", {100, -30}, {96, 96}, UI::kGem);
  gm.gemRewardTextMenu = &UI::Label(scene, r, "GemValue", "0", UI::kCenter, {250, -30}, {190, 96},
                                    76, Color::white(), TextAnchor::MiddleLeft);

  Button& play = UI::MakeButton(scene, page, "PlayButton", UI::kBottom, {0, 150}, {620, 210},
                                UI::kGreen, UI::kGreenLip, "play", "PLAY", 104);
  // Listeners run long after this function returns, so they hold a Ref by value and test it on
  // each press instead of capturing the reference parameter.
  Ref<GameManager> gmRef = &gm;
  play.onClick.AddListener([gmRef] {
    if (gmRef) gmRef->PlayBtn();
  });

  // The horde waits for the campaign's first ten levels, and says how far the player got.
  if (level < gm.hordeRules.unlockLevel) return;
  // The return above ends the page for lower levels, so anything every player should see must be
  // built before it. The level is the one read when the menu was built, and a level equal to the
  // unlock level already gets the button.
  Button& horde = UI::MakeButton(scene, page, "HordeButton", UI::kBottom, {0, 350}, {620, 150},
                                 UI::kGold, Color::Hex(0xB08A1E), "sword", "HORDE", 76);
  horde.onClick.AddListener([gmRef] {
    if (gmRef) gmRef->HordeBtn();
  });
  UI::Label(scene, page, "HordeBest", "BEST WAVE " + std::to_string(StoredValues::HordeBest()),
            UI::kBottom, {0, 453}, {620, 50}, 40, UI::kGoldText);
}

// The bottom bar's page buttons: the page on screen stands taller and lit.
void BottomBar(Scene& scene, Transform& menu, MenuController& mc) {
  GameObject& bar =
      UI::Element(scene, menu, "BottomBar", {0.5f, 0}, {0, 0}, {1080, kBottomBarHeight}, {0.5f, 0});
  // Anchoring to both bottom corners stretches the bar across the canvas. The size delta then has
  // to be reset to 0 in width, or the 1080 given at creation would be added to the canvas's own
  // width.
  RectTransform::Of(bar).SetAnchors({0, 0}, {1, 0});
  RectTransform::Of(bar).SetSizeDelta({0, kBottomBarHeight});
  UI::AddImage(bar, kBarBack, "white");
  // Both arrays are indexed by page number and need kPageCount entries in the order of the
  // controller's panel list: upgrades, home, skills.
  const char* icons[] = {"sword", "home", "star"};
  const char* captions[] = {"UPGRADES", "HOME", "SKILLS"};
  Ref<MenuController> mcRef = &mc;
  for (int n = 0; n < MenuBuilder::kPageCount; ++n) {
    const bool active = n == mc.currentPanelIndex;
    // Centres lie at -340, 0 and 340, so buttons 330 wide leave gaps of 10. The pivot on the
    // bottom edge makes the active button's extra height grow upward.
    GameObject& b = UI::Element(
        scene, bar.transform(), std::string("PageButton") + std::to_string(n), UI::kBottom,
        {(n - 1) * 340.0f, 24},
        {330, active ? MenuController::kActiveButtonHeight : MenuController::kButtonHeight},
        {0.5f, 0});
    Image& face = UI::AddImage(b, active ? mc.activeColor : mc.deactiveColor);
    Button& button = b.AddComponent<Button>();
    GameObject& light = UI::Element(scene, b.transform(), "Light", UI::kTop, {0, -10}, {300, 12});
    Image& lightImage = UI::AddImage(light, active ? mc.activeColor2 : mc.deactiveColor2);
    lightImage.raycastTarget = false;
    UI::Icon(scene, b.transform(), "Icon", icons[n], {0, 22}, {84, 84}, Color::white());
    UI::Label(scene, b.transform(), "Caption", captions[n], UI::kBottom, {0, 34}, {330, 50}, 40,
              Color::white());
    button.onClick.AddListener([mcRef, n] {
      if (mcRef) mcRef->EnablePanel(n);
    });
    // The three lists grow together, so entry n in each belongs to the button of page n.
    mc.btnImages.emplace_back(&face);
    mc.btnLights.emplace_back(&lightImage);
    mc.bottomBtns.emplace_back(&RectTransform::Of(b));
  }
}

// The new-card panel: child k announces the card type met (k + 3)-th; its button closes the
// panel and plays the reward effect the panel held back.
void NewCardPanel(Scene& scene, Transform& menu, const GameData& data, MenuController& mc) {
  GameObject& parent = UI::Fill(scene, menu, "NewCards");
  const std::vector<int> order = MenuBuilder::UnlockOrder(data);
  Ref<MenuController> mcRef = &mc;
  Ref<GameObject> parentRef = &parent;
  // Subtracting one turns the position among the types met into an index. Earlier types get no
  // child, and an order too short to reach that index produces none at all.
  for (size_t k = MenuController::kFirstNewCardType - 1; k < order.size(); ++k) {
    // Card types count from 1 while unitTypes is indexed from 0, so type 4 reads unitTypes[3].
    // Each type in the card list therefore needs an entry there.
    const GameData::UnitType& unit = data.unitTypes[order[k] - 1];
    GameObject& child = UI::Fill(scene, parent.transform(), "NewCard " + unit.name);
    UI::AddImage(child, kShade, "white");
    Image& card = UI::Panel(scene, child.transform(), "Card", UI::kCenter, {0, 40}, {860, 1120},
                            Color::Hex(0xFFFDF4));
    card.raycastTarget = false;
    Transform& c = card.gameObject().transform();
    Image& ribbon = UI::Panel(scene, c, "Ribbon", UI::kTop, {0, -4}, {940, 170}, UI::kGem);
    ribbon.raycastTarget = false;
    UI::Label(scene, ribbon.gameObject().transform(), "Title", "NEW CARD!", UI::kCenter, {0, 0},
              {880, 140}, 110, Color::white());
    UI::Icon(scene, c, "Glow", "star", {0, 130}, {560, 560}, UI::kGold.WithAlpha(0.35f));
    // The unit's colour is the background; the icon is added only if UnitKinds knows the type,
    // otherwise the face stays a plain panel.
    Image& face = UI::Panel(scene, c, "Face", UI::kCenter, {0, 130}, {330, 420}, unit.color);
    face.raycastTarget = false;
    Transform& f = face.gameObject().transform();
    // The unit kind's face: a lone icon fills it; an icon with a mark inside is drawn smaller.
    if (const UnitKind* kind = UnitKinds::Of(order[k])) {
      if (kind->face.mark.empty()) {
        UI::Icon(scene, f, "Icon", kind->face.icon, {0, 0}, {220, 220}, Color::white());
      } else {
        UI::Icon(scene, f, "Icon", kind->face.icon, {0, 0}, {210, 210}, Color::white());
        UI::Icon(scene, f, "IconDot", kind->face.mark, {0, 0}, {56, 56}, Color::white());
      }
    }
    UI::Label(scene, c, "Name", unit.name, UI::kCenter, {0, -170}, {800, 110}, 84, UI::kInk,
              TextAnchor::MiddleCenter, false);
    UI::Label(scene, c, "Text", "joins your deck from this level on", UI::kCenter, {0, -260},
              {800, 70}, 46, Color::Hex(0x5A6478), TextAnchor::MiddleCenter, false);
    Button& ok = UI::MakeButton(scene, c, "GreatButton", UI::kBottom, {0, 120}, {520, 170},
                                UI::kGreen, UI::kGreenLip, {}, "GREAT!", 84);
    // The panel is hidden before CheckReward runs, so the reward effect is not covered by it.
    ok.onClick.AddListener([mcRef, parentRef] {
      if (parentRef) parentRef->SetActive(false);
      if (mcRef) mcRef->CheckReward();
    });
    // Both the child and the shared parent start inactive, so a card shows only once both have
    // been switched on.
    child.SetActive(false);
  }
  parent.SetActive(false);
  mc.newCardsParent = &parent;
}

// Pictures heaped on the reward panel's amount that fly into the wallet one after another.
void RewardPictures(Scene& scene, Transform& menu, const char* name, const char* icon, Color color,
                    int count, Vector2 from, GameObject& target,
                    std::vector<Ref<GameObject>>& list) {
  // Converts the speed from reference units to screen units: at a scale factor of 0.5, 2400
  // becomes 1200, so the flight takes equally long at any resolution.
  const float speed = MenuBuilder::kPictureSpeed * Canvas::ScreenScaleFactor();
  const Vector2 scatter[] = {{0, 0},    {-70, 40}, {60, 55}, {-40, -50},
                             {80, -30}, {-95, -5}, {20, 90}, {35, -85}};
  for (int i = 0; i < count; ++i) {
    Image& picture = UI::Icon(scene, menu, std::string(name) + std::to_string(i), icon,
                              from + scatter[i % 8], {100, 100}, color);
    RandomItem& fly = picture.gameObject().AddComponent<RandomItem>();
    // Staggers the departures: the first picture has no delay and the eighth waits 0.49.
    fly.delayTime = 0.07f * i;
    fly.moveSpeed = speed;
    fly.target = &target;
    picture.gameObject().SetActive(false);
    list.emplace_back(picture.gameObject());
  }
}

}  // namespace

// Keeps the first appearance of each type: designs of types 2, 1, 2, 3 give 2, 1, 3. Entries of
// the card list are used directly as indexes into designs, and at least one card list must exist.
std::vector<int> MenuBuilder::UnlockOrder(const GameData& data) {
  std::vector<int> order;
  for (int design : data.cardLists[0]) {
    const int type = data.designs[design].cardType;
    if (std::find(order.begin(), order.end(), type) == order.end()) order.push_back(type);
  }
  return order;
}

// A level's pool is a prefix of the first card list. With types 2, 1, 2, 3 and a count of 3, the
// pool holds two types. UnlockOrder walks the same list from the front, so a count of c means
// exactly the first c types of that order.
std::vector<int> MenuBuilder::UnlockedCounts(const GameData& data) {
  const std::vector<int>& list = data.cardLists[0];
  std::vector<int> counts;
  for (size_t d = 0; d < data.levels.size(); ++d) {
    // The count is capped at the list's length so the loop below cannot read past the end; a level
    // without a count of its own uses the whole list.
    const size_t dealt = d < data.cardsCountInLevel.size()
                             ? std::min<size_t>(data.cardsCountInLevel[d], list.size())
                             : list.size();
    std::vector<int> types;
    for (size_t i = 0; i < dealt; ++i) {
      const int type = data.designs[list[i]].cardType;
      if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    }
    counts.push_back(static_cast<int>(types.size()));
  }
  return counts;
}

// Assembles the menu and links it with the game manager in both directions. The order of calls
// matters, because it decides what draws on top and because later steps use what earlier ones
// stored on the controller.
MenuBuilder::Built MenuBuilder::Build(Scene& scene, const GameData& data, GameManager& gm,
                                      CardManager* cardManager) {
  GameObject& menu = UI::ScreenCanvas(scene, "Menu", 20);
  Transform& m = menu.transform();
  MenuController& mc = menu.AddComponent<MenuController>();
  mc.gameManager = &gm;
  mc.cardManager = cardManager;
  mc.numberOfUnlockedCards = UnlockedCounts(data);
  // These colours must be set before BottomBar runs, which reads them from the controller to paint
  // the buttons.
  mc.activeColor = kPageButtonActive;
  mc.deactiveColor = kPageButton;
  mc.activeColor2 = UI::kGold;
  mc.deactiveColor2 = kLightOff;

  // The pages first, so the bar, the wallet and the panels draw over them.
  const int level = StoredValues::Level(0);
  GameObject& upgrades = Page(scene, m, "UpgradePage", "UPGRADES");
  GameObject& home = Page(scene, m, "HomePage", "");
  HomePage(scene, home.transform(), gm, level);
  GameObject& skills = Page(scene, m, "SkillPage", "SKILL TREE");
  ProgressionPages::BuildUpgradePage(scene, upgrades, data, gm, mc);
  ProgressionPages::BuildSkillPage(scene, skills, data, mc);
  // The position here is the page number: kHomePage is 1, and the bar's buttons pass the same
  // numbers to EnablePanel.
  mc.panels = {&upgrades, &home, &skills};
  // Only the controller's current page starts active, matching the button that BottomBar draws as
  // lit.
  for (int n = 0; n < kPageCount; ++n) mc.panels[n]->SetActive(n == mc.currentPanelIndex);
  BottomBar(scene, m, mc);

  // Each Counter call overwrites this pointer, so it must be stored on the controller before the
  // next call.
  Text* label = nullptr;
  GameObject& moneyPicture =
      Counter(scene, m, "Money", UI::kTopLeft, {200, -90}, "coin", kMoney, label);
  mc.moneyCountText = label;
  GameObject& gemPicture =
      Counter(scene, m, "Gems", UI::kTopRight, {-200, -90}, "gem", UI::kGem, label);
  mc.gemCountText = label;

  NewCardPanel(scene, m, data, mc);
  // They rise from the home page's reward amounts.
  RewardPictures(scene, m, "MoneyReward", "coin", kMoney, kMoneyPictures, {-170, -185},
                 moneyPicture, mc.randomMoneys);
  // The start points lie between each icon and its amount. Vertically, the reward row is at -160 -
  // 30 = -190 on the home page, whose centre is 5 above the canvas's because of its insets of 200
  // and 190, hence -185.
  RewardPictures(scene, m, "GemReward", "gem", UI::kGem, kGemPictures, {170, -185}, gemPicture,
                 mc.randomGems);

  ProgressionPages::BuildSettings(scene, m, home);
  // Over everything else of the menu.
  ProgressionPages::BuildUpgradeTutorial(scene, m, data, mc);
  // The tutorial steps aside while the sound panel is open.
  if (Transform* sound = m.Find("SoundSettings")) mc.soundPanel = &sound->gameObject();
  // The buttons are found by object name, so the paths must match the names used when the pages
  // and settings are built. A path that finds nothing is skipped silently, and the tutorial would
  // then not refresh when the sound panel opens or closes.
  Ref<MenuController> mcRef = &mc;
  for (const char* path : {"HomePage/SoundButton", "SoundSettings/Card/DoneButton"})
    if (Transform* t = m.Find(path))
      if (auto* b = t->gameObject().GetComponent<Button>())
        b->onClick.AddListener([mcRef] {
          if (mcRef) mcRef->RefreshUpgradeTut();
        });

  gm.menuCanvas = &menu;
  gm.menuController = &mc;
  return {&mc, &menu};
}
