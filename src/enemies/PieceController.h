#pragma once
#include <span>

#include "platform/core/Component.h"

struct Collision;

// A fragment of a broken prop: five seconds after it first touches the ground it freezes,
// drops its collider and its body leaves the physics world, and this component removes
// itself, so resting debris costs the physics nothing.
class PieceController : public Component {
 public:
  static constexpr float kFreezeDelay = 5.0f;

  void OnCollisionEnter(Collision& collision) override;
  void FreezeIt();

  std::span<const Callable> Callables() const override;
};
