/*
 * Loads the wallet and the skill tree from the store, then runs the menu's pages, rewards,
 * tutorial hints and skill purchases. Awake settles money, gems and skillLevel and hands the skill
 * bonuses to the GameManager; Start then decides between the new-card panel and the reward effect.
 * Wallet changes go through ChangeMoney and ChangeGemCount, which update the count, its text and
 * the store together. skillLevel is the shared key to the tree: it names the next skill to buy, so
 * the skills below it are the bought ones.
 */
#include "meta/MenuController.h"

#include <algorithm>
#include <climits>
#include <string>

#include "match/GameManager.h"
#include "match/StoredValues.h"
#include "meta/SkillPanel.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneParts.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

std::span<const Callable> MenuController::Callables() const {
  // Invoke takes a method's name as a string, so a method started that way needs its entry in this
  // table.
  static const Callable table[] = {LEGION_CALLABLE(MenuController, EnableRandomMoneys),
                                   LEGION_CALLABLE(MenuController, EnableRandomGems),
                                   LEGION_CALLABLE(MenuController, CheckReward)};
  return table;
}

void MenuController::Awake() {
  if (PlayerPrefs::HasKey("gemCount")) {
    moneyCount = StoredValues::Money();
    Write(moneyCountText, moneyCount);
    gemCount = StoredValues::Gems(gemCount);
    Write(gemCountText, gemCount);
    LoadSkillTree();
  } else {
    // "gemCount" marks a later run of the menu, independently of the level chain.
    moneyCount = 0;
    Write(moneyCountText, moneyCount);
    PlayerPrefs::SetInt("moneyCount", moneyCount);
    gemCount = 0;
    Write(gemCountText, gemCount);
    PlayerPrefs::SetInt("gemCount", gemCount);
    skillLevel = 1;
    // LoadSkillTree is not run on this branch, so the first skill's button has to be enabled here.
    if (Button* first = At(skillBtns, 0)) first->SetInteractable(true);
    PlayerPrefs::SetInt("skillLevel", 1);
    PlayerPrefs::Save();
  }
  // Both branches have settled skillLevel by now, and the bonuses are computed from it.
  ApplySkillBonuses();
}

void MenuController::Start() {
  SetSkillPrices();
  CheckNewCardPanel();
  const int level = gameManager ? gameManager->currentLevel : 0;
  // CheckNewCardPanel may just have opened the new-card panel, in which case the tutorial waits.
  // If it went on to CheckReward instead, the tutorial may already be running, and the block below
  // merely sets the same state again.
  const bool newCardShown = newCardsParent && newCardsParent->activeSelf();
  if (level == 2 && !newCardShown && StoredValues::Flag("upgradeTut") == 0) {
    upgradeTut = true;
    Show(upgradeTutParent.get(), true);
    RefreshUpgradeTut();
  }
}

// Wallet changes saturate at the int range: a tampered or long-lived wallet near the limit
// stays at the limit instead of wrapping to a negative count.
static int AddSaturated(int a, int b) {
  int sum = 0;
  // A sum can overflow only when both numbers have the same sign, so the sign of b tells which
  // limit was passed: INT_MAX - 5 plus 10 gives INT_MAX.
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT_MAX : INT_MIN;
  return sum;
}

// Takes a negative amount for a purchase and does not check that the wallet covers it; the buyer
// must compare the price first, as UpgradePanel::UpgradeBtn does.
void MenuController::ChangeMoney(int changeAmount) {
  moneyCount = AddSaturated(moneyCount, changeAmount);
  Write(moneyCountText, moneyCount);
  PlayerPrefs::SetInt("moneyCount", moneyCount);
  PlayerPrefs::Save();
}

void MenuController::ChangeGemCount(int n) {
  gemCount = AddSaturated(gemCount, n);
  Write(gemCountText, gemCount);
  PlayerPrefs::SetInt("gemCount", gemCount);
  PlayerPrefs::Save();
}

// The stored "newCard" flag asks for the panel, but BringsNewCardType must agree. Without the
// panel the reward check runs at once; with it, CheckReward has to be called later, and
// "checkReward" stays set in the store until then.
void MenuController::CheckNewCardPanel() {
  if (StoredValues::Flag("newCard") <= 0 || !BringsNewCardType()) {
    // A win whose next level deals only types the player already has shows no card: the
    // panel would announce a type met before.
    if (StoredValues::Flag("newCard") > 0) {
      PlayerPrefs::SetInt("newCard", 0);
      PlayerPrefs::Save();
    }
    CheckReward();
    return;
  }
  // The new card takes this menu start; the reward effect waits for CheckReward.
  Show(newCardsParent.get(), true);
  const int design = gameManager ? gameManager->shadowLevel - 1 : -1;
  if (newCardsParent && design >= 0 && design < static_cast<int>(numberOfUnlockedCards.size())) {
    // The table holds how many card types a design deals, so its count is also the newest type's
    // number. A count of 5 opens child 5 - 3 = 2; a count of 2 gives -1 and opens none.
    const int child = numberOfUnlockedCards[design] - kFirstNewCardType;
    Transform& parent = newCardsParent->transform();
    if (child >= 0 && child < parent.childCount())
      parent.GetChild(child)->gameObject().SetActive(true);
  }
  // Cleared as soon as the panel is shown, so the next menu start does not announce the card
  // again.
  PlayerPrefs::SetInt("newCard", 0);
  PlayerPrefs::Save();
}

// Compares the card counts of the current level and the one before it: 3 after 2 is new, 3 after 3
// is not. Levels below 1 count as 0, so level 1 brings something new whenever its count is
// positive. Without a GameManager it answers true and leaves the decision to the stored flag.
bool MenuController::BringsNewCardType() const {
  if (!gameManager) return true;
  const int designs = static_cast<int>(numberOfUnlockedCards.size());
  auto countAt = [&](int level) {
    if (level < 1 || designs == 0) return 0;
    const int d = GameManager::ShadowLevelFor(level, designs) - 1;
    return d >= 0 && d < designs ? numberOfUnlockedCards[d] : 0;
  };
  return countAt(gameManager->currentLevel) > countAt(gameManager->currentLevel - 1);
}

void MenuController::CheckReward() {
  // The flag is cleared before the pictures are scheduled, so a second call finds nothing left to
  // play.
  if (StoredValues::Flag("checkReward") <= 0) return;
  // Made durable by the next flush of any writer.
  PlayerPrefs::SetInt("checkReward", 0);
  Invoke("EnableRandomMoneys", kMoneyPicturesDelay);
  Invoke("EnableRandomGems", kGemPicturesDelay);
  const int level = gameManager ? gameManager->currentLevel : 0;
  // UpgradePanel stores "upgradeTut" as 1 at the tutorial's first purchase, and from then on this
  // does not start it again.
  if (level == 2 && StoredValues::Flag("upgradeTut") == 0) {
    upgradeTut = true;
    Show(upgradeTutParent.get(), true);
    RefreshUpgradeTut();
  }
}

void MenuController::EnableRandomMoneys() {
  for (const Ref<GameObject>& picture : randomMoneys) Show(picture.get(), true);
}

void MenuController::EnableRandomGems() {
  for (const Ref<GameObject>& picture : randomGems) Show(picture.get(), true);
}

// Leaves the old page completely before entering the new one. The order matters when n is already
// the current page: hiding last would leave that page off the screen.
void MenuController::EnablePanel(int n) {
  const int c = currentPanelIndex;
  Show(At(panels, c), false);
  if (Image* button = At(btnImages, c)) button->color = deactiveColor;
  if (Image* light = At(btnLights, c)) light->color = deactiveColor2;
  if (RectTransform* rect = At(bottomBtns, c))
    rect->SetSizeDelta({rect->sizeDelta().x, kButtonHeight});

  currentPanelIndex = n;
  Show(At(panels, n), true);
  if (Image* button = At(btnImages, n)) button->color = activeColor;
  if (Image* light = At(btnLights, n)) light->color = activeColor2;
  if (RectTransform* rect = At(bottomBtns, n))
    rect->SetSizeDelta({rect->sizeDelta().x, kActiveButtonHeight});

  // Opening the skill tree scrolls to the skill bought last. With skillLevel 4 the next skill has
  // index 3, so the last bought one is index 2; at skillLevel 1 nothing is bought and the scroll
  // stays where it is.
  if (n == 2 && skillLevel >= 2)
    if (Button* last = At(skillBtns, skillLevel - 2))
      CenterOnButton(&RectTransform::Of(last->gameObject()));

  // Opening the upgrade page moves the tutorial from hint 0 to hint 1, and coming home moves it
  // from hint 4 to hint 5. UpgradePanel handles the steps in between.
  if (upgradeTut) {
    if (n == 1) {
      UpgradeTutPartsState(4, false);
      UpgradeTutPartsState(5, true);
    } else if (n == 0) {
      UpgradeTutPartsState(0, false);
      UpgradeTutPartsState(1, true);
    }
    RefreshUpgradeTut();
  }
}

float MenuController::CenteredScroll(float contentHeight, float viewportHeight, float y, float h) {
  const float c = contentHeight, v = viewportHeight;
  // Treats y as the button's lower edge measured from the content's bottom. With content 1000,
  // viewport 400, y 450 and h 100 the result is 1 - (1000 - 450 - 50 - 200) / 600 = 0.5. At y 0
  // the formula gives -0.25, which the clamp turns into 0, so buttons near an end stop at the
  // scroll limit instead of the centre.
  return std::clamp(1.0f - (c - y - h * 0.5f - v * 0.5f) / (c - v), 0.0f, 1.0f);
}

void MenuController::CenterOnButton(RectTransform* button) {
  if (!button || !skillTreeContent || !scrollRect) return;
  const float c = skillTreeContent->rect().height;
  RectTransform* view = scrollRect->viewport ? scrollRect->viewport.get()
                                             : &RectTransform::Of(scrollRect->gameObject());
  const float v = view->rect().height;
  // CenteredScroll divides by c - v, so equal heights would divide by zero and a shorter content
  // would flip the sign.
  if (c <= v) {
    Debug::LogWarning("Content fits within the viewport, no scrolling necessary.");
    return;
  }
  const float y = button->transform().localPosition().y;
  scrollRect->SetVerticalNormalizedPosition(CenteredScroll(c, v, y, button->rect().height));
}

void MenuController::UpgradeTutPartsState(int partIndex, bool state) {
  Show(At(upgradeTutParts, partIndex), state);
  RefreshUpgradeTut();
}

void MenuController::RefreshUpgradeTut() {
  if (!upgradeTut || !upgradeTutParent) return;
  int current = -1;
  // The last active hint in the list counts as the current one, so while two are on during a swap
  // the higher index decides the page.
  for (size_t i = 0; i < upgradeTutParts.size(); ++i)
    if (upgradeTutParts[i] && upgradeTutParts[i]->activeSelf()) current = static_cast<int>(i);
  // A hint with no page named shows on every page.
  const bool onItsPage = current < 0 || current >= static_cast<int>(upgradeTutPages.size()) ||
                         upgradeTutPages[current] == currentPanelIndex;
  const bool covered = soundPanel && soundPanel->activeSelf();
  upgradeTutParent->SetActive(onItsPage && !covered);
}

void MenuController::EnableInfoCardPanel(int n) {
  if (!infoPanelsParent) return;
  Transform& parent = infoPanelsParent->transform();
  if (n >= 0 && n < parent.childCount()) parent.GetChild(n)->gameObject().SetActive(true);
}

Routine MenuController::ScaleEffect(Ref<Transform> theObject) {
  // One flag serves every button: a call made while another swell is running ends at once, and its
  // object does not animate.
  if (scaleEffect) co_return;
  scaleEffect = true;
  // Swell, then shrink back. Each phase reaches its end value in a tenth of its time and
  // holds it for the rest.
  const float ends[3] = {1.0f, kScaleSwell, 1.0f};
  for (int phase = 0; phase < 2; ++phase) {
    float p = 0;
    while (p < 1) {
      p += Time::deltaTime() / kScalePhaseTime;
      // p is already a fraction of the phase and is divided by the phase time again. A first frame
      // of 0.005 s gives p 0.05 and k 0.5, so the scale is 1.05; from 0.01 s on, k stays at 1. The
      // clamp also makes the last frame land exactly on the phase's end value.
      const float k = std::clamp(p / kScalePhaseTime, 0.0f, 1.0f);
      const float s = ends[phase] + (ends[phase + 1] - ends[phase]) * k;
      if (theObject) theObject->SetLocalScale({s, s, theObject->localScale().z});
      co_await NextFrame{};
    }
  }
  scaleEffect = false;
}

Routine MenuController::FillLineEffect(Ref<Image> theLine) {
  if (fillEffect) co_return;
  fillEffect = true;
  float t = 0;
  // The fill is written before each wait and the loop tests t afterwards, so the last pass writes
  // a full 1. A frame of 0.1 s adds 0.2, which fills the line in about five such frames.
  do {
    t += Time::deltaTime() / kFillTime;
    if (theLine) theLine->SetFillAmount(std::clamp(t, 0.0f, 1.0f));
    co_await NextFrame{};
  } while (t < 1);
  fillEffect = false;
}

// ------------------------------------------------------------------ skill tree

void MenuController::LoadSkillTree() {
  // Written with "gemCount" on the first run; should it be missing, the tree starts at its
  // first skill rather than with no skill to buy.
  skillLevel = StoredValues::SkillLevel(maxSkillLevel);
  // Redraws the bought part of the tree: skillLevel 4 means indices 0 to 2 are bought. Line k
  // leads from skill k to the next, so the last skill has none, and 36 skills use 35 lines.
  for (int k = 0; k <= skillLevel - 2; ++k) {
    if (Image* image = At(skillBtnImages, k)) image->sprite = activeSkillBtn;
    if (k < maxSkillLevel - 1) Show(At(skillLinesActive, k), true);
  }
  // At maxSkillLevel + 1 every skill is bought and no button is enabled.
  if (skillLevel <= maxSkillLevel)
    if (Button* next = At(skillBtns, skillLevel - 1)) next->SetInteractable(true);
}

void MenuController::SetSkillPrices() {
  for (size_t k = 0; k < skillPriceTexts.size(); ++k)
    if (k < skillPrices.size()) Write(skillPriceTexts[k], skillPrices[k]);
}

// Takes no index: whichever button calls it, the skill at skillLevel is bought. That is why just
// one button, the next skill's, is kept interactable.
void MenuController::SkillBtn() {
  const int n = skillLevel;
  // Every skill is bought: no button is left to press.
  if (n < 1 || n > maxSkillLevel || n > static_cast<int>(skillPrices.size())) return;
  const int price = skillPrices[n - 1];
  if (gemCount < price) return;
  ChangeGemCount(-price);
  if (audioSource && skillSound) audioSource->PlayOneShot(skillSound);
  if (Button* bought = At(skillBtns, n - 1)) {
    bought->SetInteractable(false);
    StartCoroutine(ScaleEffect(&bought->transform()));
  }
  // The last skill has neither a following button nor a line. For the others, index n is the next
  // skill, and line n - 1 joins it to the one just bought.
  if (n < maxSkillLevel) {
    if (Button* next = At(skillBtns, n)) next->SetInteractable(true);
    if (GameObject* line = At(skillLinesActive, n - 1)) {
      line->SetActive(true);
      StartCoroutine(FillLineEffect(line->GetComponent<Image>()));
    }
  }
  if (Image* image = At(skillBtnImages, n - 1)) image->sprite = activeSkillBtn;
  skillLevel = n + 1;
  PlayerPrefs::SetInt("skillLevel", n + 1);
  PlayerPrefs::Save();
  // Must follow the raise of skillLevel, because Bonus counts skills 1 to skillLevel - 1 and would
  // otherwise miss the new one.
  ApplySkillBonuses();
}

// Copies the bonuses as fractions into the GameManager, where InfoPanel reads the damage one. If
// either reference is missing, the manager keeps the values it had.
void MenuController::ApplySkillBonuses() {
  if (!gameManager || !skillPanel) return;
  gameManager->skillDamageBonus = skillPanel->Bonus(SkillEffect::Damage, skillLevel);
  gameManager->skillHealthBonus = skillPanel->Bonus(SkillEffect::Health, skillLevel);
  gameManager->skillCoinBonus = skillPanel->Bonus(SkillEffect::Coins, skillLevel);
}

// ------------------------------------------------------------------ upgrade page tabs

void MenuController::ForceBtn() {
  // Index 0 is the unit cards' tab and index 1 the power-ups'; PowerupBtn is the mirror of this.
  if (Image* title = At(titleImages, 0)) title->color = activeColor;
  if (Image* title = At(titleImages, 1)) title->color = deactiveColor;
  Show(At(cardGroups, 0), true);
  Show(At(topSections, 0), true);
  Show(At(cardGroups, 1), false);
  Show(At(topSections, 1), false);
}

void MenuController::PowerupBtn() {
  if (Image* title = At(titleImages, 1)) title->color = activeColor;
  if (Image* title = At(titleImages, 0)) title->color = deactiveColor;
  Show(At(cardGroups, 1), true);
  Show(At(topSections, 1), true);
  Show(At(cardGroups, 0), false);
  Show(At(topSections, 0), false);
}
