/*
 * Holds one process-wide list of synthesised clips, filled by running each of SoundSynth's names
 * through Make and preloading the result. Get and All go through Build, so the list is filled
 * again if they are called after Clear.
 */
#include "platform/audio/SoundLibrary.h"

#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/Debug.h"

namespace {
struct Library {
  std::vector<std::shared_ptr<const AudioClip>> clips;
  bool built = false;
};

// Kept alive through exit like the audio state, so no clip outlives the backend it refers to.
Library& Lib() {
  static Library* lib = new Library;
  return *lib;
}
}  // namespace

void SoundLibrary::Build() {
  Library& lib = Lib();
  if (lib.built) return;
  for (std::string_view name : SoundSynth::Names()) {
    std::shared_ptr<const AudioClip> clip = SoundSynth::Make(name);
    Audio::Preload(*clip);
    // Variants are clips of their own, so each needs its own preload.
    for (const auto& variant : clip->variants()) Audio::Preload(*variant);
    lib.clips.push_back(std::move(clip));
  }
  lib.built = true;
}

bool SoundLibrary::built() {
  return Lib().built;
}

std::shared_ptr<const AudioClip> SoundLibrary::Get(std::string_view name) {
  Build();
  for (const auto& clip : Lib().clips)
    if (clip->name() == name) return clip;
  Debug::LogWarning("SoundLibrary: no clip named \"" + std::string(name) + "\"");
  return nullptr;
}

// The reference is to the live list, so Clear empties it for whoever still holds it.
const std::vector<std::shared_ptr<const AudioClip>>& SoundLibrary::All() {
  Build();
  return Lib().clips;
}

void SoundLibrary::Clear() {
  Library& lib = Lib();
  lib.clips.clear();
  lib.built = false;
}
