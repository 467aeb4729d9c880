/*
 * Mirrors one of AudioManager's two switches without keeping a state of its own. Refresh polls the
 * manager every frame, and Flip asks it to change, then redraws at once.
 */
#include "meta/SoundSwitchView.h"

#include "meta/AudioManager.h"
#include "platform/core/Scene.h"

AudioManager* SoundSwitchView::Audio() {
  if (!audioManager) audioManager = scene().FindObjectOfType<AudioManager>(true);
  return audioManager.get();
}

void SoundSwitchView::Refresh() {
  AudioManager* am = Audio();
  if (!am) return;
  const bool on = music ? am->musicOn() : am->sfxOn();
  // Refresh runs each frame, so SetActive is called only when an icon really has to change.
  if (onIcon && onIcon->activeSelf() != on) onIcon->SetActive(on);
  if (offIcon && offIcon->activeSelf() == on) offIcon->SetActive(!on);
}

void SoundSwitchView::OnEnable() {
  Refresh();
}

void SoundSwitchView::Update() {
  Refresh();
}

void SoundSwitchView::Flip() {
  AudioManager* am = Audio();
  if (!am) return;
  if (music)
    am->MusicState(!am->musicOn());
  else
    am->SFXState(!am->sfxOn());
  Refresh();
}
