#include "scene/Layers.h"

#include "platform/physics/Physics.h"

void Layers::SetUpCollisions() {
  const int board[] = {kBoardSurface, kBoardArea, kCells, kPlacedCards, kPreviewCards};
  for (int a : board)
    for (int b = 0; b < Physics::kLayerCount; ++b) Physics::IgnoreLayerCollision(a, b, true);
  Physics::IgnoreLayerCollision(kCells, kPlacedCards, false);
  Physics::IgnoreLayerCollision(kCells, kPreviewCards, false);
  Physics::IgnoreLayerCollision(kPlacedCards, kPlacedCards, false);
  Physics::IgnoreLayerCollision(kPlacedCards, kPreviewCards, false);
}
