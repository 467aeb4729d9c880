#pragma once
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "scene/GameData.h"

class Camera;
class DamageEnabler;
class Enabler;
class FormationManager;
class GameManager;
class GameObject;
class Scene;

// The enemy foot soldiers: toy figures in reds, one recipe per kind. Each kind has its own
// physique, size, helmet and weapon, its own strike (which calls "SlashEffect" and "Hit" at the
// moment of impact) and the values of the level data. Every copy carries the search sensor, the
// health bar, the hit flash and corpse looks, the stun stars, the strike sparks and the ragdoll,
// and shares the battle's blood and damage-number pools.
class EnemyTemplates {
 public:
  struct Wiring {
    Ref<GameManager> gameManager;
    Ref<FormationManager> formationManager;
    Ref<Camera> gameCamera;
    Ref<Enabler> bloodEnabler;
    Ref<DamageEnabler> damageEnabler;
  };

  // The search sphere at scale 1; the sweep grows its scale to 30.
  static constexpr float kSensorRadius = 1.0f;
  // The body capsule of a figure of scale 1, origin at its middle.
  static constexpr float kBodyRadius = 0.45f;
  static constexpr float kBodyHeight = 2.0f;

  // The match's enemy templates: one per kind of the data, in data order.
  static std::vector<Template> Recipes(const std::vector<GameData::EnemyKind>& kinds,
                                       const Wiring& wiring);
  static GameObject& Build(Scene& scene, const GameData::EnemyKind& kind, const Wiring& wiring);

  // How tall a kind stands, in units of the regular figure; 0 for an unknown kind.
  static float ScaleOf(std::string_view kind);
  // A kind's animation set, built once and shared by all its copies; empty when unknown.
  static const ControllerPtr& AnimationSet(std::string_view kind);
};
