/*
 * Copies the base's health to a bar and pulses a banner's alpha on unscaled time.
 */
#include "enemies/BaseAlarm.h"

#include <cmath>
#include <numbers>

#include "enemies/PlayerBase.h"
#include "platform/core/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

void BaseAlarm::OnEnable() {
  clock_ = 0;
  Update();
}

void BaseAlarm::Update() {
  if (bar && base) bar->SetValueWithoutNotify(std::max(base->healthAmount, 0.0f));
  if (!banner) return;
  clock_ += Time::unscaledDeltaTime();
  const float wave = 0.5f + 0.5f * Mathf::Cos(clock_ * kPulseRate * 2 * std::numbers::pi_v<float>);
  Color c = banner->color;
  // The wave spans 0 to 1, so alpha stays between 0.55 and 1.
  c.a = 0.55f + 0.45f * wave;
  banner->color = c;
}
