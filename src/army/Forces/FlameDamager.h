#pragma once
#include <span>

#include "platform/core/Component.h"

class Collider;
class ParticleSystem;
class ProjectileNeeds;

// The burning cone in front of a flame unit, switched on for a tenth of a second at each pulse:
// every enemy in it, or walking into it meanwhile, is burnt once for the carrier's damage.
class FlameDamager : public Component {
 public:
  Ref<ProjectileNeeds> projectileNeeds;

  static constexpr float kPulse = 0.1f;
  // Below this opacity a flame particle no longer reads as flame.
  static constexpr float kVisibleAlpha = 0.2f;

  // How long every particle of a flame jet stays visible: the shortest life it may be given, up
  // to the moment its colour fades below kVisibleAlpha.
  static float VisibleLife(const ParticleSystem& jet);
  // The length of a jet that shows flame at every moment, along its axis: how far its slowest
  // particle, sent at the cone's widest angle and slowed by the drag, has flown when it fades
  // out in the shortest life it may be given. Gravity is left out: a jet is sent about level,
  // and gravity lifts or drops its flame rather than carrying it along. A burning volume of
  // this length never reaches past the flame the player sees.
  static float VisibleLength(const ParticleSystem& jet);
  // Sets the jet's start speeds, from the slowest to `spread` times that, so that it always
  // shows `length` of flame.
  static void FitJet(ParticleSystem& jet, float length, float spread);

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
  void DisableIt();

  std::span<const Callable> Callables() const override;
};
