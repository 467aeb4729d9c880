#pragma once
#include <span>

#include "platform/core/Component.h"

// Lets a pooled effect's own animation switch the effect off at its last frame.
class DisableIt : public Component {
 public:
  void DisableThis();

  std::span<const Callable> Callables() const override;
};
