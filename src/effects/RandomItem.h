#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"

class AudioClip;
class AudioSource;

// A reward picture that waits, flies straight to a target (the wallet label) and switches
// itself off on arrival. Pools activate it again from its first place.
class RandomItem : public Component {
 public:
  float delayTime = 0;
  float moveSpeed = 100;  // units per second
  float delayDelta = 0;
  Ref<GameObject> target;
  Vector3 firstPos;
  // Played on the target's source as the picture lands there.
  Ref<AudioSource> arriveSource;
  std::shared_ptr<const AudioClip> arriveSound;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
};
