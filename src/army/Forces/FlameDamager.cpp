/*
 * Switches a flame's burning volume off shortly after each activation and hurts the enemies that
 * enter it meanwhile. Separately, static helpers work on a particle jet: FitJet measures it
 * through VisibleLength, which relies on VisibleLife, then scales its start speeds.
 */
#include "army/Forces/FlameDamager.h"

#include <algorithm>
#include <cmath>

#include "effects/ProjectileNeeds.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/core/GameObject.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"

void FlameDamager::OnEnable() {
  // A switch-off still pending from an earlier activation would cut this pulse short.
  CancelInvoke("DisableIt");
  Invoke("DisableIt", kPulse);
}

void FlameDamager::DisableIt() {
  gameObject().SetActive(false);
}

void FlameDamager::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Enemy")) return;
  auto* enemy = other.gameObject().GetComponentInParent<HealthControllerEnemy>(true);
  if (!enemy) return;
  enemy->ReduceHealth(projectileNeeds ? projectileNeeds->damage : 0.0f, &transform(), false, true);
}

float FlameDamager::VisibleLife(const ParticleSystem& jet) {
  // The fainter start colour gives the particle that fades first.
  const float startAlpha = std::min(jet.startColorMin.a, jet.startColorMax.a);
  const auto& keys = jet.colorOverLifetime;
  auto alpha = [&](size_t i) { return startAlpha * keys[i].c.a; };
  float shown = 1;  // the fraction of its life a particle shows
  if (keys.empty()) {
    shown = startAlpha >= kVisibleAlpha ? 1.0f : 0.0f;
  } else if (alpha(0) < kVisibleAlpha) {
    shown = 0;
  } else {
    // The colour is linear between keys: the first key below the threshold ends the flame
    // between it and the one before.
    for (size_t i = 1; i < keys.size(); ++i) {
      if (alpha(i) >= kVisibleAlpha) continue;
      // With start alpha 1 and key alphas 1 at 0.5 and 0 at 1, f is 0.8 and shown is 0.9.
      const float drop = alpha(i - 1) - alpha(i);
      const float f = drop > 0 ? (alpha(i - 1) - kVisibleAlpha) / drop : 0.0f;
      shown = keys[i - 1].t + f * (keys[i].t - keys[i - 1].t);
      break;
    }
  }
  return jet.startLifetime.min * shown;
}

float FlameDamager::VisibleLength(const ParticleSystem& jet) {
  const float t = VisibleLife(jet);
  // Speed falls as exp(-drag t): the distance is its integral.
  const float flown = jet.drag > 0 ? (1 - Mathf::Exp(-jet.drag * t)) / jet.drag : t;
  const float widest = jet.shape == ParticleShape::Cone     ? jet.angle * Mathf::kDeg2Rad
                       : jet.shape == ParticleShape::Sphere ? Mathf::kPi * 0.5f
                                                            : 0.0f;
  return jet.startSpeed.min * flown * Mathf::Cos(widest);
}

void FlameDamager::FitJet(ParticleSystem& jet, float length, float spread) {
  // Visible length is proportional to the slowest speed, so measuring at speed 1 gives the factor:
  // 0.5 per unit speed and a length of 6 give speed 12. Lifetime, colours, drag and shape must be
  // set beforehand.
  jet.startSpeed = {1, spread};
  const float perUnitSpeed = VisibleLength(jet);
  const float speed = perUnitSpeed > 1e-4f ? length / perUnitSpeed : length;
  jet.startSpeed = {speed, speed * spread};
}

std::span<const Callable> FlameDamager::Callables() const {
  // Static, because the returned span only points at the table.
  static const Callable table[] = {LEGION_CALLABLE(FlameDamager, DisableIt)};
  return table;
}
