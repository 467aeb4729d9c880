#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// The music and sound-effect switches. Each mutes or restores one volume of the mixer ("Music"
// or "SFX"), swaps its on and off icons and is stored, so the choice survives restarts. Every
// sound of the game plays in one of the two groups, so nothing else needs to know.
class AudioManager : public Component {
 public:
  // The mixer is the process's one mixer (Audio::Mixer()); it outlives every scene.
  Ref<GameObject> musicOnIcon;
  Ref<GameObject> musicOffIcon;
  Ref<GameObject> SFXOnIcon;
  Ref<GameObject> SFXOffIcon;

  static constexpr float kOnDecibels = 0;
  static constexpr float kOffDecibels = -60;

  void Start() override;
  void MusicState(bool state);
  void SFXState(bool state);
  // What the switches show, for their buttons to flip.
  bool musicOn() const;
  bool sfxOn() const;
};
