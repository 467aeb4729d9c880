/*
 * Runs the upgrade page: it unlocks card types by level, writes levels and prices, marks what the
 * player can afford and sells upgrades. Levels live in the GameManager and money in the
 * MenuController, so each purchase changes both and then redraws every slot and panel showing that
 * type. A power-up card has no level of its own; it shares that of the type listed for it in
 * powerupTypes. Purchases and opened panels also drive the menu's tutorial from hint 1 to hint 4.
 */
#include "meta/UpgradePanel.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "match/GameManager.h"
#include "match/StoredValues.h"
#include "meta/InfoPanel.h"
#include "meta/MenuController.h"
#include "meta/UpgradeSlot.h"
#include "platform/audio/AudioSource.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/SceneParts.h"
#include "platform/ui/Text.h"

std::span<const Callable> UpgradePanel::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(UpgradePanel, CheckUpArrow)};
  return table;
}

int UpgradePanel::UnlockedCount(const std::vector<int>& counts, int level, int typeCount) {
  // The table is read by level - 1: with counts {2, 3}, level 2 unlocks 3 types and level 3
  // unlocks all of them. A level below 1, as when there is no GameManager, also falls through to
  // all types.
  if (level >= 1 && level <= static_cast<int>(counts.size())) return counts[level - 1];
  // Past the table every type is in play; locking a type the player has been upgrading for
  // many levels would take it away again.
  return typeCount;
}

void UpgradePanel::Start() {
  UnlockGroups();
  SetUpgradeTexts();
}

// Runs on each showing of the page, since the money may have changed while it was hidden.
void UpgradePanel::OnEnable() {
  Invoke("CheckUpArrow", kArrowCheckDelay);
}

void UpgradePanel::UnlockGroups() {
  const int types = static_cast<int>(upgradeCards.size());
  const int level = gameManager ? gameManager->currentLevel : 0;
  currentUnlockedCardCount = UnlockedCount(
      menuController ? menuController->numberOfUnlockedCards : std::vector<int>{}, level, types);
  // Rebuilt from empty, so a repeated call lists no type twice. CanUpgrade relies on this list,
  // which is empty until Start has run.
  unlocked_.clear();
  if (currentUnlockedCardCount <= 0) return;
  // Maps unlock position to card type: with order {2, 0, 1} and a count of 2, types 2 and 0 open.
  // An empty order falls back to 0, 1, 2 and so on.
  std::vector<int> order = unlockOrder;
  if (order.empty()) {
    order.resize(types);
    std::iota(order.begin(), order.end(), 0);
  }
  for (int k = 0; k < currentUnlockedCardCount && k < static_cast<int>(order.size()); ++k) {
    const int i = order[k];
    if (UpgradeSlot* slot = At(upgradeCards, i)) Show(&slot->gameObject(), true);
    Show(At(lockSlots, i), false);
    unlocked_.push_back(i);
  }
}

// A first price of 100 with a base of 25 at level 3 costs 175. The price follows the live level,
// so it must be read before a purchase raises that level.
int UpgradePanel::UpgradePrice(int typeIndex) const {
  const InfoPanel* info = At(infoPanels, typeIndex);
  const int level = gameManager && typeIndex >= 0 &&
                            typeIndex < static_cast<int>(gameManager->upgradeLevels.size())
                        ? gameManager->upgradeLevels[typeIndex]
                        : 0;
  return InfoPanel::UpgradePrice(info ? info->firstPrice : 0,
                                 gameManager ? gameManager->upgradeBase : 25, level);
}

// A type can be bought if its unit slot is unlocked, or if a power-up card that shares it is
// visible, even while the unit itself is locked.
bool UpgradePanel::CanUpgrade(int typeIndex) const {
  if (std::find(unlocked_.begin(), unlocked_.end(), typeIndex) != unlocked_.end()) return true;
  for (size_t k = 0; k < powerupTypes.size() && k < powerupCards.size(); ++k)
    if (powerupTypes[k] == typeIndex && powerupCards[k] &&
        powerupCards[k]->gameObject().activeInHierarchy())
      return true;
  return false;
}

void UpgradePanel::WriteSlot(UpgradeSlot* slot, int typeIndex) {
  if (!slot || !gameManager || typeIndex < 0 ||
      typeIndex >= static_cast<int>(gameManager->upgradeLevels.size()))
    return;
  if (slot->upgradeLvlText)
    slot->upgradeLvlText->SetText(std::to_string(gameManager->upgradeLevels[typeIndex]));
  if (slot->priceText) slot->priceText->SetText(std::to_string(UpgradePrice(typeIndex)));
}

void UpgradePanel::SetUpgradeTexts() {
  for (int k = 0; k < static_cast<int>(upgradeCards.size()); ++k) WriteSlot(At(upgradeCards, k), k);
  for (size_t k = 0; k < powerupCards.size() && k < powerupTypes.size(); ++k)
    WriteSlot(powerupCards[k].get(), powerupTypes[k]);
}

// Compares the wallet with each type's next price; an exact match counts as affordable, the same
// rule UpgradeBtn applies.
void UpgradePanel::CheckUpArrow() {
  const int money = menuController ? menuController->moneyCount : 0;
  auto mark = [&](UpgradeSlot* slot, int typeIndex) {
    if (!slot) return;
    const bool affordable = money >= UpgradePrice(typeIndex);
    Show(slot->upArrow_Slot.get(), affordable);
    Show(slot->upArrow_Info.get(), affordable);
  };
  // Locked slots too: their arrows are hidden under the lock either way.
  for (int k = 0; k < static_cast<int>(upgradeCards.size()); ++k) mark(At(upgradeCards, k), k);
  for (size_t k = 0; k < powerupCards.size() && k < powerupTypes.size(); ++k)
    mark(powerupCards[k].get(), powerupTypes[k]);
}

void UpgradePanel::UpgradeBtn(int typeIndex) {
  const int i = typeIndex;
  if (!gameManager || !menuController) return;
  if (i < 0 || i >= static_cast<int>(gameManager->upgradeLevels.size())) return;
  // The lock covers the controls; a press that reaches a locked type anyway buys nothing.
  if (!CanUpgrade(i)) return;
  // The top upgrade is the last one: the level is read back within the stored range.
  if (gameManager->upgradeLevels[i] >= StoredValues::kHighestUpgradeLevel) return;
  // Taken before the level goes up, so the player pays the price that was shown.
  const int price = UpgradePrice(i);
  if (menuController->moneyCount < price) return;
  menuController->ChangeMoney(-price);
  if (audioSource && upgradeSound) audioSource->PlayOneShot(upgradeSound);
  gameManager->upgradeLevels[i] += 1;
  // The level has changed, so every view of this type is rewritten: its slot, the power-up cards
  // sharing it and both kinds of info panel.
  WriteSlot(At(upgradeCards, i), i);
  for (size_t k = 0; k < powerupCards.size() && k < powerupTypes.size(); ++k)
    if (powerupTypes[k] == i) WriteSlot(powerupCards[k].get(), i);
  if (InfoPanel* info = At(infoPanels, i)) info->UpdateStats();
  for (const Ref<InfoPanel>& info : powerupInfoPanels)
    if (info && info->panelIndex == i) info->UpdateStats();
  // Runs after both the money and the level have changed, because the payment can put other types
  // out of reach too.
  CheckUpArrow();
  PlayerPrefs::SetInt("upgradeLevels" + std::to_string(i), gameManager->upgradeLevels[i]);
  PlayerPrefs::Save();

  // Storing "upgradeTut" here keeps the tutorial from starting in a later run, while the in-memory
  // flag lets the remaining hints play out in this one.
  if (menuController->upgradeTut) {
    menuController->UpgradeTutPartsState(2, false);
    menuController->UpgradeTutPartsState(3, true);
    // The hint to close waits for the panel the upgrade was bought on.
    GameObject* open = nullptr;
    if (InfoPanel* info = At(infoPanels, i); info && info->gameObject().activeInHierarchy())
      open = &info->gameObject();
    // A power-up panel is considered only when the type's own panel is not open, and the first
    // visible one wins.
    for (const Ref<InfoPanel>& p : powerupInfoPanels)
      if (!open && p && p->gameObject().activeInHierarchy()) open = &p->gameObject();
    StartCoroutine(WatchInfoPanelIE(open));
    PlayerPrefs::SetInt("upgradeTut", 1);
    PlayerPrefs::Save();
  }
}

// Checks the panel once a frame until it is closed, then swaps hint 3 for hint 4. With no open
// panel the loop ends immediately and the swap follows without a wait.
Routine UpgradePanel::WatchInfoPanelIE(Ref<GameObject> panel) {
  while (panel && panel->activeInHierarchy()) co_await NextFrame{};
  if (menuController) {
    menuController->UpgradeTutPartsState(3, false);
    menuController->UpgradeTutPartsState(4, true);
  }
}

void UpgradePanel::InfoBtn(int index) {
  OpenInfo(At(infoPanels, index));
}

void UpgradePanel::PowerupInfoBtn(int index) {
  OpenInfo(At(powerupInfoPanels, index));
}

void UpgradePanel::OpenInfo(InfoPanel* info) {
  if (info) {
    // The panel is activated before its numbers are written because UpdateStats needs the manager
    // and index that InfoPanel::Awake sets. Writing them on each opening picks up levels and skill
    // bonuses gained since the last one.
    info->gameObject().SetActive(true);
    info->UpdateStats();
  }
  if (menuController && menuController->upgradeTut) {
    menuController->UpgradeTutPartsState(1, false);
    menuController->UpgradeTutPartsState(2, true);
  }
}
