#pragma once
#include "platform/core/Component.h"

class Text;
class CardManager;
class GameManager;

// A hand card in the bottom panel: which card design it is and what it costs.
class CardState : public Component {
 public:
  int totalCardIndex = 0;
  int totalPrice = 0;
  int cardType = 1;
  int neededCells = 2;
  Ref<Text> cardPriceText;
  Ref<CardManager> cardManager;
  Ref<GameManager> gameManager;

  void Start() override;
  // Bound to the hand card's press: starts a drag when the coins suffice.
  void CardIsClicked();

  // Base price of the card type times the covered cells.
  static int Price(const GameManager& gameManager, int cardType, int neededCells);
};
