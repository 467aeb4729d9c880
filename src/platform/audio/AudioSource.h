#pragma once
#include <array>
#include <memory>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

class AudioClip;

// Plays clips on an object, routed to the mixer group "Music" or "SFX".
//
// Play() starts `clip` from the beginning (restarting it if it plays) on one voice; PlayOneShot
// layers a clip on top without touching that voice, so rapid shots overlap instead of cutting
// each other off. Stop() ends both. isPlaying() is true while the main voice or any one-shot still
// sounds and the source is not paused.
//
// A source only plays while its object is active and it is enabled; becoming inactive or being
// destroyed stops it, and with playOnAwake it starts its clip again at every activation (pools
// rely on that). playOnAwake is off by default: our scene builders add the source before they
// give it a clip, and a pooled object should not make sound unless its recipe says so.
//
// Place: with spatialBlend above 0 a sound leans left or right by where its object shows on the
// main camera's screen (the left edge is all left at 1, half as much at 0.5), fixed when it
// starts and followed while it plays, so a passing engine moves across. At 0 (the default, for
// the interface and the music) and without a camera, or behind it, it plays in the middle.
//
// Volume changes reach a playing sound at the source's next Update. Every playing clip is held
// by the source until its voice ends, so replacing `clip` mid-play cannot free it under the mixer.
class AudioSource : public Component {
 public:
  static constexpr int kMaxOneShots = 8;

  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  AudioGroup group = AudioGroup::SFX;
  float spatialBlend = 0.0f;

  ~AudioSource() override;

  void Play();
  void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1.0f);
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // The pan its sounds get now: -1 left ... 1 right.
  float ScreenPan() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Shot {
    AudioMixer::Voice voice;
    std::shared_ptr<const AudioClip> held;
    float scale = 1.0f;
  };
  void PruneShots();
  void ApplyVolume();
  void ApplyPan(float pan);

  Shot main_;
  std::array<Shot, kMaxOneShots> shots_{};
  int shotCount_ = 0;
  bool paused_ = false;
  float appliedVolume_ = 1.0f;
  float appliedPan_ = 0.0f;
};
