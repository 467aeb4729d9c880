/*
 * Holds the one mixer and the backend it plays through, shared by all the static calls. Init picks
 * a real or a silent backend and attaches it; until then, and after Shutdown, there is no backend
 * and clip calls do nothing.
 */
#include "platform/audio/Audio.h"

#include <memory>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Debug.h"

namespace {
struct AudioState {
  AudioMixer mixer;
  std::unique_ptr<AudioBackend> backend;
  bool silent = true;
};

// Never destroyed: clips held in other statics may release themselves during exit, after any
// ordinary static here would already be gone.
AudioState& State() {
  static AudioState* state = new AudioState;
  return *state;
}
}  // namespace

// Can be called again: the old backend goes first. If sound fails to open, the silent backend
// steps in, so the result tells whether there is real sound, not whether Init worked.
bool Audio::Init(bool silent) {
  Shutdown();
  AudioState& s = State();
  if (!silent) {
    std::string error;
    s.backend = SdlAudioBackend::Open(&error);
    if (!s.backend) Debug::LogWarning("audio: " + error + "; running without sound");
  }
  s.silent = !s.backend;
  if (!s.backend) s.backend = std::make_unique<SilentAudioBackend>(AudioMixer::kChannelCount);
  s.mixer.Attach(s.backend.get());
  return !s.silent;
}

// The mixer is given a raw pointer, so it is detached before the backend is destroyed.
void Audio::Shutdown() {
  AudioState& s = State();
  if (!s.backend) return;
  s.mixer.Attach(nullptr);
  s.backend.reset();
  s.silent = true;
}

bool Audio::initialised() {
  return State().backend != nullptr;
}

bool Audio::silent() {
  return State().silent;
}

const char* Audio::driverName() {
  AudioState& s = State();
  return s.backend ? s.backend->Name() : "none";
}

AudioMixer& Audio::Mixer() {
  return State().mixer;
}

AudioBackend* Audio::Backend() {
  return State().backend.get();
}

void Audio::Preload(const AudioClip& clip) {
  if (AudioBackend* b = Backend()) b->Prepare(clip);
}

void Audio::ReleaseClip(uint64_t clipId) {
  if (AudioBackend* b = Backend()) b->ReleaseClip(clipId);
}
