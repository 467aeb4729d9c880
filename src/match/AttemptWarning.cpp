/*
 * Keeps the count of used attempts in step with the icons. Awake takes the number of waves from
 * the game manager and shows that many icons; each time the warning is enabled it writes the count
 * and then crosses out an icon, which moves attemptIndex on.
 */
#include "match/AttemptWarning.h"

#include <string>

#include "match/Attempt.h"
#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

std::span<const Callable> AttemptWarning::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(AttemptWarning, SetAttempts)};
  return table;
}

void AttemptWarning::Awake() {
  if (!gameManager) gameManager = scene().FindObjectOfType<GameManager>(true);
  if (!attmeptText) attmeptText = GetComponentInChildren<Text>(true);
  if (gameManager) {
    // Levels count from 1 and the list from 0. Outside the list, totalAttempts keeps the value it
    // was given.
    const int d = gameManager->shadowLevel - 1;
    const auto& waves = gameManager->waveCountInLevels;
    if (d >= 0 && d < static_cast<int>(waves.size())) totalAttempts = waves[d];
  }
  for (int i = 0; i < totalAttempts && i < static_cast<int>(attempts.size()); ++i)
    if (attempts[i]) attempts[i]->SetActive(true);
}

void AttemptWarning::OnEnable() {
  // The attempt just lost is not yet in attemptIndex, hence the extra 1: with 3 in total, the
  // first showing reads 2/3.
  const int remain = totalAttempts - attemptIndex - 1;
  const std::string count = std::to_string(remain) + "/" + std::to_string(totalAttempts);
  if (attmeptText) attmeptText->SetText(count + " attempts remain");
  if (waveText) waveText->SetText(count);
  // The shields say what the line says from the moment it shows: the wave just lost is
  // crossed out at once, leaving one whole shield per attempt that remains.
  SetAttempts();
}

void AttemptWarning::SetAttempts() {
  if (attemptIndex < 0 || attemptIndex >= static_cast<int>(attempts.size())) return;
  if (attempts[attemptIndex])
    if (auto* icon = attempts[attemptIndex]->GetComponent<Attempt>()) icon->ChangeIcon();
  // The index moves on even when the icon is missing, so later icons still match their waves.
  attemptIndex += 1;
}

void AttemptWarning::Refill() {
  attemptIndex = 0;
  for (const Ref<GameObject>& a : attempts)
    if (a)
      if (auto* icon = a->GetComponent<Attempt>()) {
        if (icon->enabledIcon) icon->enabledIcon->SetActive(true);
        if (icon->disabledIcon) icon->disabledIcon->SetActive(false);
      }
}
