/*
 * Start walks the entries once, skipping those above the current level, which are never hidden
 * here and so must begin inactive.
 */
#include "powerups/PowerupUnlock.h"

#include "match/GameManager.h"
#include "platform/ui/RectTransform.h"

void PowerupUnlock::Start() {
  if (!gameManager) return;
  int shown = 0;
  for (const Entry& e : buttons) {
    if (!e.button || gameManager->currentLevel < e.level) continue;
    e.button->SetActive(true);
    RectTransform& r = RectTransform::Of(*e.button);
    r.SetAnchoredPosition({r.anchoredPosition().x, firstY - pitch * static_cast<float>(shown++)});
  }
}
