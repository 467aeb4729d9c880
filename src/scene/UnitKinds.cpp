#include "scene/UnitKinds.h"

#include <utility>

#include "platform/anim/HumanoidClips.h"
#include "scene/CardFactory.h"
#include "scene/ModelPictures.h"
#include "scene/SoldierTemplates.h"

namespace {

// A sword or a club sends its hit at the moment of contact; a bayonet or an axe turns the
// soldier's damage volume on for the swing instead. Made when first asked for, like the table,
// so nothing depends on the order in which files set up their statics.
const StrikeEvents& Hit() {
  static const StrikeEvents events{{}, {"Hit", "SlashEffect"}, {}};
  return events;
}
const StrikeEvents& Sweep() {
  static const StrikeEvents events{{"EnableAxeHitter"}, {"SlashEffect"}, {"DisableAxehitter"}};
  return events;
}

std::deque<UnitKind> BuiltIn() {
  using S = SoldierTemplates;
  using C = CardFactory;
  using U = CardUnitsBuilder;
  using Slash = UnitKind::Slash;
  // Each kind's face is its own soldier's picture.
  auto face = [](int type) { return UnitKind::Face{ModelPictures::UnitPicture(type), ""}; };
  std::deque<UnitKind> rows;
  rows.push_back({.type = 1,
                  .name = "Rifleman",
                  .face = face(1),
                  .hand = S::kMainHand,
                  .blowSound = "sword_hit",
                  .strike = [] { return HumanoidClips::ClubSwing(Sweep()); },  // the bayonet
                  .cardWeapon = C::RifleModel,
                  .heldWeapon = S::HeldRifle,
                  .cardUnits = UnitKind::CardUnits{"rifleman", 1, 2, true, U::Riflemen}});
  rows.push_back({.type = 2,
                  .name = "Rocketman",
                  .face = face(2),
                  .hand = S::kMainHand,
                  .blowSound = "club_bonk",
                  .strike = [] { return HumanoidClips::ClubSwing(Hit()); },  // the tube as a club
                  .cardWeapon = C::RocketTubeModel,
                  .heldWeapon = S::HeldRocketTube,
                  .cardUnits = UnitKind::CardUnits{"rocketman", 2, 3, true, U::Rocketmen}});
  rows.push_back({.type = 3,
                  .name = "Rocket launcher",
                  .face = face(3),
                  .hand = S::kMainHand,
                  .blowSound = "axe_chop",
                  .strike = [] { return HumanoidClips::AxeSwing(Sweep()); },
                  .cardWeapon = C::LauncherModel,
                  .heldWeapon = S::HeldAxe,
                  .cardUnits = UnitKind::CardUnits{"launcher", 1, 1, true, U::Launcher}});
  // The hammer stuns: its blow raises dust and sparks.
  rows.push_back({.type = 4,
                  .name = "Hammer warrior",
                  .face = face(4),
                  .hand = S::kMainHand,
                  .blowSound = "hammer_thump",
                  .strike =
                      [] {
                        return HumanoidClips::HammerSmash(
                            {{}, {"Hit_Hammer", "SlashEffect", "SlashEffect2"}, {}});
                      },
                  .slash = Slash::Dust,
                  .slash2 = Slash::Sparks,
                  .cardWeapon = C::HammerModel,
                  .heldWeapon = S::HeldHammer,
                  .cardUnits = std::nullopt});
  rows.push_back({.type = 5,
                  .name = "Antitank",
                  .face = face(5),
                  .hand = S::kMainHand,
                  .blowSound = "club_bonk",
                  .strike = [] { return HumanoidClips::ClubSwing(Hit()); },  // the wrench
                  .cardWeapon = C::AntitankGunModel,
                  .heldWeapon = S::HeldWrench,
                  .cardUnits = UnitKind::CardUnits{"antitank", 1, 1, true, U::Antitank}});
  // The flame unit burns what is in reach instead of firing rounds.
  rows.push_back({.type = 6,
                  .name = "Flame unit",
                  .face = face(6),
                  .hand = S::kMainHand,
                  .blowSound = "torch_swoosh",
                  .strike = [] { return HumanoidClips::TorchSwing(Hit()); },
                  .slash = Slash::Flame,
                  .cardWeapon = C::FlameThrowerModel,
                  .heldWeapon = S::HeldTorch,
                  .cardUnits = UnitKind::CardUnits{"flame", 1, 1, false, U::FlameUnit}});
  rows.push_back({.type = 7,
                  .name = "Spearman",
                  .face = face(7),
                  .hand = S::kMainHand,
                  .blowSound = "spear_thrust",
                  .strike = [] { return HumanoidClips::SpearThrust(Hit()); },
                  .cardWeapon = C::SpearModel,
                  .heldWeapon = S::HeldSpear,
                  .cardUnits = std::nullopt});
  // The shield lies beside the sword on the card and flies to the same soldier.
  rows.push_back({.type = 8,
                  .name = "Sword and shield",
                  .face = face(8),
                  .hand = S::kMainHand,
                  .blowSound = "sword_clash",
                  .strike = [] { return HumanoidClips::SwordSlash(Hit()); },
                  .cardWeapon = C::SwordModel,
                  .heldWeapon = S::HeldSword,
                  .cardExtra = S::CardShield,
                  .cardUnits = std::nullopt});
  // The bow is held upright in the off hand and looses arrows; its shots raise nothing.
  rows.push_back({.type = 9,
                  .name = "Archer",
                  .face = face(9),
                  .hand = S::kOffHand,
                  .blowSound = "bow_twang",
                  .strike = [] { return HumanoidClips::BowShoot({{"Shoot"}}); },
                  .slash = Slash::None,
                  .cardWeapon = C::BowModel,
                  .heldWeapon = S::HeldBow,
                  .cardUnits = std::nullopt});
  return rows;
}

std::deque<UnitKind>& Rows() {
  static std::deque<UnitKind> rows = BuiltIn();
  return rows;
}

int& RevisionCount() {
  static int revision = 0;
  return revision;
}

}  // namespace

const std::deque<UnitKind>& UnitKinds::All() {
  return Rows();
}

const UnitKind* UnitKinds::Of(int type) {
  const std::deque<UnitKind>& rows = Rows();
  return type >= 1 && type <= static_cast<int>(rows.size()) ? &rows[type - 1] : nullptr;
}

int UnitKinds::Revision() {
  return RevisionCount();
}

bool UnitKinds::Register(UnitKind kind) {
  if (kind.type != Count() + 1 || !kind.strike || !kind.cardWeapon || !kind.heldWeapon ||
      (kind.cardUnits && !kind.cardUnits->build))
    return false;
  Rows().push_back(std::move(kind));
  ++RevisionCount();
  return true;
}

bool UnitKinds::Unregister(int type) {
  static const int builtIn = static_cast<int>(BuiltIn().size());
  if (type != Count() || type <= builtIn) return false;
  Rows().pop_back();
  ++RevisionCount();
  return true;
}
