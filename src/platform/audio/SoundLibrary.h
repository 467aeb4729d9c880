#pragma once
#include <memory>
#include <string_view>
#include <vector>

class AudioClip;

// Every clip of the game by name ("coin", "explosion", "music_battle" ... see SoundSynth::Names()).
//
// The host calls Build() once at start, after Audio::Init, so the synthesis and the device copies
// are made before the first frame. Get() builds on first use too, so a test or tool needs no
// set-up. Clips live until Clear() (or the end of the process) and survive scene loads.
class SoundLibrary {
 public:
  static void Build();
  static bool built();
  // Null, with a warning, for a name the library does not have.
  static std::shared_ptr<const AudioClip> Get(std::string_view name);
  static const std::vector<std::shared_ptr<const AudioClip>>& All();
  static void Clear();
};
