#pragma once
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameManager;
class Text;

// The warning shown at the end of every wave but the last: how many attempts remain, with one
// icon per wave of the level, the used ones crossed out.
class AttemptWarning : public Component {
 public:
  int totalAttempts = 0;
  std::vector<Ref<GameObject>> attempts;
  Ref<GameManager> gameManager;
  Ref<Text> attmeptText;
  Ref<Text> waveText;
  int attemptIndex = 0;

  void Awake() override;
  void OnEnable() override;

  // Crosses out the next attempt icon; the warning's own animation calls it once per showing.
  void SetAttempts();
  // Every attempt is available again: a cleared horde wave refills its launches.
  void Refill();

  std::span<const Callable> Callables() const override;
};
