/*
 * Lets a game object start sounds and keeps track of the mixer voices they run on. Play uses the
 * main slot and PlayOneShot appends to a short list kept oldest first; each slot holds its clip
 * for as long as it is tracked. Update first drops voices that have ended, then passes volume and
 * screen position changes on to the rest. Losing a channel to another sound needs no special
 * handling, since the mixer then reports that voice as not playing.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace {
// A moving sound is re-placed once it has drifted this far; finer steps are not heard.
constexpr float kPanStep = 0.02f;
}  // namespace

AudioSource::~AudioSource() {
  Stop();
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) return;
  AudioMixer& mixer = Audio::Mixer();
  // The old voice is stopped before its slot is cleared; without the voice the source could no
  // longer reach that sound.
  mixer.Stop(main_.voice);
  main_ = Shot{};
  if (!clip) return;
  if (paused_) {
    // Starting anew ends the pause for what was held as well.
    for (int i = 0; i < shotCount_; ++i) mixer.Resume(shots_[i].voice);
    paused_ = false;
  }
  appliedVolume_ = volume;
  appliedPan_ = ScreenPan();
  main_.voice = mixer.Play(group, *clip, volume, loop, appliedPan_);
  // A refused play holds no clip, so Update does not take the main slot for a sounding one.
  if (main_.voice.valid()) main_.held = clip;
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  AudioMixer& mixer = Audio::Mixer();
  PruneShots();
  if (shotCount_ == kMaxOneShots) {
    // The oldest of our own shots gives way; the mixer would take one of them soon anyway.
    mixer.Stop(shots_[0].voice);
    // Shifting down keeps the oldest shot at index 0, which the next overflow relies on.
    for (int i = 1; i < shotCount_; ++i) shots_[i - 1] = std::move(shots_[i]);
    shots_[--shotCount_] = Shot{};
  }
  appliedVolume_ = volume;
  appliedPan_ = ScreenPan();
  const AudioMixer::Voice v = mixer.Play(group, *oneShot, volume * volumeScale, false, appliedPan_);
  if (!v.valid()) return;
  Shot& s = shots_[shotCount_++];
  s.voice = v;
  s.held = oneShot;
  s.scale = volumeScale;
  // A shot added during a pause waits with the others until UnPause.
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
  if (spatialBlend > 0 && (main_.held || shotCount_ > 0)) {
    const float pan = ScreenPan();
    // Compared with the pan last applied, not last frame's, so slow drift adds up: at 0.015 a
    // frame, the second frame moves the sound.
    if (std::fabs(pan - appliedPan_) >= kPanStep) ApplyPan(pan);
  }
}

float AudioSource::ScreenPan() const {
  if (!(spatialBlend > 0)) return 0;
  const Camera* camera = Camera::main();
  if (!camera) return 0;
  const Vector3 at = camera->WorldToScreenPoint(transform().position());
  const Rect view = camera->pixelRect();
  // Points not in front of the camera play in the middle; written as negations, the tests also
  // catch NaN.
  if (!(at.z > 0) || !(view.width > 0)) return 0;
  // In a view starting at 0 and 800 wide, x = 600 gives 600 / 800 * 2 - 1 = 0.5, which a blend of
  // 0.5 halves to 0.25.
  const float x = (at.x - view.x) / view.width * 2.0f - 1.0f;
  return std::clamp(x, -1.0f, 1.0f) * std::min(spatialBlend, 1.0f);
}

void AudioSource::ApplyPan(float pan) {
  AudioMixer& mixer = Audio::Mixer();
  appliedPan_ = pan;
  mixer.SetVoicePan(main_.voice, pan);
  for (int i = 0; i < shotCount_; ++i) mixer.SetVoicePan(shots_[i].voice, pan);
}

// Closes the gaps without changing the order and lets go of the clips of ended sounds. Paused
// voices still count as playing in the mixer, so a pause loses none of them.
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

void AudioSource::ApplyVolume() {
  AudioMixer& mixer = Audio::Mixer();
  appliedVolume_ = volume;
  mixer.SetVoiceGain(main_.voice, volume);
  for (int i = 0; i < shotCount_; ++i)
    mixer.SetVoiceGain(shots_[i].voice, volume * shots_[i].scale);
}
