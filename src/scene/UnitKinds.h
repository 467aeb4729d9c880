#pragma once
#include <deque>
#include <optional>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/math/Color.h"
#include "scene/CardUnitsBuilder.h"

class GameObject;
class Scene;
class Transform;
class WeaponController;

// One kind of unit a card deals: everything the scene builders make differently for it, in one
// row. The card type number is the row's key; the designer values of a kind (price, damage,
// colour, reach) stay in the data files, which must name exactly the kinds this table builds.
struct UnitKind {
  // The picture on the kind's face on its hand card, in the menus and the upgrade pages: an
  // icon of the interface atlas (the kind's soldier, rendered from its model: ModelPictures),
  // and a second, smaller one drawn in its middle (empty for none).
  struct Face {
    std::string icon;
    std::string mark;
  };
  // A particle effect an attack clip plays at one of its moments (SlashEffect, SlashEffect2).
  enum class Slash { None, Sparks, Flame, Dust };
  // The standing units its placed card carries and shoots with.
  struct CardUnits {
    std::string unit;  // the name units.json gives them
    int minCount = 1, maxCount = 1;
    bool firesRounds = true;  // keeps a pool of rounds (a flame unit burns instead)
    void (*build)(const CardUnitsBuilder::Site&) = nullptr;
  };

  int type = 0;  // the card type, counted from 1
  std::string name;
  Face face;
  // The soldier's mount that holds its weapon: SoldierTemplates::kMainHand or kOffHand.
  int hand = 0;
  std::string blowSound;          // what one of its blows sounds like
  ClipPtr (*strike)() = nullptr;  // the soldier's attack clip, with the moments it calls
  Slash slash = Slash::Sparks;    // played by SlashEffect
  Slash slash2 = Slash::None;     // played by SlashEffect2
  // The weapon on the card, lying along `weapon`'s +y; `accent` is the kind's colour.
  void (*cardWeapon)(Scene&, Transform& weapon, Color accent) = nullptr;
  // The weapon in the soldier's hand, modelled along the mount's +y.
  void (*heldWeapon)(Scene&, Transform& held) = nullptr;
  // A second weapon lying beside the main one on the card (a shield), flying to the same
  // soldier; null for kinds without one. `main` is null on a preview card.
  GameObject* (*cardExtra)(Scene&, Transform& slot, const UnitKind&,
                           WeaponController* main) = nullptr;
  std::optional<CardUnits> cardUnits;  // none: its placed card carries no units
};

// The table of unit kinds, in type order. The game's kinds are built in; a test may add one
// of its own after them and take it away again.
class UnitKinds {
 public:
  static const std::deque<UnitKind>& All();
  static int Count() { return static_cast<int>(All().size()); }
  // Null for a type no row has.
  static const UnitKind* Of(int type);
  // Counts every change to the table, so what is built once per kind knows to build again.
  static int Revision();

  // Adds a row after the last; false (and nothing added) unless its type is the next number
  // and it has the builders every kind needs.
  static bool Register(UnitKind kind);
  // Takes away the last row when it has `type`.
  static bool Unregister(int type);
};
