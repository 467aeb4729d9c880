/*
 * Works out the figures on a card type's info panel from the GameManager's live levels, damages
 * and skill bonus. Awake must find the manager and settle the index before UpdateStats can write
 * anything.
 */
#include "meta/InfoPanel.h"

#include <string>

#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Text.h"

int InfoPanel::UpgradePrice(int firstPrice, int upgradeBase, int level) {
  return firstPrice + upgradeBase * level;
}

int InfoPanel::ShownDamage(float damage, float upAmount, int level, float skillBonus) {
  // Both fractions are dropped before multiplying: damage 10.9 with step 2.7 at level 3 gives 10 +
  // 2 * 2 = 14, and a 0.15 bonus makes 16.1, shown as 16. Level 0 lands one step below the base
  // damage.
  const int upgraded = static_cast<int>(damage) + static_cast<int>(upAmount) * (level - 1);
  return Mathf::RoundToInt(static_cast<float>(upgraded) * (1 + skillBonus));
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
  if (i < 0 || i >= static_cast<int>(gm.upgradeLevels.size()) ||
      i >= static_cast<int>(gm.cardDamages.size()) ||
      i >= static_cast<int>(gm.cardUpAmounts.size()))
    return;
  const int lvl = gm.upgradeLevels[i];
  // The figures a battle will hit with: the skills bought raise the upgrade and its gain alike.
  const float bonus = gm.skillDamageBonus;
  // Level 1 cancels the step term, so the gain is truncated and raised by the bonus just as the
  // damage is. It is rounded on its own and can differ by one from the change in the shown damage.
  const int gain = ShownDamage(gm.cardUpAmounts[i], 0, 1, bonus);
  if (item1text)
    item1text->SetText(
        std::to_string(ShownDamage(gm.cardDamages[i], gm.cardUpAmounts[i], lvl, bonus)) +
        "<color=green> (+" + std::to_string(gain) + ")</color>");
  if (levelText) levelText->SetText(std::to_string(lvl));
  if (upgradePriceText)
    upgradePriceText->SetText(std::to_string(UpgradePrice(firstPrice, gm.upgradeBase, lvl)));
}
