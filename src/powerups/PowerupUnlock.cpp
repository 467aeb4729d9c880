/*
 * Switches on the buttons whose level is reached; locked ones must start inactive.
 */
#include "powerups/PowerupUnlock.h"

#include "match/GameManager.h"

void PowerupUnlock::Start() {
  if (!gameManager) return;
  for (const Entry& e : buttons)
    if (e.button && gameManager->currentLevel >= e.level) e.button->SetActive(true);
}
