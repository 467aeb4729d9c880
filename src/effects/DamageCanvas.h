#pragma once
#include <span>

#include "platform/core/Component.h"

// Lets a floating damage number's animation hide the number when it has faded.
class DamageCanvas : public Component {
 public:
  void DisableIt();

  std::span<const Callable> Callables() const override;
};
