/*
 * Applies the stored sound choices at scene start and carries out later switches. Each switch
 * updates icons, mixer and store together, and the off icon doubles as the state that musicOn and
 * sfxOn read back.
 */
#include "meta/AudioManager.h"

#include "match/StoredValues.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Haptics.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/SceneParts.h"

void AudioManager::Start() {
  if (!PlayerPrefs::HasKey("MusicState")) {
    // First run: both on, as the scene starts.
    PlayerPrefs::SetInt("MusicState", 1);
    PlayerPrefs::SetInt("SFXState", 1);
    PlayerPrefs::Save();
    Haptics::SetOn(true);
    return;
  }
  // The phone's buzzes go with the effects, as the effects were left.
  Haptics::SetOn(StoredValues::Flag("SFXState", 1) != 0);
  // Only an off choice needs applying, because the scene starts with both on. The call also writes
  // the same value back to the store.
  if (StoredValues::Flag("MusicState", 1) == 0) MusicState(false);
  if (StoredValues::Flag("SFXState", 1) == 0) SFXState(false);
}

void AudioManager::MusicState(bool state) {
  Show(musicOnIcon, state);
  Show(musicOffIcon, !state);
  Audio::Mixer().SetFloat("Music", state ? kOnDecibels : kOffDecibels);
  PlayerPrefs::SetInt("MusicState", state ? 1 : 0);
  PlayerPrefs::Save();
}

void AudioManager::SFXState(bool state) {
  Show(SFXOnIcon, state);
  Show(SFXOffIcon, !state);
  Audio::Mixer().SetFloat("SFX", state ? kOnDecibels : kOffDecibels);
  Haptics::SetOn(state);
  PlayerPrefs::SetInt("SFXState", state ? 1 : 0);
  PlayerPrefs::Save();
}

// The off icon decides; without one the switch counts as on, so a flip would turn the music off.
bool AudioManager::musicOn() const {
  return !musicOffIcon || !musicOffIcon->activeSelf();
}
bool AudioManager::sfxOn() const {
  return !SFXOffIcon || !SFXOffIcon->activeSelf();
}
