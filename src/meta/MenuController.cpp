#include "meta/MenuController.h"

#include <algorithm>
#include <climits>
#include <string>

#include "match/GameManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace {
void Write(const Ref<Text>& label, int value) {
  if (label) label->SetText(std::to_string(value));
}

template <class T>
T* At(const std::vector<Ref<T>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[index].get();
}

void Show(GameObject* o, bool state) {
  if (o) o->SetActive(state);
}
}  // namespace

std::span<const Callable> MenuController::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(MenuController, EnableRandomMoneys),
                                   LEGION_CALLABLE(MenuController, EnableRandomGems),
                                   LEGION_CALLABLE(MenuController, CheckReward)};
  return table;
}

void MenuController::Awake() {
  if (PlayerPrefs::HasKey("gemCount")) {
    moneyCount = PlayerPrefs::GetInt("moneyCount");
    Write(moneyCountText, moneyCount);
    gemCount = PlayerPrefs::GetInt("gemCount", gemCount);
    Write(gemCountText, gemCount);
    // The bought skills (LoadSkillTree) are restored here with the skill tree.
    skillLevel = PlayerPrefs::GetInt("skillLevel", skillLevel);
  } else {
    // "gemCount" marks a later run of the menu, independently of the level chain.
    moneyCount = 0;
    Write(moneyCountText, moneyCount);
    PlayerPrefs::SetInt("moneyCount", moneyCount);
    gemCount = 0;
    Write(gemCountText, gemCount);
    PlayerPrefs::SetInt("gemCount", gemCount);
    skillLevel = 1;
    if (Button* first = At(skillBtns, 0)) first->SetInteractable(true);
    PlayerPrefs::SetInt("skillLevel", 1);
    PlayerPrefs::Save();
  }
}

void MenuController::Start() {
  // The skill prices (SetSkillPrices) are written here with the skill tree.
  CheckNewCardPanel();
  const int level = gameManager ? gameManager->currentLevel : 0;
  const bool newCardShown = newCardsParent && newCardsParent->activeSelf();
  if (level == 2 && !newCardShown && PlayerPrefs::GetInt("upgradeTut") == 0) {
    upgradeTut = true;
    Show(upgradeTutParent.get(), true);
  }
}

// Wallet changes saturate at the int range: a tampered or long-lived wallet near the limit
// stays at the limit instead of wrapping to a negative count.
static int AddSaturated(int a, int b) {
  int sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT_MAX : INT_MIN;
  return sum;
}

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

void MenuController::CheckNewCardPanel() {
  if (PlayerPrefs::GetInt("newCard") <= 0) {
    CheckReward();
    return;
  }
  // The new card takes this menu start; the reward effect waits for CheckReward.
  Show(newCardsParent.get(), true);
  const int design = gameManager ? gameManager->shadowLevel - 1 : -1;
  if (newCardsParent && design >= 0 && design < static_cast<int>(numberOfUnlockedCards.size())) {
    const int child = numberOfUnlockedCards[design] - kFirstNewCardType;
    Transform& parent = newCardsParent->transform();
    if (child >= 0 && child < parent.childCount()) parent.GetChild(child)->gameObject().SetActive(true);
  }
  PlayerPrefs::SetInt("newCard", 0);
  PlayerPrefs::Save();
}

void MenuController::CheckReward() {
  if (PlayerPrefs::GetInt("checkReward") <= 0) return;
  // Made durable by the next flush of any writer.
  PlayerPrefs::SetInt("checkReward", 0);
  Invoke("EnableRandomMoneys", kMoneyPicturesDelay);
  Invoke("EnableRandomGems", kGemPicturesDelay);
  const int level = gameManager ? gameManager->currentLevel : 0;
  if (level == 2 && PlayerPrefs::GetInt("upgradeTut") == 0) {
    upgradeTut = true;
    Show(upgradeTutParent.get(), true);
  }
}

void MenuController::EnableRandomMoneys() {
  for (const Ref<GameObject>& picture : randomMoneys) Show(picture.get(), true);
}

void MenuController::EnableRandomGems() {
  for (const Ref<GameObject>& picture : randomGems) Show(picture.get(), true);
}

void MenuController::EnablePanel(int n) {
  const int c = currentPanelIndex;
  Show(At(panels, c), false);
  if (Image* button = At(btnImages, c)) button->color = deactiveColor;
  if (Image* light = At(btnLights, c)) light->color = deactiveColor2;
  if (RectTransform* rect = At(bottomBtns, c)) rect->SetSizeDelta({rect->sizeDelta().x, kButtonHeight});

  currentPanelIndex = n;
  Show(At(panels, n), true);
  if (Image* button = At(btnImages, n)) button->color = activeColor;
  if (Image* light = At(btnLights, n)) light->color = activeColor2;
  if (RectTransform* rect = At(bottomBtns, n)) rect->SetSizeDelta({rect->sizeDelta().x, kActiveButtonHeight});

  if (n == 2 && skillLevel >= 2)
    if (Button* last = At(skillBtns, skillLevel - 2)) CenterOnButton(&RectTransform::Of(last->gameObject()));

  if (upgradeTut) {
    if (n == 1) {
      UpgradeTutPartsState(4, false);
      UpgradeTutPartsState(5, true);
    } else if (n == 0) {
      UpgradeTutPartsState(0, false);
      UpgradeTutPartsState(1, true);
    }
  }
}

float MenuController::CenteredScroll(float contentHeight, float viewportHeight, float y, float h) {
  const float c = contentHeight, v = viewportHeight;
  return std::clamp(1.0f - (c - y - h * 0.5f - v * 0.5f) / (c - v), 0.0f, 1.0f);
}

void MenuController::CenterOnButton(RectTransform* button) {
  if (!button || !skillTreeContent || !scrollRect) return;
  const float c = skillTreeContent->rect().height;
  RectTransform* view = scrollRect->viewport ? scrollRect->viewport.get() : &RectTransform::Of(scrollRect->gameObject());
  const float v = view->rect().height;
  if (c <= v) {
    Debug::LogWarning("Content fits within the viewport, no scrolling necessary.");
    return;
  }
  const float y = button->transform().localPosition().y;
  scrollRect->SetVerticalNormalizedPosition(CenteredScroll(c, v, y, button->rect().height));
}

void MenuController::UpgradeTutPartsState(int partIndex, bool state) { Show(At(upgradeTutParts, partIndex), state); }

void MenuController::EnableInfoCardPanel(int n) {
  if (!infoPanelsParent) return;
  Transform& parent = infoPanelsParent->transform();
  if (n >= 0 && n < parent.childCount()) parent.GetChild(n)->gameObject().SetActive(true);
}

Routine MenuController::ScaleEffect(Ref<Transform> theObject) {
  if (scaleEffect) co_return;
  scaleEffect = true;
  // Swell, then shrink back. Each phase reaches its end value in a tenth of its time and
  // holds it for the rest.
  const float ends[3] = {1.0f, kScaleSwell, 1.0f};
  for (int phase = 0; phase < 2; ++phase) {
    float p = 0;
    while (p < 1) {
      p += Time::deltaTime() / kScalePhaseTime;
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
  do {
    t += Time::deltaTime() / kFillTime;
    if (theLine) theLine->SetFillAmount(std::clamp(t, 0.0f, 1.0f));
    co_await NextFrame{};
  } while (t < 1);
  fillEffect = false;
}
