/*
 * Turns a component's clip, volume and group into mixer voices: one main voice and a packed array
 * of overlapping one-shots, oldest first. Each Shot keeps a reference to its clip next to the
 * voice. Whether a voice still sounds is asked of the mixer, which ignores voices that have lost
 * their channel, so stale ones can be passed to it freely. Update lets go of finished voices and
 * reapplies the volume when it differs from the last applied one.
 */
#include "platform/audio/AudioSource.h"

#include <utility>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"

AudioSource::~AudioSource() {
  Stop();
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) return;
  AudioMixer& mixer = Audio::Mixer();
  // The old main voice ends even when there is no clip to start, so Play with a null clip silences
  // it.
  mixer.Stop(main_.voice);
  main_ = Shot{};
  if (!clip) return;
  if (paused_) {
    // Starting anew ends the pause for what was held as well.
    for (int i = 0; i < shotCount_; ++i) mixer.Resume(shots_[i].voice);
    paused_ = false;
  }
  appliedVolume_ = volume;
  main_.voice = mixer.Play(group, *clip, volume, loop);
  // A refused play leaves main_ empty. PruneShots relies on held being set only for a voice that
  // started.
  if (main_.voice.valid()) main_.held = clip;
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  AudioMixer& mixer = Audio::Mixer();
  PruneShots();
  // Pruning came first, so a full array means eight shots that still have sound left. Slot 0 is
  // the oldest because new shots are appended and pruning keeps their order.
  if (shotCount_ == kMaxOneShots) {
    // The oldest of our own shots gives way; the mixer would take one of them soon anyway.
    mixer.Stop(shots_[0].voice);
    for (int i = 1; i < shotCount_; ++i) shots_[i - 1] = std::move(shots_[i]);
    shots_[--shotCount_] = Shot{};
  }
  appliedVolume_ = volume;
  const AudioMixer::Voice v = mixer.Play(group, *oneShot, volume * volumeScale, false);
  if (!v.valid()) return;
  Shot& s = shots_[shotCount_++];
  s.voice = v;
  s.held = oneShot;
  s.scale = volumeScale;
  // A shot fired during a pause takes its channel now but is held there until UnPause.
  if (paused_) mixer.Pause(v);
}

void AudioSource::Stop() {
  AudioMixer& mixer = Audio::Mixer();
  mixer.Stop(main_.voice);
  main_ = Shot{};
  for (int i = 0; i < shotCount_; ++i) {
    mixer.Stop(shots_[i].voice);
    shots_[i] = Shot{};
  }
  shotCount_ = 0;
  // Stopping also ends a pause, so the next Play or PlayOneShot is heard at once.
  paused_ = false;
}

void AudioSource::Pause() {
  if (paused_) return;
  AudioMixer& mixer = Audio::Mixer();
  paused_ = true;
  mixer.Pause(main_.voice);
  for (int i = 0; i < shotCount_; ++i) mixer.Pause(shots_[i].voice);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  AudioMixer& mixer = Audio::Mixer();
  paused_ = false;
  mixer.Resume(main_.voice);
  for (int i = 0; i < shotCount_; ++i) mixer.Resume(shots_[i].voice);
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  const AudioMixer& mixer = Audio::Mixer();
  if (mixer.IsPlaying(main_.voice)) return true;
  for (int i = 0; i < shotCount_; ++i)
    if (mixer.IsPlaying(shots_[i].voice)) return true;
  return false;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::Update() {
  PruneShots();
  if (volume != appliedVolume_) ApplyVolume();
}

// Slides the live shots to the front in order and clears the rest, which releases their clips.
// Paused voices still count as playing in the mixer, so a pause does not lose them.
void AudioSource::PruneShots() {
  const AudioMixer& mixer = Audio::Mixer();
  int kept = 0;
  for (int i = 0; i < shotCount_; ++i) {
    if (mixer.IsPlaying(shots_[i].voice)) {
      if (kept != i) shots_[kept] = std::move(shots_[i]);
      ++kept;
    }
  }
  for (int i = kept; i < shotCount_; ++i) shots_[i] = Shot{};
  shotCount_ = kept;
  if (main_.held && !mixer.IsPlaying(main_.voice)) main_ = Shot{};
}

// Each one-shot keeps its own scale: with volume 0.5 and scale 0.6 its voice gets 0.3.
void AudioSource::ApplyVolume() {
  AudioMixer& mixer = Audio::Mixer();
  appliedVolume_ = volume;
  mixer.SetVoiceGain(main_.voice, volume);
  for (int i = 0; i < shotCount_; ++i)
    mixer.SetVoiceGain(shots_[i].voice, volume * shots_[i].scale);
}
