/*
 * Sells a board cell at the price shared through its grid manager. With too few coins nothing
 * changes; otherwise the offer closes and the collider starts working.
 */
#include "board/CellOfGrid.h"

#include "board/GridManager.h"
#include "match/GameManager.h"
#include "platform/physics/Collider.h"

void CellOfGrid::BuyCellBtn() {
  if (!gameManager || !gridManager) return;
  const int price = gridManager->currentCellPrice;
  if (gameManager->coinCount < price) return;
  gameManager->ChangeCoin(-price);
  if (sellCanvas) sellCanvas->SetActive(false);
  if (thisCollider) thisCollider->SetEnabled(true);
}
