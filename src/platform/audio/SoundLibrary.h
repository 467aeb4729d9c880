#pragma once
#include <memory>
#include <string_view>
#include <vector>

class AudioClip;

// Every clip of the game by name ("coin", "explosion", "music_battle" ... see SoundSynth::Names()).
//
// Two ways to make them. Build() makes every clip at once: the headless runner, tests and
// tools, whose sound logs must not depend on how fast the machine is. A window calls Begin()
// instead: every clip exists at once but is not ready (AudioClip::ready), and MakeFor() makes
// them a piece at a time after the frames, so the first frame does not wait for about a second
// of synthesis and no later frame stalls for it. A clip played before it is made plays
// nothing and is made next; the music, which its controller asks for every frame, starts once
// its loop is made. Unasked, the menu's loop comes first, the battle's last. Nothing the game
// simulates reads a clip's samples, so the game plays the same whenever they arrive.
//
// Get() builds on first use too, so a test or tool needs no set-up. Clips live until Clear()
// (or the end of the process) and survive scene loads.
class SoundLibrary {
 public:
  static void Build();
  // Hands out every clip not ready yet; MakeFor makes them. Nothing after Build.
  static void Begin();
  // Makes pieces of clips until `seconds` have gone (at least one piece while any is left);
  // a clip finished gets its device copy. True while clips remain to be made.
  static bool MakeFor(double seconds);
  // Every clip is made (after Build, or once MakeFor has made the last).
  static bool built();
  // What the making took so far: the pieces, their time in all and the longest one.
  struct Making {
    int pieces = 0;
    double ms = 0;
    double longestMs = 0;
  };
  static const Making& making();
  // Null, with a warning, for a name the library does not have.
  static std::shared_ptr<const AudioClip> Get(std::string_view name);
  // Every clip, made or not, in SoundSynth::Names() order.
  static const std::vector<std::shared_ptr<const AudioClip>>& All();
  static void Clear();
};
