/*
 * Builds the upgrade page, the skill tree, the sound switches and the upgrade tutorial out of UI
 * objects, then hands references to the finished pieces to the components that run them. Presses
 * travel back through button listeners into UpgradePanel, MenuController, AudioManager or
 * SoundSwitchView. The lists handed over are matched by index: unit cards by card type less one,
 * power-ups by their place in the data, skills by their place in the tree. The menu controller
 * must already hold its card manager, tab colours and skill count, because the builders read them
 * while they run. The tutorial works out control positions again from shared constants, so moving
 * a control means moving its hint too.
 */
#include "scene/ProgressionPages.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/OJig.h"
#include "match/GameManager.h"
#include "match/HandTut.h"
#include "meta/AudioManager.h"
#include "meta/InfoPanel.h"
#include "meta/MenuController.h"
#include "meta/SkillPanel.h"
#include "meta/SoundSwitchView.h"
#include "meta/UpgradePanel.h"
#include "meta/UpgradeSlot.h"
#include "meta/notifManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "scene/GameData.h"
#include "scene/MenuBuilder.h"
#include "scene/UiFactory.h"
#include "scene/UnitKinds.h"

namespace {

using UI = UiFactory;
using P = ProgressionPages;

constexpr Color kCard = Color::Hex(0xFFFDF4);
constexpr Color kShade = Color(0.03f, 0.05f, 0.1f, 0.72f);
constexpr Color kLocked = Color(0.1f, 0.13f, 0.22f, 0.9f);
constexpr Color kMuted = Color::Hex(0x5A6478);
constexpr Color kUpArrow = Color::Hex(0x35D04F);
constexpr Color kLine = Color(1, 1, 1, 0.18f);
// Shared by Info, which draws the card at this size, and BuildUpgradeTutorial, which derives the
// places of the card's upgrade button and cross from it.
constexpr Vector2 kInfoCardSize{860, 1000};

// The picture of a card type's face, its unit kind's (the same as the new-card panel's).
void FaceIcon(Scene& scene, Transform& face, int type, float size) {
  // A type without a unit kind leaves the face as a plain coloured panel. The lookup takes the
  // card type counted from 1, not the index used for the page's lists.
  const UnitKind* kind = UnitKinds::Of(type);
  if (!kind) return;
  UI::Icon(scene, face, "Icon", kind->face.icon, {0, 0}, {size, size}, Color::white());
  // The mark is optional and scales with the icon: at size 168 it is about 45 units wide.
  if (!kind->face.mark.empty())
    UI::Icon(scene, face, "IconDot", kind->face.mark, {0, 0}, {size * 0.27f, size * 0.27f},
             Color::white());
}

// A green arrow bobbing up and down: the next upgrade is affordable.
GameObject& UpArrow(Scene& scene, Transform& parent, Vector2 at, float size) {
  // The arrow is built switched off, and the caller passes the returned object to a slot. The bob
  // moves position alone, by 15% of the arrow's size, so a 70-unit arrow gets an amount of 10.5.
  Image& arrow = UI::Icon(scene, parent, "UpArrow", "arrow", at, {size, size}, kUpArrow);
  OJig& bob = arrow.gameObject().AddComponent<OJig>();
  bob.jigRotation = false;
  bob.jigScale = false;
  bob.power = 1;
  bob.positionJigAmount = {0, size * 0.15f, 0};
  bob.positionFrequency = 6;
  arrow.gameObject().SetActive(false);
  return arrow.gameObject();
}

// Passed to both Slot and Info, so a card's slot and its info panel show the same name, colour and
// picture. An empty icon selects the unit face; otherwise the type is not used for drawing.
struct CardLook {
  std::string name;
  int type = 0;  // the card type its face shows
  Color color;
  std::string icon;  // a power-up's own picture; empty for unit cards
};

// A slot: name, face, level badge, price and the arrow. Pressing it opens the info panel.
UpgradeSlot& Slot(Scene& scene, Transform& group, const CardLook& look, Vector2 at) {
  // The back panel is the press area, so it stays a raycast target while the face and badge on top
  // of it give theirs up. Without that, a press on the middle of the card could miss the button.
  Image& back = UI::Panel(scene, group, "Slot " + look.name, UI::kTop, at, {300, 350}, kCard);
  GameObject& o = back.gameObject();
  Transform& t = o.transform();
  // The button gets no listener here: BuildUpgradePage fetches it with GetComponent and attaches
  // the one that fits, by type index for unit cards or by list index for power-ups.
  o.AddComponent<Button>();
  UpgradeSlot& slot = o.AddComponent<UpgradeSlot>();
  UI::Label(scene, t, "Name", look.name, UI::kTop, {0, -34}, {280, 50}, 36, UI::kInk,
            TextAnchor::MiddleCenter, false);
  Image& face = UI::Panel(scene, t, "Face", UI::kCenter, {0, 10}, {220, 180}, look.color);
  face.raycastTarget = false;
  if (look.icon.empty())
    FaceIcon(scene, face.gameObject().transform(), look.type, 168);
  else
    UI::Icon(scene, face.gameObject().transform(), "Icon", look.icon, {0, 0}, {150, 150},
             Color::white());
  Image& badge =
      UI::Panel(scene, t, "LevelBadge", UI::kTopLeft, {44, -96}, {76, 76}, UI::kGold, "circle");
  badge.raycastTarget = false;
  slot.upgradeLvlText = &UI::Label(scene, badge.gameObject().transform(), "Level", "1", UI::kCenter,
                                   {0, 0}, {64, 60}, 44, UI::kInk, TextAnchor::MiddleCenter, false);
  UI::Icon(scene, t, "Coin", "coin", {-70, 36}, {50, 50}, Color::Hex(0x6FE07B), UI::kBottom);
  slot.priceText = &UI::Label(scene, t, "Price", "0", UI::kBottom, {40, 36}, {150, 54}, 44,
                              UI::kInk, TextAnchor::MiddleLeft, false);
  // This is the slot's own arrow. Its partner inside the info panel, upArrow_Info, is set by the
  // caller, because Info creates that one.
  slot.upArrow_Slot = &UpArrow(scene, t, {112, 70}, 70);
  // Slots start hidden while their locks start visible, so a freshly built page shows the card
  // places as locked.
  o.SetActive(false);
  return slot;
}

// Uses the same anchor and size as Slot, so a lock and a slot given the same position cover each
// other exactly.
GameObject& Lock(Scene& scene, Transform& group, const std::string& name, Vector2 at,
                 const std::string& caption) {
  Image& back = UI::Panel(scene, group, "Lock " + name, UI::kTop, at, {300, 350}, kLocked);
  Transform& t = back.gameObject().transform();
  UI::Icon(scene, t, "Lock", "lock", {0, 30}, {130, 130}, Color(1, 1, 1, 0.55f));
  UI::Label(scene, t, "Text", caption, UI::kBottom, {0, 60}, {270, 60}, 38, Color(1, 1, 1, 0.7f));
  return back.gameObject();
}

// One card's info panel over the page: damage with the gain in green, level, the upgrade
// control with its price and arrow, and a cross to close it.
InfoPanel& Info(Scene& scene, Transform& parent, const CardLook& look, int typeIndex,
                int firstPrice, GameManager& gm, UpgradePanel& up, const std::string& note,
                GameObject*& arrow) {
  // The panel fills the page, and its shade image stays a raycast target while the card, ribbon
  // and face do not. Presses beside the two buttons therefore end on the shade instead of reaching
  // the slots behind it.
  GameObject& o = UI::Fill(scene, parent, "Info " + look.name);
  UI::AddImage(o, kShade, "white");
  InfoPanel& info = o.AddComponent<InfoPanel>();
  // Both indexes count from 0 and name the card type, not the panel's place in a list. A power-up
  // tied to card type 3 gets 2 here, the same as the panel of that unit card.
  info.panelIndex = typeIndex;
  info.cardTypeIndex = typeIndex;
  info.firstPrice = firstPrice;
  info.gameManager = &gm;
  Image& card = UI::Panel(scene, o.transform(), "Card", UI::kCenter, {0, 0}, kInfoCardSize, kCard);
  card.raycastTarget = false;
  Transform& c = card.gameObject().transform();
  Image& ribbon = UI::Panel(scene, c, "Ribbon", UI::kTop, {0, -4}, {920, 150}, look.color);
  ribbon.raycastTarget = false;
  // Clear of the close cross in the card's corner; a long name shrinks to fit.
  Text& title = UI::Label(scene, ribbon.gameObject().transform(), "Title", look.name, UI::kCenter,
                          {-40, 0}, {640, 120}, 84, Color::white());
  // Best fit may shrink the title from 84 down to 40, so a long name stays inside its 640-unit
  // box.
  title.bestFit = true;
  title.bestFitMinSize = 40;
  Image& face = UI::Panel(scene, c, "Face", UI::kTop, {-220, -330}, {280, 260}, look.color);
  face.raycastTarget = false;
  if (look.icon.empty())
    FaceIcon(scene, face.gameObject().transform(), look.type, 236);
  else
    UI::Icon(scene, face.gameObject().transform(), "Icon", look.icon, {0, 0}, {210, 210},
             Color::white());
  UI::Label(scene, c, "DamageCaption", "DAMAGE", UI::kTop, {190, -240}, {380, 60}, 44, kMuted,
            TextAnchor::MiddleLeft, false);
  info.item1text = &UI::Label(scene, c, "Damage", "0", UI::kTop, {190, -310}, {380, 80}, 70,
                              UI::kInk, TextAnchor::MiddleLeft, false);
  UI::Label(scene, c, "LevelCaption", "LEVEL", UI::kTop, {190, -390}, {380, 60}, 44, kMuted,
            TextAnchor::MiddleLeft, false);
  info.levelText = &UI::Label(scene, c, "Level", "1", UI::kTop, {190, -455}, {380, 80}, 70,
                              UI::kInk, TextAnchor::MiddleLeft, false);
  UI::Label(scene, c, "Note", note, UI::kTop, {0, -560}, {780, 110}, 40, kMuted,
            TextAnchor::MiddleCenter, false);

  // BuildUpgradeTutorial repeats this button's 150-unit height above the card's bottom edge to aim
  // its frame and hand; change both together.
  Button& buy = UI::MakeButton(scene, c, "UpgradeButton", UI::kBottom, {0, 150}, {560, 180},
                               UI::kGreen, UI::kGreenLip);
  Transform& b = buy.gameObject().transform();
  UI::Label(scene, b, "Caption", "UPGRADE", UI::kTop, {0, -42}, {500, 60}, 50, Color::white());
  UI::Icon(scene, b, "Coin", "coin", {-110, -28}, {64, 64}, Color::Hex(0x6FE07B));
  info.upgradePriceText = &UI::Label(scene, b, "Price", "0", UI::kCenter, {50, -28}, {200, 70}, 60,
                                     Color::white(), TextAnchor::MiddleLeft);
  // Returned through the reference parameter because the slot, not the info panel, keeps it: the
  // caller stores it as upArrow_Info, which gives the slot hold of both arrows of its card.
  arrow = &UpArrow(scene, b, {250, 60}, 90);
  Ref<UpgradePanel> upRef = &up;
  // The listener carries the type index, so a power-up's button upgrades the same card type as the
  // matching unit card's button.
  buy.onClick.AddListener([upRef, typeIndex] {
    if (upRef) upRef->UpgradeBtn(typeIndex);
  });
  Button& close = UI::MakeButton(scene, c, "CloseButton", UI::kTopRight, {-20, 20}, {130, 130},
                                 UI::kRed, UI::kRedLip, "cross");
  Ref<GameObject> self = &o;
  // Closing just hides the panel; it stays built and can be shown again.
  close.onClick.AddListener([self] {
    if (self) self->SetActive(false);
  });
  o.SetActive(false);
  return info;
}

// The tab title controls of the upgrade page.
Image& Tab(Scene& scene, Transform& page, const char* name, const char* caption, float x,
           Color color) {
  // The two tabs sit at x -230 and 230 and are 440 wide, which leaves a 20-unit gap between them.
  Image& tab = UI::Panel(scene, page, name, UI::kTop, {x, -185}, {440, 100}, color);
  tab.gameObject().AddComponent<Button>();
  UI::Label(scene, tab.gameObject().transform(), "Caption", caption, UI::kCenter, {0, 0}, {400, 80},
            50, Color::white());
  return tab;
}

// Turns the unlock order, whose types count from 1, into indexes from 0. The place in the result
// is the slot's place on the page, the value is the type index. With four types and an unlock
// order of 1, 3 the result is 0, 2, 1, 3.
std::vector<int> UnlockOrderOfTypes(const GameData& data) {
  std::vector<int> order;
  for (int type : MenuBuilder::UnlockOrder(data)) order.push_back(type - 1);
  // Types no list deals come last, so each still has its slot.
  for (int i = 0; i < static_cast<int>(data.unitTypes.size()); ++i)
    if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
  return order;
}

// ------------------------------------------------------------------ tutorial helpers

// A hint's points are canvas units from the bottom-centre of a 1080 x 1920 box held at
// `anchor` of the menu: at the top for what the pages place from their top edge, in the middle
// for the info cards, at the bottom for the bottom bar. A taller phone then moves the hint with
// what it points at.
GameObject& Hint(Scene& scene, Transform& parent, const char* name, const std::string& text,
                 float bubbleY, Vector2 anchor) {
  // The anchor also serves as the box's pivot, so the same point of box and menu coincide. In a
  // menu 2340 units high, a 1920-unit box starts 420 units above the bottom when held at the top,
  // 210 when held in the middle and 0 when held at the bottom.
  GameObject& hint = UI::Element(scene, parent, name, anchor, {0, 0},
                                 {Canvas::kReferenceWidth, Canvas::kReferenceHeight}, anchor);
  Image& bubble =
      UI::Panel(scene, hint.transform(), "Bubble", UI::kBottom, {0, bubbleY}, {960, 190}, kCard);
  // The bubble must not swallow presses meant for controls beneath it.
  bubble.raycastTarget = false;
  UI::Label(scene, bubble.gameObject().transform(), "Text", text, UI::kCenter, {0, 0}, {900, 160},
            52, UI::kInk, TextAnchor::MiddleCenter, false);
  return hint;
}

// A gold frame around a control (canvas units from the bottom-centre), pulsing softly.
void Frame(Scene& scene, Transform& hint, Vector2 at, Vector2 size) {
  // The bars are centred on the edges of the given size and made one bar width longer so that the
  // corners close. For 350 x 180, the horizontal bars are 362 long at y 90 and -90, and the
  // upright ones 192 long at x 175 and -175. The inside stays open and the bars ignore raycasts,
  // so the framed control can still be pressed.
  GameObject& frame = UI::Element(scene, hint, "Frame", UI::kBottom, at, size);
  const float w = 12;
  const Vector2 half = size * 0.5f;
  const struct {
    Vector2 pos, size;
  } bars[] = {{{0, half.y}, {size.x + w, w}},
              {{0, -half.y}, {size.x + w, w}},
              {{-half.x, 0}, {w, size.y + w}},
              {{half.x, 0}, {w, size.y + w}}};
  for (const auto& bar : bars)
    UI::Panel(scene, frame.transform(), "Bar", UI::kCenter, bar.pos, bar.size, UI::kGold, "white")
        .raycastTarget = false;
  // Only the scale moves; with position or rotation jigging on, the frame would drift off its
  // control.
  OJig& pulse = frame.AddComponent<OJig>();
  pulse.jigPosition = false;
  pulse.jigRotation = false;
  pulse.power = 1;
  pulse.scaleJigAmount = {0.04f, 0.04f, 0};
  pulse.scaleFrequency = 5;
}

// A hand that swings from beside a control onto it, its fingertip on the control: from below
// where there is room, from the side over the bottom bar, from the left near the right edge.
void Hand(Scene& scene, Transform& hint, Vector2 to) {
  // The two offsets are chosen separately. For a control at (-340, 120) they are 170 and -10, so
  // the hand starts at (-170, 110); for one at x 410 the start moves 170 to the left, which keeps
  // the hand on the screen.
  const float dx = to.x > 200 ? -170.0f : 170.0f;
  const float dy = to.y < 300 ? -10.0f : -230.0f;
  // An empty object that marks where the swing ends. It lies 30 right of and 60 below the control
  // because it guides the hand picture as a whole, while the fingertip is what should touch the
  // control. Hand and target share the bottom anchor, so their positions are in the same units.
  GameObject& target =
      UI::Element(scene, hint, "HandTarget", UI::kBottom, to + Vector2(30, -60), {10, 10});
  Image& hand = UI::Icon(scene, hint, "Hand", "hand", to + Vector2(dx, dy), {150, 150},
                         Color::white(), UI::kBottom);
  HandTut& h = hand.gameObject().AddComponent<HandTut>();
  h.target = &target;
  h.smoothTimeToTarget = 0.45f;
  h.smoothTimeBack = 0.3f;
}

}  // namespace

// ------------------------------------------------------------------ the upgrade page

void ProgressionPages::BuildUpgradePage(Scene& scene, GameObject& page, const GameData& data,
                                        GameManager& gm, MenuController& mc) {
  Transform& p = page.transform();
  UpgradePanel& up = page.AddComponent<UpgradePanel>();
  // The card manager is copied from the menu controller at this moment, so it has to be set there
  // before the page is built. The same goes for the two tab colours read below.
  up.menuController = &mc;
  up.gameManager = &gm;
  up.cardManager = mc.cardManager;
  // Also drives the slot loop below, so the order the panel knows and the order on the page cannot
  // differ.
  up.unlockOrder = UnlockOrderOfTypes(data);

  Ref<MenuController> mcRef = &mc;
  Image& forceTab = Tab(scene, p, "ForceTab", "FORCES", -230, mc.activeColor);
  forceTab.gameObject().GetComponent<Button>()->onClick.AddListener([mcRef] {
    if (mcRef) mcRef->ForceBtn();
  });
  Image& powerTab = Tab(scene, p, "PowerupTab", "POWER-UPS", 230, mc.deactiveColor);
  powerTab.gameObject().GetComponent<Button>()->onClick.AddListener([mcRef] {
    if (mcRef) mcRef->PowerupBtn();
  });
  // Titles, top sections and card groups are stored in the same order, forces first and power-ups
  // second, so one index selects a whole tab.
  mc.titleImages = {&forceTab, &powerTab};

  Text& forceTop =
      UI::Label(scene, p, "ForceSection", "Upgrades last forever: every battle after hits harder",
                UI::kTop, {0, -272}, {980, 60}, 40, Color::Hex(0xC8D2E6));
  Text& powerTop = UI::Label(scene, p, "PowerupSection",
                             "Power-ups deal the damage of a card: upgrade them here", UI::kTop,
                             {0, -272}, {980, 60}, 40, Color::Hex(0xC8D2E6));
  powerTop.gameObject().SetActive(false);
  mc.topSections = {&forceTop.gameObject(), &powerTop.gameObject()};

  GameObject& forces = UI::Fill(scene, p, "ForceCards");
  GameObject& powerups = UI::Fill(scene, p, "PowerupCards");
  // The forces tab is the one open at the start: it has the active colour, while the power-up
  // section and group begin hidden.
  powerups.SetActive(false);
  mc.cardGroups = {&forces, &powerups};

  // The info panels lie over both groups; the first ones are the unit types in type order.
  GameObject& infos = UI::Fill(scene, p, "InfoPanels");
  mc.infoPanelsParent = &infos;
  const ProgressionData& prog = data.progression;
  const int types = static_cast<int>(data.unitTypes.size());
  // These three lists are indexed by card type less one, not by place on the page. They are sized
  // up front because the slot loop fills its two in unlock order rather than from front to back.
  up.infoPanels.resize(types);
  up.upgradeCards.resize(types);
  up.lockSlots.resize(types);
  // Holds the info panels' arrows between the two loops: the panels are built in type order, but
  // the slots that take the arrows come later, in unlock order.
  std::vector<GameObject*> infoArrows(types, nullptr);
  for (int i = 0; i < types; ++i) {
    const GameData::UnitType& u = data.unitTypes[i];
    const CardLook look{u.name, u.type, u.color, {}};
    // ProgressionData::Read insists on exactly one first price per card type, so this index is in
    // range as long as it was given the same number of types as unitTypes holds.
    up.infoPanels[i] = &Info(scene, infos.transform(), look, i, prog.firstPrices[i], gm, up,
                             "Each upgrade adds the green amount to every hit", infoArrows[i]);
  }
  for (int pos = 0; pos < static_cast<int>(up.unlockOrder.size()); ++pos) {
    // pos is the place on the page and i the card type's index. With an order of 0, 2, 1, the
    // second place shows type index 2, yet its lock and slot are still stored at index 2.
    const int i = up.unlockOrder[pos];
    const GameData::UnitType& u = data.unitTypes[i];
    const Vector2 at{SlotX(pos), SlotY(pos)};
    up.lockSlots[i] = &Lock(scene, forces.transform(), u.name, at, "LOCKED");
    UpgradeSlot& slot = Slot(scene, forces.transform(), {u.name, u.type, u.color, {}}, at);
    slot.upArrow_Info = infoArrows[i];
    up.upgradeCards[i] = &slot;
    Ref<UpgradePanel> upRef = &up;
    // i is captured by value, so each slot keeps opening its own type's panel after the loop has
    // moved on.
    slot.gameObject().GetComponent<Button>()->onClick.AddListener([upRef, i] {
      if (upRef) upRef->InfoBtn(i);
    });
  }

  for (size_t k = 0; k < prog.powerupCards.size(); ++k) {
    const ProgressionData::PowerupCard& card = prog.powerupCards[k];
    // Read keeps cardType between 1 and the number of card types, so the index fits both
    // firstPrices and unitTypes.
    const int i = card.cardType - 1;
    // Centres the row with 340 units from card to card, 40 more than a card's width. Two cards
    // land at x -170 and 170, three at -340, 0 and 340. The unsigned size less one cannot wrap,
    // because the loop does not run for an empty list.
    const Vector2 at{(static_cast<float>(k) - (prog.powerupCards.size() - 1) * 0.5f) * 340.0f,
                     SlotY(0)};
    const CardLook look{card.name, card.cardType, card.color, card.icon};
    GameObject* arrow = nullptr;
    // The price and the upgrade index are those of the underlying card type, which is why the note
    // can say that upgrading either raises both.
    InfoPanel& info = Info(scene, infos.transform(), look, i, prog.firstPrices[i], gm, up,
                           "Deals the damage of your " + data.unitTypes[i].name +
                               " cards; upgrading either raises both",
                           arrow);
    up.powerupInfoPanels.emplace_back(&info);
    // The lock is not stored anywhere, unlike those of the unit cards. It is created before the
    // slot at the same place, so the slot covers it once shown.
    Lock(scene, powerups.transform(), card.name, at, "LEVEL " + std::to_string(card.fromLevel));
    UpgradeSlot& slot = Slot(scene, powerups.transform(), look, at);
    slot.upArrow_Info = arrow;
    up.powerupCards.emplace_back(&slot);
    // The power-up panels, slots and types each gain one entry per pass, so index k means the same
    // card in all three. PowerupInfoBtn takes this index, while InfoBtn takes a type index.
    up.powerupTypes.push_back(i);
    const int index = static_cast<int>(k);
    Ref<UpgradePanel> upRef = &up;
    slot.gameObject().GetComponent<Button>()->onClick.AddListener([upRef, index] {
      if (upRef) upRef->PowerupInfoBtn(index);
    });
    // The match controller shows the player gun's card from level 2 and the stone's from 4.
    if (k == 0) gm.airArrowUpgradeCard = &slot.gameObject();
    // Both cards are picked by their place in the data, not by name, so reordering the power-up
    // cards changes which slots the match controller receives. With fewer than two cards, this
    // pointer is left as it was.
    if (k == 1) gm.airStoneUpgradeCard = &slot.gameObject();
  }
}

// ------------------------------------------------------------------ the skill tree

void ProgressionPages::BuildSkillPage(Scene& scene, GameObject& page, const GameData& data,
                                      MenuController& mc) {
  Transform& p = page.transform();
  SkillPanel& panel = page.AddComponent<SkillPanel>();
  // Titles and effects grow together, so one index reads both. There may be fewer of them than
  // skills, since Read accepts between one name and one per skill. The last branch takes whatever
  // is neither damage nor health, so a new Effect value needs its own case here.
  for (const ProgressionData::SkillBonus& b : data.progression.skillBonuses) {
    panel.titles.push_back(b.title);
    panel.effects.push_back(b.effect == ProgressionData::Effect::Damage   ? SkillEffect::Damage
                            : b.effect == ProgressionData::Effect::Health ? SkillEffect::Health
                                                                          : SkillEffect::Coins);
  }
  panel.menuController = &mc;
  panel.summaryText =
      &UI::Label(scene, p, "Bonuses", "", UI::kTop, {0, -160}, {1000, 60}, 42, UI::kGoldText);
  mc.skillPanel = &panel;
  mc.skillPrices = data.progression.skillPrices;
  mc.activeSkillBtn = Sprite::Get("star");

  GameObject& view = UI::Fill(scene, p, "SkillView");
  // Keeps the top 210 units of the page free for the summary line, so the scrolling tree does not
  // run through it.
  RectTransform::Of(view).SetOffsetMax({0, -210});
  UI::AddImage(view, Color(0, 0, 0, 0.18f), "white");
  // The menu controller's skill limit sets how many buttons are built, so it must be set before
  // this call and should agree with the number of skill prices.
  const int count = mc.maxSkillLevel;
  // The first button starts 120 above the bottom, so after one pitch per skill the extra 260
  // leaves 140 units of room at the top end.
  const float height = kSkillPitch * count + 260;
  // Anchored and pivoted at the bottom, so the content grows upward from the first skill, whatever
  // the count.
  GameObject& content = UI::Element(scene, view.transform(), "SkillTree", UI::kBottom, {0, 0},
                                    {1080, height}, {0.5f, 0});
  ScrollRect& scroll = view.AddComponent<ScrollRect>();
  scroll.content = &RectTransform::Of(content);
  scroll.horizontal = false;
  mc.scrollRect = &scroll;
  mc.skillTreeContent = &RectTransform::Of(content);
  Transform& c = content.transform();

  // The chain climbs the page from the first skill at the bottom; the lines between the
  // buttons fill upward as the skills are bought.
  auto xOf = [](int) { return -250.0f; };
  // Gives a button's bottom edge, not its centre, because the buttons are created with their pivot
  // at the bottom.
  auto yOf = [](int k) { return 120.0f + kSkillPitch * static_cast<float>(k); };
  // There is one line fewer than there are skills, and none at all for a single skill. The lines
  // are made before the buttons, so the buttons are drawn over their ends.
  for (int k = 0; k + 1 < count; ++k) {
    // The gap runs from the top of button k to the bottom of the next one. The line starts 6 lower
    // and is 12 longer, so it reaches 6 units under both buttons: a gap of 100 gives a line of
    // 112.
    const float from = yOf(k) + kSkillButtonSize, to = yOf(k + 1);
    Image& base = UI::Panel(scene, c, "Line " + std::to_string(k + 1), UI::kBottom,
                            {xOf(k), from - 6}, {26, to - from + 12}, kLine, "white");
    base.raycastTarget = false;
    // The position given above is the line's lower end, which holds only with the pivot at the
    // bottom.
    RectTransform::Of(base.gameObject()).SetPivot({0.5f, 0});
    Image& active = UI::Panel(scene, base.gameObject().transform(), "Active", UI::kCenter, {0, 0},
                              {26, to - from + 12}, UI::kGold, "white");
    active.raycastTarget = false;
    // A vertical fill from origin 0 grows from the bottom, the direction in which the tree is
    // bought.
    active.type = ImageType::Filled;
    active.fillMethod = FillMethod::Vertical;
    active.fillOrigin = 0;
    active.gameObject().SetActive(false);
    // Entry k is the line from skill k to skill k + 1, counting from 0, and it starts switched
    // off.
    mc.skillLinesActive.emplace_back(&active.gameObject());
  }
  Ref<MenuController> mcRef = &mc;
  for (int k = 0; k < count; ++k) {
    GameObject& b = UI::Element(scene, c, "Skill " + std::to_string(k + 1), UI::kBottom,
                                {xOf(k), yOf(k)}, {kSkillButtonSize, kSkillButtonSize}, {0.5f, 0});
    UI::AddImage(b, UI::kInk, "circle");
    Button& button = b.AddComponent<Button>();
    // Bought skills are not pressable either, and must not read as dimmed: the ring or the
    // star says whether a skill is bought, the price which one is next.
    button.colors.disabledColor = Color::white();
    // Buttons start unpressable. The listener below passes no skill number, so which skill a press
    // buys depends on the controller's own state, and it matters which button is made
    // interactable.
    button.SetInteractable(false);
    button.onClick.AddListener([mcRef] {
      if (mcRef) mcRef->SkillBtn();
    });
    Image& face = UI::Icon(scene, b.transform(), "Face", "ring", {0, 0}, {130, 130}, UI::kGold);
    // Buttons, faces, titles and price labels each gain one entry per pass, so index k is the same
    // skill in these lists.
    mc.skillBtns.emplace_back(&button);
    mc.skillBtnImages.emplace_back(&face);
    UI::Label(scene, b.transform(), "Number", std::to_string(k + 1), UI::kCenter, {0, 0}, {80, 60},
              46, Color::white());
    // The left edge of the text column, here x -120. The 460-wide title centred 230 further right
    // and the 52-wide gem centred 26 further right both begin exactly there.
    const float side = xOf(k) + 130;
    // The battlefield shows through the page; a plate keeps the title and price readable over
    // bright grass and props.
    UI::Panel(scene, c, "Plate " + std::to_string(k + 1), UI::kBottom, {side + 225, yOf(k) + 85},
              {530, 150}, UI::kPanel)
        .raycastTarget = false;
    Text& title = UI::Label(scene, c, "Title " + std::to_string(k + 1), "", UI::kBottom,
                            {side + 230, yOf(k) + 115}, {460, 64}, 50, Color::white(),
                            TextAnchor::MiddleLeft);
    // The label is left blank, since the panel holds both the labels and the shorter list of names
    // to fill them from.
    panel.skillTitles.emplace_back(&title);
    UI::Icon(scene, c, "Gem " + std::to_string(k + 1), "gem", {side + 26, yOf(k) + 52}, {52, 52},
             UI::kGem, UI::kBottom);
    Text& price = UI::Label(scene, c, "Price " + std::to_string(k + 1), "0", UI::kBottom,
                            {side + 200, yOf(k) + 52}, {300, 56}, 46, Color::Hex(0xE3D0FF),
                            TextAnchor::MiddleLeft);
    mc.skillPriceTexts.emplace_back(&price);
  }
}

// ------------------------------------------------------------------ sound settings

Button& ProgressionPages::SoundSwitch(Scene& scene, Transform& card, const std::string& name,
                                      const char* caption, float y, Ref<GameObject>& on,
                                      Ref<GameObject>& off) {
  UI::Label(scene, card, name + "Caption", caption, UI::kTop, {-170, y}, {420, 90}, 60, UI::kInk,
            TextAnchor::MiddleLeft, false);
  GameObject& sw = UI::Element(scene, card, name + "Switch", UI::kTop, {230, y}, {250, 120});
  // An almost invisible image over the whole switch takes the presses. The ON and OFF pictures
  // ignore raycasts, so a press lands here whichever of them is showing.
  UI::AddImage(sw, Color(0, 0, 0, 0.01f), "white");
  Button& button = sw.AddComponent<Button>();
  Image& onIcon =
      UI::Panel(scene, sw.transform(), "On", UI::kCenter, {0, 0}, {250, 120}, UI::kGreen);
  onIcon.raycastTarget = false;
  UI::Icon(scene, onIcon.gameObject().transform(), "Dot", "circle", {70, 0}, {90, 90},
           Color::white());
  UI::Label(scene, onIcon.gameObject().transform(), "Text", "ON", UI::kCenter, {-45, 0}, {130, 90},
            60, Color::white());
  Image& offIcon = UI::Panel(scene, sw.transform(), "Off", UI::kCenter, {0, 0}, {250, 120},
                             Color::Hex(0x8A93A6));
  offIcon.raycastTarget = false;
  UI::Icon(scene, offIcon.gameObject().transform(), "Dot", "circle", {-70, 0}, {90, 90},
           Color::white());
  UI::Label(scene, offIcon.gameObject().transform(), "Text", "OFF", UI::kCenter, {45, 0}, {130, 90},
            60, Color::white());
  // Both pictures fill the same rectangle, so just one should be active at a time. The switch
  // starts as ON until its owner changes it.
  offIcon.gameObject().SetActive(false);
  // Handed back through the caller's references, because whoever owns the sound state has to swap
  // the two pictures.
  on = &onIcon.gameObject();
  off = &offIcon.gameObject();
  return button;
}

void ProgressionPages::BuildPauseSound(Scene& scene, Transform& pausePanel) {
  Image& card = UI::Panel(scene, pausePanel, "Sound", UI::kCenter, {0, 500}, {820, 320}, kCard);
  Transform& c = card.gameObject().transform();
  for (bool music : {true, false}) {
    // One card carries two of these components, told apart by the music flag. SoundSwitch fills in
    // the view's two icons, so the view has to exist first.
    SoundSwitchView& view = card.gameObject().AddComponent<SoundSwitchView>();
    view.music = music;
    Button& button =
        SoundSwitch(scene, c, music ? "PauseMusic" : "PauseEffects", music ? "MUSIC" : "EFFECTS",
                    music ? -90 : -230, view.onIcon, view.offIcon);
    Ref<SoundSwitchView> viewRef = &view;
    button.onClick.AddListener([viewRef] {
      if (viewRef) viewRef->Flip();
    });
  }
}

void ProgressionPages::BuildSettings(Scene& scene, Transform& menu, GameObject& home) {
  // Never hidden, so both start with the scene whether or not the menu is shown.
  GameObject& holder = scene.CreateObject("Settings");
  AudioManager& audio = holder.AddComponent<AudioManager>();
  holder.AddComponent<notifManager>();

  // The panel is separate from the object holding the audio manager, so hiding it does not switch
  // the manager off.
  GameObject& panel = UI::Fill(scene, menu, "SoundSettings");
  UI::AddImage(panel, kShade, "white");
  Image& card =
      UI::Panel(scene, panel.transform(), "Card", UI::kCenter, {0, 60}, {820, 720}, kCard);
  card.raycastTarget = false;
  Transform& c = card.gameObject().transform();
  Image& ribbon = UI::Panel(scene, c, "Ribbon", UI::kTop, {0, -4}, {880, 150}, UI::kBlue);
  ribbon.raycastTarget = false;
  UI::Label(scene, ribbon.gameObject().transform(), "Title", "SOUND", UI::kCenter, {0, 0},
            {800, 120}, 90, Color::white());

  Ref<AudioManager> am = &audio;
  SoundSwitch(scene, c, "Music", "MUSIC", -250, audio.musicOnIcon, audio.musicOffIcon)
      .onClick.AddListener([am] {
        // The state is asked for at the moment of the press, so the switch still flips correctly
        // if the music was changed elsewhere in between.
        if (am) am->MusicState(!am->musicOn());
      });
  SoundSwitch(scene, c, "Effects", "EFFECTS", -420, audio.SFXOnIcon, audio.SFXOffIcon)
      .onClick.AddListener([am] {
        if (am) am->SFXState(!am->sfxOn());
      });
  Ref<GameObject> panelRef = &panel;
  Button& done = UI::MakeButton(scene, c, "DoneButton", UI::kBottom, {0, 110}, {420, 150},
                                UI::kGreen, UI::kGreenLip, {}, "OK", 80);
  done.onClick.AddListener([panelRef] {
    if (panelRef) panelRef->SetActive(false);
  });
  panel.SetActive(false);

  // The button belongs to the home page and hides with it, while the panel hangs from the menu
  // itself. Opening and closing go through the same panel reference.
  Button& open = UI::MakeButton(scene, home.transform(), "SoundButton", UI::kTopRight, {-110, -60},
                                {170, 110}, UI::kBlue, UI::kBlueLip, {}, "SOUND", 40);
  open.onClick.AddListener([panelRef] {
    if (panelRef) panelRef->SetActive(true);
  });
}

// ------------------------------------------------------------------ the upgrade tutorial

void ProgressionPages::BuildUpgradeTutorial(Scene& scene, Transform& menu, const GameData& data,
                                            MenuController& mc) {
  GameObject& root = UI::Fill(scene, menu, "UpgradeTutorial");
  Transform& r = root.transform();
  // Canvas points from the bottom-centre of the screen, as MenuBuilder and the pages lay out.
  const Vector2 upgradesButton{-340, 120}, homeButton{0, 120};
  // SlotY is measured from the page's top edge, so adding kPageTop turns it into a height above
  // the bottom of the screen.
  const Vector2 firstSlot{SlotX(0), kPageTop + SlotY(0)};
  const float pageMiddle = (kPageTop + kPageBottom) * 0.5f;
  // The info card is centred on the page, so its parts are found from the page's middle. With a
  // card 1000 high, the button lies 350 below the middle; the cross lies at x 410 and 520 above
  // it. The offsets repeat those in Info.
  const Vector2 upgradeButton{0, pageMiddle - kInfoCardSize.y * 0.5f + 150};
  const Vector2 closeButton{kInfoCardSize.x * 0.5f - 20, pageMiddle + kInfoCardSize.y * 0.5f + 20};
  const Vector2 playButton{0, kPageBottom + 150};
  // The first type in unlock order is also the one BuildUpgradePage puts at place 0, so the name
  // in the hint fits the framed slot. At least one unit type is required.
  const std::string first = data.unitTypes[UnlockOrderOfTypes(data)[0]].name;

  const Vector2 top = UI::kTop, middle = UI::kCenter, bottom = UI::kBottom;
  GameObject& h0 =
      Hint(scene, r, "UpgradeHint0",
           "Money from battles makes your army stronger for good. Tap UPGRADES!", 610, bottom);
  // Frame and hand are children of the hint, so they appear, vanish and shift with it on taller
  // screens.
  Frame(scene, h0.transform(), upgradesButton + Vector2(0, -4), {350, 180});
  Hand(scene, h0.transform(), upgradesButton);
  // Over the second row of cards, clear of the title, the tabs and the cards it can open.
  GameObject& h1 =
      Hint(scene, r, "UpgradeHint1", "Tap your " + first + " card to see how hard it hits",
           kPageTop + SlotY(3) + 20, top);
  Frame(scene, h1.transform(), firstSlot, {310, 360});
  Hand(scene, h1.transform(), firstSlot);
  GameObject& h2 =
      Hint(scene, r, "UpgradeHint2",
           "Tap UPGRADE: the card hits harder in every battle from now on", kPageTop - 75, middle);
  Frame(scene, h2.transform(), upgradeButton, {580, 200});
  Hand(scene, h2.transform(), upgradeButton);
  GameObject& h3 = Hint(scene, r, "UpgradeHint3", "Stronger already! Close the card with the cross",
                        kPageTop - 75, middle);
  Frame(scene, h3.transform(), closeButton, {160, 160});
  Hand(scene, h3.transform(), closeButton);
  GameObject& h4 = Hint(scene, r, "UpgradeHint4", "Now back HOME to the battle", 610, bottom);
  Frame(scene, h4.transform(), homeButton + Vector2(0, -4), {350, 180});
  Hand(scene, h4.transform(), homeButton);
  GameObject& h5 =
      Hint(scene, r, "UpgradeHint5", "Tap PLAY and try your stronger army!", 620, bottom);
  Frame(scene, h5.transform(), playButton, {640, 230});
  Hand(scene, h5.transform(), playButton);
  // The first hint stays active under the hidden root, so showing the root shows it at once.
  for (GameObject* hint : {&h1, &h2, &h3, &h4, &h5}) hint->SetActive(false);
  root.SetActive(false);
  mc.upgradeTutParent = &root;
  // Parts and pages run in parallel, one page number per hint, 1 being home and 0 the upgrade
  // page. Adding or moving a hint means changing both lists.
  mc.upgradeTutParts = {&h0, &h1, &h2, &h3, &h4, &h5};
  // Home, then the upgrade page for the card, its info card and the way back, then home.
  mc.upgradeTutPages = {1, 0, 0, 0, 0, 1};
}
