#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Text;

// One card's slot on the upgrade page: its level, its next price and the two arrows that tell
// the player the next upgrade is affordable (one on the slot, one on the info panel's upgrade
// control). The page's controller writes them; the slot has no behaviour of its own.
class UpgradeSlot : public Component {
 public:
  Ref<Text> upgradeLvlText;
  Ref<GameObject> upArrow_Slot;
  Ref<GameObject> upArrow_Info;
  // The next upgrade's price, shown on the slot itself so the player sees it before opening.
  Ref<Text> priceText;
};
