#pragma once
#include <memory>

#include "platform/anim/AnimatorController.h"

class Button;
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
  // The fast-forward button's on look: a gold face and an "x2" badge while the speed is doubled.
  static void AddFastForwardLook(Scene& scene, Button& fast, GameManager& gameManager);
  // A card dropped where its cells are not free: why it went back to the hand. Hides itself.
  static GameObject& BuildNoRoomWarning(Scene& scene, Transform& hud);
  static GameObject& BuildLostCountMarker(Scene& scene, Transform& hud, GameManager& gameManager);
  // Both panels start hidden; their buttons reload the game scene.
  static void BuildEndPanels(Scene& scene, Transform& hud, GameManager& gameManager);

  // The warning's animation: pop in, hold, shrink, "DisableThis".
  static std::shared_ptr<AnimatorController> WarningAnimation();
};
