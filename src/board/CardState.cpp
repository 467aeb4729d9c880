/*
 * Prices a hand card by its type and cell count, shows the price and passes clicks to
 * CardManager::SetCard, which checks it against the coins.
 */
#include "board/CardState.h"

#include <string>

#include "board/CardManager.h"
#include "match/GameManager.h"
#include "platform/ui/Text.h"

int CardState::Price(const GameManager& gameManager, int cardType, int neededCells) {
  const auto& prices = gameManager.cardBasePrices;
  // Types count from 1; an unknown type costs 0. A base price of 4 and 3 cells give 12.
  if (cardType < 1 || cardType > static_cast<int>(prices.size())) return 0;
  return prices[cardType - 1] * neededCells;
}

void CardState::Start() {
  if (gameManager) totalPrice = Price(*gameManager, cardType, neededCells);
  if (cardPriceText) cardPriceText->SetText(std::to_string(totalPrice));
}

void CardState::CardIsClicked() {
  if (cardManager) cardManager->SetCard(gameObject());
}
