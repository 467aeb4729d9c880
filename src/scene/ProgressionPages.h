#pragma once
#include <string>

#include "platform/core/GameObject.h"

class Button;
class GameData;
class GameManager;
class GameObject;
class MenuController;
class Scene;
class Transform;

// The menu's pages of progress between battles: the card upgrade page with its two tabs, lock
// covers and info panels; the skill tree in its scroll view; the sound settings reached from
// the home page; and the hints of the upgrade tutorial over everything.
class ProgressionPages {
 public:
  // Canvas units of the 1080 x 1920 reference, as MenuBuilder lays the pages out.
  static constexpr float kPageTop = 1920 - 190;  // the pages' top edge, from the screen bottom
  static constexpr float kPageBottom = 200;      // above the bottom bar
  static constexpr float kSlotPitchX = 330;
  static constexpr float kSlotPitchY = 375;
  static constexpr float kFirstSlotY = -505;  // centre of the first row, from the page top
  static constexpr float kSkillPitch = 250;
  static constexpr float kSkillButtonSize = 170;

  static void BuildUpgradePage(Scene& scene, GameObject& page, const GameData& data,
                               GameManager& gm, MenuController& mc);
  static void BuildSkillPage(Scene& scene, GameObject& page, const GameData& data,
                             MenuController& mc);
  // The settings button on the home page and the panel it opens; the switches' component and
  // the reminders live on an object of their own that is never hidden.
  static void BuildSettings(Scene& scene, Transform& menu, GameObject& home);
  // A "MUSIC" or "EFFECTS" row of a sound card: the caption and an on/off switch `y` below the
  // card's top; the switch's two looks come back in `on` and `off`.
  static Button& SoundSwitch(Scene& scene, Transform& card, const std::string& name,
                             const char* caption, float y, Ref<GameObject>& on,
                             Ref<GameObject>& off);
  // The same two switches on the pause curtain, so a match can be muted where it is played.
  static void BuildPauseSound(Scene& scene, Transform& pausePanel);
  static void BuildUpgradeTutorial(Scene& scene, Transform& menu, const GameData& data,
                                   MenuController& mc);

  // Where the slot at position p (in unlock order) stands: its centre from the page top.
  static float SlotX(int p) { return (p % 3 - 1) * kSlotPitchX; }
  static float SlotY(int p) { return kFirstSlotY - (p / 3) * kSlotPitchY; }
};
