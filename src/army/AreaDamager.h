#pragma once
#include <span>

#include "platform/core/Component.h"

class Collider;
class ProjectileNeeds;

// The damage of an explosion (explosive rounds, homing rockets, mines). The pooled explosion
// opens a short window when it shows; every enemy that touches the blast within it is hurt once,
// with the damage its pool armed it with, and thrown by the explosion's push.
class AreaDamager : public Component {
 public:
  bool isDamaging = false;
  Ref<ProjectileNeeds> projectileNeeds;

  // How long the blast hurts after it shows.
  static constexpr float kWindow = 0.2f;

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
  void DisableIt();

  std::span<const Callable> Callables() const override;
};
