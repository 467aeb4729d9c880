#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameManager;
class Text;

// One card type's info panel on the upgrade page: the damage it will deal in the next match
// with the gain of one more upgrade in green, its upgrade level and the next upgrade's price.
class InfoPanel : public Component {
 public:
  int panelIndex = 0;
  int level = 0;
  Ref<Text> upgradePriceText;
  Ref<Text> levelText;
  Ref<Text> item1text;
  std::vector<int> upgradePrices;
  Ref<GameManager> gameManager;
  int firstPrice = 0;
  // A power-up card's panel shows the numbers of the card type whose damage it deals; it sits
  // after the unit panels, so its place among them cannot say which type it is.
  int cardTypeIndex = -1;

  void Awake() override;
  void Start() override;
  void UpdateStats();

  // Price of the next upgrade from upgrade level `level`: first price + `upgradeBase` per level.
  static int UpgradePrice(int firstPrice, int upgradeBase, int level);
  // The damage of the next match and the gain per upgrade, each losing its fraction first; the
  // bought skills' damage bonus then applies, rounded as a hit's number is.
  static int ShownDamage(float damage, float upAmount, int level, float skillBonus = 0);
};
