#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"

class Text;
class Transform;

// The pool of floating damage numbers over enemies; used in turn like every effect pool.
class DamageEnabler : public Component {
 public:
  std::vector<Ref<GameObject>> objects;
  int index = 0;
  std::vector<Ref<Text>> damageTexts;

  // Shows the next number at the current place of appearPlace plus offset.
  void EnableObject(const Transform& appearPlace, float damage, Vector3 offset);
};
