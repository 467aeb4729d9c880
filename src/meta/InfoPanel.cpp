/*
 * Fills one card type's upgrade panel from GameManager's lists. Awake settles which index the
 * panel shows, and UpdateStats then reads level, damage and gain at that index.
 */
#include "meta/InfoPanel.h"

#include <string>

#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"

// With first price 100, base 25 and level 3 the price is 100 + 25 * 3 = 175.
int InfoPanel::UpgradePrice(int firstPrice, int upgradeBase, int level) {
  return firstPrice + upgradeBase * level;
}

int InfoPanel::ShownDamage(float damage, float upAmount, int level) {
  // Level 1 shows the plain damage. Damage 10.8 with gain 2.5 at level 3 gives 10 + 2 * 2 = 14, in
  // step with the whole-number gain shown beside it.
  return static_cast<int>(damage) + static_cast<int>(upAmount) * (level - 1);
}

void InfoPanel::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
  panelIndex = cardTypeIndex >= 0 ? cardTypeIndex : transform().GetSiblingIndex();
}

void InfoPanel::Start() {
  UpdateStats();
}

void InfoPanel::UpdateStats() {
  if (!gameManager) return;
  const GameManager& gm = *gameManager;
  const int i = panelIndex;
  // The three lists are sized separately, so the index must fit each one; otherwise the texts stay
  // as they are.
  if (i < 0 || i >= static_cast<int>(gm.upgradeLevels.size()) ||
      i >= static_cast<int>(gm.cardDamages.size()) ||
      i >= static_cast<int>(gm.cardUpAmounts.size()))
    return;
  const int lvl = gm.upgradeLevels[i];
  const int gain = static_cast<int>(gm.cardUpAmounts[i]);
  if (item1text)
    item1text->SetText(std::to_string(ShownDamage(gm.cardDamages[i], gm.cardUpAmounts[i], lvl)) +
                       "<color=green> (+" + std::to_string(gain) + ")</color>");
  if (levelText) levelText->SetText(std::to_string(lvl));
  if (upgradePriceText)
    upgradePriceText->SetText(std::to_string(UpgradePrice(firstPrice, gm.upgradeBase, lvl)));
}
