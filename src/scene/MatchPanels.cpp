/*
 * Builds the interface shown around the end of a wave and of a match, out of UiFactory elements
 * placed under the HUD transform the caller passes. A builder creates its elements, adds the
 * components that animate or hide them, and stores links between them and the GameManager where it
 * takes one. Every piece but the fast-forward look, which decorates an existing button, is
 * switched off before its builder ends, so other code has to show it. The animated pieces pair an
 * Animator with a PlayOnEnable, whose stateName must stay equal to the "Show" state added to the
 * controller.
 */
#include "scene/MatchPanels.h"

#include <string>

#include "effects/DisableIt.h"
#include "effects/FastForwardView.h"
#include "effects/HideTimer.h"
#include "match/Attempt.h"
#include "match/AttemptWarning.h"
#include "match/GameManager.h"
#include "match/PlayOnEnable.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/UiFactory.h"

namespace {

using UI = UiFactory;

constexpr Color kCard = Color::Hex(0xFFFDF4);
constexpr Color kMoney = Color::Hex(0x6FE07B);
// Shared by the used shields of the attempt warning and the fallen shield of the lose panel, so
// both change together.
constexpr Color kSpent = Color::Hex(0x8A93A6);
// The alpha of 0.6 leaves the battlefield visible behind the end panels.
constexpr Color kShade = Color(0.03f, 0.05f, 0.1f, 0.6f);

// The keys find their targets by name, so "Card" and "Star0" to "Star2" must match the names given
// in PanelCard and BuildEndPanels. The card settles at 0.34, inside the 0.4 of the short clip and
// just before the first star starts at 0.35.
ControllerPtr BuildPanelAnimation(bool stars) {
  auto clip = std::make_shared<AnimationClip>("PanelShow", stars ? 1.2f : 0.4f, false);
  // The card bounces in, then the stars pop one after the other, the middle one last.
  clip->Scale("Card", 0.0f, {0.4f, 0.4f, 1}).Scale("Card", 0.22f, {1.06f, 1.06f, 1}, Ease::Out);
  clip->Scale("Card", 0.34f, {1, 1, 1});
  if (stars) {
    // Star1 is the middle place, so this order pops left, right, then middle.
    const char* names[] = {"Star0", "Star2", "Star1"};
    for (int i = 0; i < 3; ++i) {
      // Starts are 0.35, 0.55 and 0.75. The last star peaks at 0.89 and settles at 1.03, within
      // the clip's 1.2; a wider step or a fourth star needs a longer clip.
      const float t = 0.35f + 0.2f * i;
      // Two zero keys hold the star at no size until its turn; with the first alone it would grow
      // slowly from the start of the clip.
      clip->Scale(names[i], 0.0f, {0, 0, 1}).Scale(names[i], t, {0, 0, 1});
      clip->Scale(names[i], t + 0.14f, {1.35f, 1.35f, 1}, Ease::Out);
      clip->Scale(names[i], t + 0.28f, {1, 1, 1});
    }
  }
  auto c = std::make_shared<AnimatorController>(stars ? "WinPanel" : "LosePanel");
  c->AddState("Show", ClipPtr(clip));
  return ControllerPtr(c);
}

// Both controllers are built on the first call, whichever is asked for, and kept for the life of
// the program. Panels built later share them, so a change made to a returned controller would show
// in all of them.
ControllerPtr PanelAnimation(bool stars) {
  static const ControllerPtr withStars = BuildPanelAnimation(true);
  static const ControllerPtr plain = BuildPanelAnimation(false);
  return stars ? withStars : plain;
}

// Money and gems side by side, each with its picture; returns the two amount labels.
void RewardRow(Scene& scene, Transform& card, Text*& money, Text*& gems) {
  // The labels go out through the two reference parameters, overwriting what the caller's pointers
  // held before.
  Image& row = UI::Panel(scene, card, "Rewards", UI::kCenter, {0, -150}, {760, 170}, UI::kInk);
  row.raycastTarget = false;
  Transform& r = row.gameObject().transform();
  UI::Icon(scene, r, "MoneyIcon", "coin", {-280, 0}, {110, 110}, kMoney);
  money = &UI::Label(scene, r, "Money", "0", UI::kCenter, {-120, 0}, {200, 110}, 84, Color::white(),
                     TextAnchor::MiddleLeft);
  UI::Icon(scene, r, "GemIcon", "gem", {90, 0}, {110, 110}, UI::kGem);
  gems = &UI::Label(scene, r, "Gems", "0", UI::kCenter, {250, 0}, {200, 110}, 84, Color::white(),
                    TextAnchor::MiddleLeft);
}

// The dimmed screen, the card and its ribbon; the shade takes every press meant for what lies
// under it.
Transform& PanelCard(Scene& scene, GameObject& panel, const std::string& title, Color ribbon,
                     Color ribbonLip) {
  // The shade sits on the panel object itself and the card is its child, so switching the panel
  // off removes both. The card and ribbon ignore rays, which leaves presses on them to the shade.
  UI::AddImage(panel, kShade, "white");
  Image& card =
      UI::Panel(scene, panel.transform(), "Card", UI::kCenter, {0, 60}, {900, 1040}, kCard);
  card.raycastTarget = false;
  Transform& c = card.gameObject().transform();
  // Lower and taller than the band and made before it, so a strip of it shows under the ribbon as
  // an edge.
  Image& lip = UI::Panel(scene, c, "RibbonLip", UI::kTop, {0, -14}, {980, 190}, ribbonLip);
  lip.raycastTarget = false;
  Image& band = UI::Panel(scene, c, "Ribbon", UI::kTop, {0, -4}, {980, 180}, ribbon);
  band.raycastTarget = false;
  UI::Label(scene, band.gameObject().transform(), "Title", title, UI::kCenter, {0, 0}, {900, 150},
            120, Color::white());
  // Content added to this transform is a child of the card and bounces in with it.
  return c;
}

// Only the caption differs between the win and lose panels; both buttons call HomeBtn.
void LeaveButton(Scene& scene, Transform& card, const std::string& caption, GameManager& gm) {
  Button& b = UI::MakeButton(scene, card, "LeaveButton", UI::kBottom, {0, 130}, {600, 170},
                             UI::kGreen, UI::kGreenLip, "play", caption, 76);
  // The listener can outlive this call by far, so it keeps a Ref and tests it at each press; with
  // an empty one the press does nothing.
  Ref<GameManager> gmRef = &gm;
  b.onClick.AddListener([gmRef] {
    if (gmRef) gmRef->HomeBtn();
  });
}

}  // namespace

// With kWarningTime at 2.2 the panel has popped in by 0.3, holds until 1.95 and shrinks to nothing
// at 2.2. The time must stay above 0.55, or the start of the shrinking would fall before the end
// of the pop.
std::shared_ptr<AnimatorController> MatchPanels::WarningAnimation() {
  auto clip = std::make_shared<AnimationClip>("AttemptWarning", kWarningTime, false);
  clip->Scale("", 0.0f, {0, 0, 1}).Scale("", 0.16f, {1.1f, 1.1f, 1}, Ease::Out);
  clip->Scale("", 0.3f, {1, 1, 1}).Scale("", kWarningTime - 0.25f, {1, 1, 1});
  clip->Scale("", kWarningTime, {0, 0, 1}, Ease::In);
  clip->AddEvent(1.0f, "DisableThis");
  auto c = std::make_shared<AnimatorController>("AttemptWarning");
  c->AddState("Show", ClipPtr(clip));
  return c;
}

// Reads gm.waveText, so that field must be set before this call. The caller shows the warning
// through the returned object; it is not stored in gm here.
GameObject& MatchPanels::BuildAttemptWarning(Scene& scene, Transform& hud, GameManager& gm,
                                             int maxWaves) {
  Image& panel = UI::Panel(scene, hud, "AttemptWarning", UI::kCenter, {0, 330}, {840, 270},
                           UI::kInk.WithAlpha(0.92f));
  panel.raycastTarget = false;
  GameObject& warning = panel.gameObject();
  Transform& w = warning.transform();
  Text& text = UI::Label(scene, w, "Text", "", UI::kTop, {0, -72}, {780, 110}, 66, UI::kGoldText);
  UI::Label(scene, w, "WavesCaption", "WAVES", UI::kBottomLeft, {120, 72}, {190, 80}, 46,
            Color::Hex(0xC8D2E6));

  AttemptWarning& attempts = warning.AddComponent<AttemptWarning>();
  attempts.gameManager = &gm;
  attempts.attmeptText = &text;
  attempts.waveText = gm.waveText;
  // One shield per wave, in a row after the caption like lives; the used ones go grey and
  // crossed out. The level's own count is switched on when the warning first shows.
  for (int i = 0; i < maxWaves; ++i) {
    // Icons stand 100 apart and are 90 wide, which leaves 10 between them: the first three are at
    // x 270, 370 and 470.
    GameObject& icon = UI::Element(scene, w, "Attempt" + std::to_string(i), UI::kBottomLeft,
                                   {270 + 100.0f * i, 72}, {90, 90});
    Image& on = UI::Icon(scene, icon.transform(), "Enabled", "shield", {0, 0}, {90, 90}, UI::kGold);
    GameObject& off =
        UI::Element(scene, icon.transform(), "Disabled", UI::kCenter, {0, 0}, {90, 90});
    UI::Icon(scene, off.transform(), "Shield", "shield", {0, 0}, {90, 90}, kSpent);
    UI::Icon(scene, off.transform(), "Cross", "cross", {0, 0}, {70, 70}, UI::kRed);
    // Each shield starts in its unused look, with the grey and crossed version off.
    off.SetActive(false);
    Attempt& a = icon.AddComponent<Attempt>();
    a.enabledIcon = &on.gameObject();
    a.disabledIcon = &off;
    icon.SetActive(false);
    // Added in wave order, so index i is the icon of wave i counted from 0.
    attempts.attempts.emplace_back(icon);
  }

  warning.AddComponent<Animator>(WarningAnimation());
  warning.AddComponent<PlayOnEnable>().stateName = "Show";
  warning.AddComponent<DisableIt>();
  warning.SetActive(false);
  return warning;
}

// Expects a button with a child named "Face"; without one, view.face keeps its default and the
// rest is still set up.
void MatchPanels::AddFastForwardLook(Scene& scene, Button& fast, GameManager& gm) {
  Transform& b = fast.transform();
  FastForwardView& view = fast.gameObject().AddComponent<FastForwardView>();
  view.gameManager = &gm;
  if (Transform* face = b.Find("Face")) view.face = face->gameObject().GetComponent<Image>();
  view.onColor = UI::kGold;
  view.offColor = UI::kBlue;
  // A sticker in the button's corner, clear of its arrows.
  Image& badge = UI::Panel(scene, b, "On", UI::kTopRight, {-32, -24}, {58, 38}, UI::kInk);
  badge.raycastTarget = false;
  UI::Label(scene, badge.gameObject().transform(), "Text", "x2", UI::kCenter, {0, 0}, {56, 38}, 28,
            UI::kGoldText);
  badge.gameObject().SetActive(false);
  view.badge = &badge.gameObject();
}

// Takes no GameManager, so the returned reference is the caller's handle for showing it.
GameObject& MatchPanels::BuildNoRoomWarning(Scene& scene, Transform& hud) {
  Image& panel =
      UI::Panel(scene, hud, "NoRoom", UI::kCenter, {0, 160}, {880, 150}, UI::kInk.WithAlpha(0.92f));
  panel.raycastTarget = false;
  UI::Label(scene, panel.gameObject().transform(), "Text", "No room there: drop it on free cells",
            UI::kCenter, {0, 0}, {820, 110}, 54, Color::white());
  panel.gameObject().AddComponent<HideTimer>().showTime = 1.4f;
  panel.gameObject().SetActive(false);
  return panel.gameObject();
}

// Also stored in gm.lostCountImage, through which the game manager can switch it on.
GameObject& MatchPanels::BuildLostCountMarker(Scene& scene, Transform& hud, GameManager& gm) {
  Image& marker = UI::Panel(scene, hud, "LostCountMarker", UI::kTopLeft, {290, -318}, {500, 76},
                            Color::Hex(0x2E8B3A).WithAlpha(0.9f));
  marker.raycastTarget = false;
  Transform& m = marker.gameObject().transform();
  UI::Icon(scene, m, "Icon", "heart", {-205, 0}, {56, 56}, Color::white());
  UI::Label(scene, m, "Text", "Enemies weakened", UI::kCenter, {30, 0}, {400, 60}, 40,
            Color::white());
  marker.gameObject().SetActive(false);
  gm.lostCountImage = &marker.gameObject();
  return marker.gameObject();
}

// Fills the star, reward label and panel fields of gm. A second call would append three more stars
// to activeStars, while the other fields would just be replaced.
void MatchPanels::BuildEndPanels(Scene& scene, Transform& hud, GameManager& gm) {
  Text* money = nullptr;
  Text* gems = nullptr;

  GameObject& win = UI::Fill(scene, hud, "WinPanel");
  Transform& wc = PanelCard(scene, win, "VICTORY!", UI::kGold, Color::Hex(0xC98A12));
  // Three star places; the stars themselves come on with the panel.
  const Vector2 places[] = {{-230, 170}, {0, 230}, {230, 170}};
  // A star gets the same spot and size as its grey place, which stays visible when the star is not
  // earned. The middle one is larger, 250 against 200.
  for (int i = 0; i < 3; ++i) {
    const float size = i == 1 ? 250.0f : 200.0f;
    UI::Icon(scene, wc, "StarPlace" + std::to_string(i), "star", places[i], {size, size},
             Color::Hex(0xD9DCE3));
    Image& star =
        UI::Icon(scene, wc, "Star" + std::to_string(i), "star", places[i], {size, size}, UI::kGold);
    star.gameObject().SetActive(false);
    // The list runs left, middle, right, unlike the popping order in BuildPanelAnimation.
    gm.activeStars.emplace_back(star.gameObject());
  }
  UI::Label(scene, wc, "Subtitle", "The enemy is routed!", UI::kCenter, {0, 0}, {800, 90}, 60,
            UI::kInk, TextAnchor::MiddleCenter, false);
  RewardRow(scene, wc, money, gems);
  // Must be saved before the lose panel's RewardRow call, which reuses the same two pointers.
  gm.rewardMoneyText = money;
  gm.rewardGemText = gems;
  LeaveButton(scene, wc, "CONTINUE", gm);
  win.AddComponent<Animator>(PanelAnimation(true));
  win.AddComponent<PlayOnEnable>().stateName = "Show";
  win.SetActive(false);
  gm.winPanel = &win;

  GameObject& lose = UI::Fill(scene, hud, "LosePanel");
  Transform& lc = PanelCard(scene, lose, "DEFEAT", UI::kRed, UI::kRedLip);
  UI::Icon(scene, lc, "FallenShield", "shield", {0, 200}, {240, 240}, kSpent);
  UI::Icon(scene, lc, "Cross", "cross", {0, 200}, {170, 170}, UI::kRed);
  UI::Label(scene, lc, "Subtitle", "Your army has fallen.\nRegroup and try again!", UI::kCenter,
            {0, 10}, {800, 150}, 54, UI::kInk, TextAnchor::MiddleCenter, false);
  RewardRow(scene, lc, money, gems);
  gm.rewardMoneyTextLose = money;
  gm.rewardGemTextLose = gems;
  LeaveButton(scene, lc, "TRY AGAIN", gm);
  // The lose panel has no stars, so it takes the short clip that moves only the card.
  lose.AddComponent<Animator>(PanelAnimation(false));
  lose.AddComponent<PlayOnEnable>().stateName = "Show";
  lose.SetActive(false);
  gm.losePanel = &lose;
}
