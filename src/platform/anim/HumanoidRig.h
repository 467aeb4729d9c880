#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/RagdollDescription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/math/Color.h"

// A low-poly toy soldier built from primitive meshes: pelvis, chest, head (and
// helmet), upper and lower arms, fists, upper and lower legs, feet, plus empty
// mount points for what it carries. Sits on the rig's root object ("Rig"), which
// `Create` puts under the given parent.
//
// Shape: standing, the figure is about 2 units tall (2 x scale) with its feet at
// y = -1 in the parent's space whatever the scale, so a soldier whose origin
// stands at y = 1 has its feet on the ground. Every part's origin is its joint,
// and at rest every part has identity rotation: a clip's rotation keys are the
// joint's local Euler angles. Arms and legs hang along -y; a negative x angle
// swings a limb forward, a positive one back; knees bend with positive x, elbows
// with negative x; on the right side a positive z raises the arm outwards (on the
// left a negative z does); a positive x bows chest or head forward.
//
// Mounts: "RightHand" and "LeftHand" sit in the fists with +y along the grip out
// of the thumb side (a blade, shaft or bow modelled along +y points forward from
// a hanging arm) and +z out of the bottom of the fist along the forearm (a gun
// barrel modelled along +z continues the forearm). "Back" sits between the
// shoulder blades, +y up.
class HumanoidRig : public Component {
 public:
  enum class Physique { Regular, Brute, Slim };
  enum class Helmet { None, Cap, Dome, Spiked, Horned };

  struct Style {
    Color body = Color::Hex(0x2F6FE0);  // jacket; legs a shade darker unless given
    Color skin = Color::Hex(0xF2C9A0);
    std::optional<Color> legs;
    Color boots = Color::Hex(0x3A2A1E);
    Helmet helmet = Helmet::None;
    std::optional<Color> helmetColor;  // default: a darker shade of the body
    Physique physique = Physique::Regular;
    float scale = 1.0f;
    bool eyes = true;
  };
  static constexpr Color kPlayerBlue = Color::Hex(0x2F6FE0);
  static constexpr Color kEnemyRed = Color::Hex(0xD8342C);
  static constexpr Color kEnemyDarkRed = Color::Hex(0x8E1F1B);

  // Part names, for clips and for code that looks parts up.
  static constexpr std::string_view kRoot = "Rig";
  static constexpr std::string_view kPelvis = "Pelvis";
  static constexpr std::string_view kChest = "Chest";
  static constexpr std::string_view kHead = "Head";
  static constexpr std::string_view kLeftUpperArm = "LeftUpperArm";
  static constexpr std::string_view kLeftLowerArm = "LeftLowerArm";
  static constexpr std::string_view kLeftFist = "LeftFist";
  static constexpr std::string_view kRightUpperArm = "RightUpperArm";
  static constexpr std::string_view kRightLowerArm = "RightLowerArm";
  static constexpr std::string_view kRightFist = "RightFist";
  static constexpr std::string_view kLeftUpperLeg = "LeftUpperLeg";
  static constexpr std::string_view kLeftLowerLeg = "LeftLowerLeg";
  static constexpr std::string_view kLeftFoot = "LeftFoot";
  static constexpr std::string_view kRightUpperLeg = "RightUpperLeg";
  static constexpr std::string_view kRightLowerLeg = "RightLowerLeg";
  static constexpr std::string_view kRightFoot = "RightFoot";
  static constexpr std::string_view kRightHandMount = "RightHand";
  static constexpr std::string_view kLeftHandMount = "LeftHand";
  static constexpr std::string_view kBackMount = "Back";
  // Every jointed part (not the mounts), parents before children.
  static std::span<const std::string_view> PartNames();

  // The figure is drawn with a stand-in of a few parts below this height on screen, in the
  // camera's pixels, and as a single dot-sized piece below the second (see LodGroup).
  static constexpr float kStandInBelowPixels = 64.0f;
  // Below this the stand-in leaves the gear's minor parts (LodGroup::minorPartShare).
  static constexpr float kFarStandInBelowPixels = 56.0f;
  static constexpr float kDotBelowPixels = 14.0f;
  // How many times the renderer's detail tolerance the stand-in's and the dot's pieces may
  // stray from their true shapes (see LodGroup::toleranceScales).
  static constexpr float kStandInTolerance = 1.5f;
  static constexpr float kDotTolerance = 2.0f;

  // Builds the figure under `parent` and returns the rig component on its root.
  static HumanoidRig& Create(Transform& parent, const Style& style);

  // A part or mount by name; null if there is none (or it was destroyed).
  Transform* Part(std::string_view name) const;
  const RagdollDescription& ragdoll() const { return ragdoll_; }
  const Style& style() const { return style_; }

 private:
  std::vector<std::pair<std::string, Ref<Transform>>> parts_;
  RagdollDescription ragdoll_;
  Style style_;
};
