#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Graphic;
class PlayerBase;
class Slider;

// The on-screen warning of a base under attack: a banner that pulses and a bar that follows
// the base's health, visible wherever the camera looks (the board view does not show the
// base). Shown and hidden by the siege.
class BaseAlarm : public Component {
 public:
  Ref<PlayerBase> base;
  Ref<Slider> bar;
  Ref<Graphic> banner;

  // Pulses a second.
  static constexpr float kPulseRate = 2.0f;

  void OnEnable() override;
  void Update() override;

 private:
  float clock_ = 0;
};
