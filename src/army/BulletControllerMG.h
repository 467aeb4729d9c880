#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/physics/RaycastHit.h"

class AudioClip;
class AudioSource;
class Enabler;
class ProjectileNeeds;

// A machine-gun round: like the player's rounds, but its look-ahead stretches with the time
// scale (the gun fires fast, its rounds must not skip a target at double speed), every enemy
// hit is hurt, and its kills call no replacement out of the formation. The gun plays the sound.
class BulletControllerMG : public Component {
 public:
  float bulletspeed = 1;
  float rayDis = 2;
  Ref<Enabler> hitEnabler;
  uint32_t layerMask = 0xFFFFFFFFu;
  // Layers whose trigger volumes are bodies to strike (see RoundRay).
  uint32_t bodyLayers = 0;
  RaycastHit hit;
  Ref<AudioSource> audioSource;
  std::shared_ptr<const AudioClip> audioClip;
  float soundVol = 1;
  Ref<ProjectileNeeds> projectileNeeds;

  void Awake() override;
  void FixedUpdate() override;
};
