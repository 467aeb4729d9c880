/*
 * Polls the game speed at each update and matches the button's colour and badge to it.
 */
#include "effects/FastForwardView.h"

#include "match/GameManager.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"

bool FastForwardView::IsOn() const {
  const float speed =
      gameManager && gameManager->gameIsPaused ? gameManager->lastTimeScale : Time::timeScale();
  // Midway between speeds 1 and 2, so neither needs an exact float match.
  return speed > 1.5f;
}

void FastForwardView::Update() {
  const bool on = IsOn();
  if (face) face->color = on ? onColor : offColor;
  if (badge && badge->activeSelf() != on) badge->SetActive(on);
}
