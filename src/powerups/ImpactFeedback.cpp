/*
 * Adds the shake and plays the sound on activation, skipping whichever is unset.
 */
#include "powerups/ImpactFeedback.h"

#include "platform/audio/AudioSource.h"
#include "platform/render/CameraShake.h"

void ImpactFeedback::OnEnable() {
  if (shake) shake->AddTrauma(trauma);
  if (audioSource && clip) audioSource->PlayOneShot(clip, volume);
}
