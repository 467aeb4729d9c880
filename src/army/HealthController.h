#pragma once
#include <memory>
#include <span>
#include <vector>

#include "effects/HealthLook.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

class AudioClip;
class AudioSource;
class Camera;
class CardManager;
class Enabler;
class GameManager;
class Image;
class Material;
class MeshRenderer;
class RagdollManager;

// A soldier's health: scaled by its level when it grabs its weapon, shown in a bar that turns
// to the camera, flashed white by every hit; death hides the bar, drops the "Soldier" tag,
// tells the match and lets the ragdoll fall.
class HealthController : public Component, public HealthLook {
 public:
  float maxHealth = 1000;
  float currentHealth = 0;
  bool isDead = false;
  bool hasDodge = false;
  Ref<Transform> attacker;
  Ref<CardManager> cardManager;
  Ref<Enabler> dodgeEnabler;
  Ref<GameManager> gameManager;
  Ref<RagdollManager> ragdollManager;
  Ref<AudioSource> audioSource;
  std::shared_ptr<const AudioClip> deathSound;

  // One hit in this many shows the sword-and-shield soldier's dodge mark.
  static constexpr int kDodgeOdds = 7;

  HealthController() { barSide = 1; }
  void Awake() override;
  void Update() override;

  void ReduceHealth(float damage, Transform* attackerT, bool itsExplosion);
  void SetHealth(int theLevel);
  void MatNormal();
  void DeadMat();

  std::span<const Callable> Callables() const override;

 private:
};
