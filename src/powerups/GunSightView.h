#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class AdsController;
class AirArrow;
class AudioClip;
class AudioSource;
class ParticleSystem;

// What the player sees of the gun: it keeps the gun turned to the point under the pointer,
// and at every shot the gun watches it fire kicks the model back, flashes at the muzzle and
// cracks. It only reads the gun's state.
class GunSightView : public Component {
 public:
  Ref<AirArrow> gun;
  Ref<AdsController> adsController;
  Ref<ParticleSystem> muzzleFlash;
  Ref<AudioSource> audioSource;
  std::shared_ptr<const AudioClip> shotClip;

  void OnEnable() override;
  void LateUpdate() override;

 private:
  int lastIndex_ = 0;
};
