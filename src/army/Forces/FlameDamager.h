#pragma once
#include <span>

#include "platform/core/Component.h"

class Collider;
class ProjectileNeeds;

// The burning cone in front of a flame unit, switched on for a tenth of a second at each pulse:
// every enemy in it, or walking into it meanwhile, is burnt once for the carrier's damage.
class FlameDamager : public Component {
 public:
  Ref<ProjectileNeeds> projectileNeeds;

  static constexpr float kPulse = 0.1f;

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
  void DisableIt();

  std::span<const Callable> Callables() const override;
};
