#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class AudioSource;
class GameManager;

// The game's music: the menu loop while the menu shows, the battle loop while a match runs,
// with a short equal-power cross-fade between them. When the match ends the battle loop sinks
// low, so the win fanfare or the loss sting stands out over it, then the menu loop comes back
// under the outcome panel. Both loops play through the mixer group "Music", so the music switch
// of the settings mutes them wherever they are.
//
// Fades run on real time: pausing the match does not freeze the music, and fast-forward does
// not hurry a cross-fade.
class MusicController : public Component {
 public:
  Ref<GameManager> gameManager;
  Ref<AudioSource> menuMusic;
  Ref<AudioSource> battleMusic;
  float musicVolume = 0.5f;
  float crossFadeTime = 1.2f;
  // While the outcome jingle plays, the battle loop sits at this share of its level...
  float outcomeDuck = 0.2f;
  // ...for this long, before the menu loop takes over.
  float outcomeHold = 3.0f;

  void Start() override;
  void Update() override;

  // Levels of the two loops in [0, 1], before the volume; for tests and the bot's reports.
  float menuLevel() const { return menuLevel_; }
  float battleLevel() const { return battleLevel_; }

 private:
  void Targets(float& menu, float& battle) const;
  void Apply(AudioSource* source, float level);

  float menuLevel_ = 0;
  float battleLevel_ = 0;
  bool matchSeen_ = false;
  double endedAt_ = -1;
};
