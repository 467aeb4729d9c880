#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameManager;
class CardManager;
class Text;

// The main menu and the wallet. It holds the money and gems between runs and shows them; the
// menu's pages, the new-card panel, the reward effect and the skill tree join it with the menu
// work.
class MenuController : public Component {
 public:
  bool upgradeTut = false;
  std::vector<int> numberOfUnlockedCards;
  int moneyCount = 0;
  Ref<GameManager> gameManager;
  Ref<Text> moneyCountText;
  Ref<CardManager> cardManager;
  int currentPanelIndex = 1;
  std::vector<Ref<GameObject>> panels;
  int gemCount = 0;
  Ref<Text> gemCountText;
  int skillLevel = 1;
  int maxSkillLevel = 36;

  void Awake() override;

  void ChangeMoney(int changeAmount);
  void ChangeGemCount(int n);
};
