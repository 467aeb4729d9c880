#pragma once
#include <cstdint>

// Every physics layer the game uses, in one place. A layer is one bit of the masks that rays
// and the collision matrix take; what each layer meets is set up by SetUpCollisions.
struct Layers {
  static constexpr int kDefault = 0;
  static constexpr int kUi = 5;
  // Soldiers that have landed on the battlefield (fixed by the landing rules).
  static constexpr int kLandedSoldier = 9;

  // The card board.
  // The plane a dragged card is laid on (CardManager.layerMask): the whole ground around the
  // board, so a card follows the finger everywhere.
  static constexpr int kBoardSurface = 20;
  // The board's own area (CardManager.waterMask): inside it dragged cards snap to the grid.
  static constexpr int kBoardArea = 21;
  // The cells' trigger volumes.
  static constexpr int kCells = 22;
  // Placed cards (CardManager.hitLayer): what a press on the board picks up.
  static constexpr int kPlacedCards = 23;
  // The previews shown while a hand card is dragged; never picked up by a press.
  static constexpr int kPreviewCards = 24;

  static constexpr uint32_t Bit(int layer) { return 1u << layer; }

  // The board's volumes meet only each other: cells with cards, cards with cards. The two ray
  // surfaces meet nothing at all. Idempotent; the matrix outlives scene loads.
  static void SetUpCollisions();
};
