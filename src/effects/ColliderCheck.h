#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Color.h"

class CardManager;

// Designer data kept with the board's range marker; it has no behaviour of its own.
class ColliderCheck : public Component {
 public:
  Ref<CardManager> cardManager;
  Ref<GameObject> rangeSprite;
  Color color1;
  Color color2;
};
