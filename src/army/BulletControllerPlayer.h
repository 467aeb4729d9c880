#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/physics/RaycastHit.h"

class AudioClip;
class AudioSource;
class Enabler;
class ProjectileNeeds;

// A round of the player's side (rifle bullet, arrow, rocket round, the player gun's shot). It
// flies straight along its facing and looks a short way ahead every physics step; the first
// thing it meets ends the flight: an enemy takes the carried damage, the hit shows its effect
// (an explosion that deals the damage itself when the round is explosive).
class BulletControllerPlayer : public Component {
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
  bool hasAreaDamager = false;

  void OnEnable() override;
  void Awake() override;
  void FixedUpdate() override;
};
