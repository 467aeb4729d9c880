#pragma once
#include <vector>

#include "platform/core/Component.h"

class Text;

// Holds the price of the board's buyable cells.
class GridManager : public Component {
 public:
  int currentCellPrice = 0;
  int addingPrice = 0;
  std::vector<Ref<Text>> priceTexts;
};
