#pragma once
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"

// Operations an attack clip calls at its moments. The unit builders choose them:
// a sword sends "Hit" at impact, a hammer "Hit_Hammer", an axe or bayonet turns
// its damage volume on at the start of the swing and off at its end.
struct StrikeEvents {
  std::vector<std::string> swingStart;  // the weapon starts moving towards the target
  std::vector<std::string> impact;      // the moment of contact
  std::vector<std::string> swingEnd;    // the follow-through is over
};

struct ShotEvents {
  std::vector<std::string> release;  // the arrow leaves the string, the gun fires
};

// The clip library of HumanoidRig: toy-soldier motion with a clear wind-up before
// every strike and a follow-through after it. Clips without events are built
// once and shared; attack clips are built per call because their events differ.
// Attack clips loop (a soldier keeps swinging while it is attacking); grab, land
// and a single shot play once.
class HumanoidClips {
 public:
  static ClipPtr Idle();   // breathing, a lazy weight shift
  static ClipPtr Run();    // bouncing run with pumping arms
  static ClipPtr Grab();   // lean in, reach, pull the weapon to the chest
  static ClipPtr Land();   // absorb the fall in a crouch and spring up
  static ClipPtr InAir();  // arms up and out, flailing legs
  static ClipPtr Cheer();  // jumping with both fists up
  static ClipPtr Stun();   // dizzy wobble on soft knees

  static ClipPtr SwordSlash(const StrikeEvents& events = {});
  static ClipPtr SpearThrust(const StrikeEvents& events = {});
  static ClipPtr HammerSmash(const StrikeEvents& events = {});
  static ClipPtr AxeSwing(const StrikeEvents& events = {});
  static ClipPtr ClubSwing(const StrikeEvents& events = {});  // also the bayonet swing
  static ClipPtr TorchSwing(const StrikeEvents& events = {});
  static ClipPtr BowShoot(const ShotEvents& events = {});
  // A single shot with recoil; `loop` repeats it for continuous fire.
  static ClipPtr GunShoot(const ShotEvents& events = {}, bool loop = false);
  static ClipPtr GunAim();  // holding aim, for units that time their own shots
};
