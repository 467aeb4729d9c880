/*
 * Mixes two music loops from the match state. Update first notes whether a match is running or
 * when it ended, Targets turns that into a wanted level for each loop, and the current levels move
 * towards those in real time. Apply then sets the volume and starts or stops the source, so a
 * silent loop does not keep playing.
 */
#include "effects/MusicController.h"

#include <algorithm>
#include <cmath>

#include "match/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"

void MusicController::Start() {
  for (AudioSource* s : {menuMusic.get(), battleMusic.get()})
    if (s) s->loop = true;
}

void MusicController::Targets(float& menu, float& battle) const {
  menu = 1;
  battle = 0;
  if (!matchSeen_) return;
  if (gameManager && gameManager->gameIsRunning) {
    menu = 0;
    battle = 1;
    return;
  }
  // The match is over: the outcome is heard first, then the menu's calm comes back.
  const bool holding = Time::unscaledTime() - endedAt_ < outcomeHold;
  menu = holding ? 0.0f : 1.0f;
  battle = holding ? outcomeDuck : 0.0f;
}

void MusicController::Update() {
  if (gameManager && gameManager->gameIsRunning) {
    matchSeen_ = true;
    // A negative endedAt_ means no end is stamped yet, so the branch below stamps once per match
    // end.
    endedAt_ = -1;
  } else if (matchSeen_ && endedAt_ < 0) {
    endedAt_ = Time::unscaledTime();
  }
  float menu = 0, battle = 0;
  Targets(menu, battle);
  // With the default 1.2 s, a 0.06 s frame moves a level by 0.05; a zero time jumps there at once.
  const float step = crossFadeTime > 0 ? Time::unscaledDeltaTime() / crossFadeTime : 1.0f;
  auto approach = [step](float& level, float target) {
    level = level < target ? std::min(target, level + step) : std::max(target, level - step);
  };
  approach(menuLevel_, menu);
  approach(battleLevel_, battle);
  Apply(menuMusic.get(), menuLevel_);
  Apply(battleMusic.get(), battleLevel_);
}

void MusicController::Apply(AudioSource* source, float level) {
  if (!source || !source->clip) return;
  if (level <= 0) {
    if (source->isPlaying()) source->Stop();
    return;
  }
  // Equal power: halfway through a cross-fade the two loops together sound as loud as one.
  source->volume = musicVolume * Mathf::Sin(level * 1.5707963f);
  if (!source->isPlaying()) source->Play();
}
