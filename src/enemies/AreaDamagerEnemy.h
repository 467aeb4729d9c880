#pragma once
#include <span>

#include "platform/core/Component.h"

class Collider;

// A short-lived enemy blast (a car blowing up): for the first 0.2 s after it is switched on,
// every soldier that comes into its volume is hurt once, as by an explosion.
class AreaDamagerEnemy : public Component {
 public:
  float damage = 1000;
  bool isDamaging = false;

  static constexpr float kDamageWindow = 0.2f;

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
  void DisableIt();

  std::span<const Callable> Callables() const override;
};
