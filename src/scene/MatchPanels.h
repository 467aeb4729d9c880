#pragma once
#include <memory>

#include "platform/anim/AnimatorController.h"

class GameManager;
class GameObject;
class Scene;
class Transform;

// The match interface around the battle's outcome: the attempt warning at the end of a wave,
// the marker of a level replayed after a loss, and the win and lose panels with their stars,
// rewards and the control that leaves the match.
class MatchPanels {
 public:
  // The attempt warning pops in with the used attempt crossed out and hides itself again.
  static constexpr float kWarningTime = 2.2f;

  // Under `hud`, with one attempt icon per wave of the longest level; becomes warning 1.
  static GameObject& BuildAttemptWarning(Scene& scene, Transform& hud, GameManager& gameManager,
                                         int maxWaves);
  static GameObject& BuildLostCountMarker(Scene& scene, Transform& hud, GameManager& gameManager);
  // Both panels start hidden; their buttons reload the game scene.
  static void BuildEndPanels(Scene& scene, Transform& hud, GameManager& gameManager);

  // The warning's animation: pop in, hold, shrink, "DisableThis".
  static std::shared_ptr<AnimatorController> WarningAnimation();
};
