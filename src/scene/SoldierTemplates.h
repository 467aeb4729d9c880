#pragma once
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "platform/math/Color.h"

class BulletManagerSoldier;
class Camera;
class CardManager;
class Enabler;
class GameManager;
class GameObject;
class HumanoidRig;
class Scene;
class SoldierController;
class Transform;
class WeaponController;
struct UnitKind;

// The thrown soldiers: toy figures in blue that wait beside the board, take a card's weapon,
// run into the catapult, fly and fight. Each recipe builds one of a few models with the body,
// the volumes, the mounts, a held weapon and an animation set per unit kind (UnitKinds), the
// health bar, the looks and the ragdoll. The card boxes' extra weapons are made here too, since
// what they become in a soldier's hands is decided here.
class SoldierTemplates {
 public:
  struct Wiring {
    Ref<GameManager> gameManager;
    Ref<CardManager> cardManager;
    Ref<Camera> gameCamera;
    // The bucket arm the seated soldiers ride, and the point over its rim they run to.
    Ref<Transform> spoonParent;
    Ref<Transform> bucketTop;
    Ref<Enabler> landEffects;
    Ref<Enabler> appearWeaponEnabler;
    Ref<Enabler> dodgeEnabler;
    Ref<BulletManagerSoldier> bulletManagerSoldier;
  };

  static constexpr int kModelCount = 4;
  // The soldier's body: a capsule two units tall with its origin at the middle.
  static constexpr float kBodyRadius = 0.45f;
  static constexpr float kBodyHeight = 2.0f;
  // Light, so the catapult's push throws it far; the ball weighs the same and flies with it.
  static constexpr float kMass = 1.0f;
  // The landed soldier's volume at scale 1; it grows a hundredfold.
  static constexpr float kSensorRadius = 0.15f;
  // The flying soldier hurts what comes this close.
  static constexpr float kHitterRadius = 1.0f;
  static constexpr float kBarHeight = 1.55f;
  static constexpr float kGroundLookAhead = 3.5f;
  // How far one cycle of a fighter's loops (its strikes above all) may run long or short, so
  // the blows of a melee come out of step; the enemy infantry uses it as well.
  static constexpr float kStrikeTempoSpread = 0.2f;
  // Mount points: the main weapon's hand, the off hand (shields, bows), the back.
  static constexpr int kMainHand = 0;
  static constexpr int kOffHand = 1;

  // One recipe per model; a waiting place draws one of them at random.
  static std::vector<Template> Models(const Wiring& wiring);
  static GameObject& BuildSoldier(Scene& scene, int model, const Wiring& wiring);

  // The animation set of an armed soldier of a card type (counted from 1); 0 gives the unarmed
  // set of the waiting row. Built once (again when the table of kinds changes) and shared by
  // every soldier.
  static const ControllerPtr& AnimationSet(int cardType);

  // The figure alone, for a picture of a card type's soldier: model `model`'s body holding the
  // type's weapon (and its shield, for kinds that carry one), standing at rest with its feet at
  // y = -1 under `parent`. No body, controller or sound. A picture may show the weapons larger
  // than life (`weaponScale`), as the cards do, so they read at the size of an icon.
  static HumanoidRig& BuildArmedFigure(Scene& scene, Transform& parent, int cardType, int model,
                                       float weaponScale = 1.0f);

  // The weapon a soldier holds for a card type, modelled along the mount's +y.
  static GameObject& BuildHeldWeapon(Scene& scene, Transform& mount, int cardType);
  static GameObject& BuildShield(Scene& scene, Transform& parent);
  // The held weapons of the unit kinds, built into `t`.
  static void HeldRifle(Scene& scene, Transform& t);
  static void HeldRocketTube(Scene& scene, Transform& t);
  static void HeldAxe(Scene& scene, Transform& t);
  static void HeldHammer(Scene& scene, Transform& t);
  static void HeldWrench(Scene& scene, Transform& t);
  static void HeldTorch(Scene& scene, Transform& t);
  static void HeldSpear(Scene& scene, Transform& t);
  static void HeldSword(Scene& scene, Transform& t);
  static void HeldBow(Scene& scene, Transform& t);

  // Adds to a card's weapon slot the extra weapon its type carries beside the main one (the
  // shield of the sword-and-shield cards); null for types without one. On a placed card the
  // extra gets the WeaponController that joins it to `main`'s soldier.
  static GameObject* BuildCardExtraWeapon(Scene& scene, Transform& slot, int cardType,
                                          WeaponController* main);
  // The sword and shield kind's extra: the shield, held in the off hand once it flies.
  static GameObject* CardShield(Scene& scene, Transform& slot, const UnitKind& kind,
                                WeaponController* main);
};
