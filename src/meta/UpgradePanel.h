#pragma once
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class AudioClip;
class AudioSource;
class CardManager;
class GameManager;
class InfoPanel;
class MenuController;
class UpgradeSlot;

// The card upgrade page of the menu: money buys permanent upgrades of each card type. Only the
// types unlocked at the player's level can be upgraded; lock covers hide the others. The
// arrows on the slots and on the info panels show which upgrades the money affords.
class UpgradePanel : public Component {
 public:
  std::vector<Ref<InfoPanel>> infoPanels;  // per card type, in type order
  Ref<MenuController> menuController;
  Ref<GameManager> gameManager;
  std::vector<Ref<GameObject>> lockSlots;      // per card type, in type order
  std::vector<Ref<UpgradeSlot>> upgradeCards;  // per card type, in type order
  Ref<CardManager> cardManager;
  int currentUnlockedCardCount = 0;
  // Card type indices in the order a player meets them: the first n of these are the n
  // unlocked types. The deal data brings the types in this order, not in type order.
  std::vector<int> unlockOrder;
  // The power-up tab: each card deals (and is upgraded with) the damage of one card type.
  std::vector<Ref<UpgradeSlot>> powerupCards;
  std::vector<Ref<InfoPanel>> powerupInfoPanels;
  std::vector<int> powerupTypes;  // card type index of each power-up card
  // Played as an upgrade is bought.
  Ref<AudioSource> audioSource;
  std::shared_ptr<const AudioClip> upgradeSound;

  static constexpr float kArrowCheckDelay = 0.1f;

  void Start() override;
  void OnEnable() override;

  void UpgradeBtn(int typeIndex);
  void InfoBtn(int index);
  void PowerupInfoBtn(int index);
  void CheckUpArrow();
  void UnlockGroups();
  void SetUpgradeTexts();

  int UpgradePrice(int typeIndex) const;
  // Unlocked at the player's level, or dealt by a power-up card on show.
  bool CanUpgrade(int typeIndex) const;
  // The unlocked count at a player level: the list's entry, or every type past its end.
  static int UnlockedCount(const std::vector<int>& numberOfUnlockedCards, int level, int typeCount);

  std::span<const Callable> Callables() const override;

 private:
  Routine WatchInfoPanelIE(Ref<GameObject> panel);
  void WriteSlot(UpgradeSlot* slot, int typeIndex);
  // Shows an info panel (if there is one) and moves the upgrade tutorial on past its info step.
  void OpenInfo(InfoPanel* info);
  std::vector<int> unlocked_;
};
