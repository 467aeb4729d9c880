#pragma once
#include <functional>
#include <string>

#include "platform/math/Color.h"

class BulletManagerSoldier;
class DamageEnabler;
class Enabler;
class GameObject;
class ParticleSystem;
class Scene;
class Text;
class Transform;

// The battle's pooled effects: landing dust, the flash where a weapon reaches its soldier,
// dodge marks, blood, floating damage numbers, the big dust of a wave's first landing and the
// arrow pool. Every copy is made here, inactive; a copy switches itself off at the end of its
// own short animation, so nothing is created or destroyed while the battle plays.
class BattleEffects {
 public:
  struct Pools {
    Enabler* landDust = nullptr;
    Enabler* weaponAppear = nullptr;
    Enabler* dodgeMarks = nullptr;
    Enabler* blood = nullptr;
    DamageEnabler* damageNumbers = nullptr;
    GameObject* dirtLand = nullptr;
    BulletManagerSoldier* arrows = nullptr;
  };

  // Copies per pool: a full wave of 25 lands, arms and bleeds within a second or so.
  static constexpr int kLandDustCopies = 25;
  static constexpr int kWeaponAppearCopies = 30;
  static constexpr int kDodgeCopies = 8;
  static constexpr int kBloodCopies = 30;
  static constexpr int kDamageNumberCopies = 30;
  // How long a damage number floats, and how high.
  static constexpr float kNumberLife = 0.8f;
  static constexpr float kNumberRise = 1.6f;

  static Pools Build(Scene& scene);

  // A pool of `count` copies made by `make` under the pool's own object, each inactive until
  // its turn.
  static Enabler& Pool(Scene& scene, Transform* parent, const std::string& name, int count,
                       const std::function<GameObject&(Transform&)>& make);

  // A particle effect that plays when activated and deactivates itself `life` seconds later.
  static ParticleSystem& SelfHidingParticles(Scene& scene, Transform* parent,
                                             const std::string& name,
                                             const std::function<void(ParticleSystem&)>& preset,
                                             float life);
  // A world-space label that floats up and hides itself; damage numbers hide through their
  // DamageCanvas, other marks through DisableIt.
  static GameObject& FloatingLabel(Scene& scene, Transform* parent, const std::string& name,
                                   const std::string& text, Color color, float fontSize,
                                   bool damageNumber, Text*& label);
};
