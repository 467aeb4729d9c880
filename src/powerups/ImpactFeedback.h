#pragma once
#include <memory>

#include "platform/core/Component.h"

class AudioClip;
class AudioSource;
class CameraShake;

// What a heavy impact does to the player's senses: every time its effect shows, the camera
// gets a knock and the impact's sound plays.
class ImpactFeedback : public Component {
 public:
  Ref<CameraShake> shake;
  float trauma = 0.5f;
  Ref<AudioSource> audioSource;
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;

  void OnEnable() override;
};
