#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "match/HordeRules.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "scene/PowerupData.h"
#include "scene/ProgressionData.h"
#include "scene/UnitsData.h"
#include "scene/VehicleData.h"

// Every designer value the scene builders hand to the game's components, read from the files
// in data/ (cards.json, levels.json, board.json, vehicles.json). The files are checked as they
// are read: a value the game cannot use stops start-up with a DataError that names the file,
// the place in it and the problem.
class GameData {
 public:
  struct UnitType {
    int type = 0;  // counted from 1
    std::string name;
    int basePrice = 0;  // coins per covered cell
    float damage = 0;   // per hit at upgrade level 1
    float upgradeAmount = 0;
    Color color;
    std::string icon;
  };
  struct LevelMaterial {
    int level = 0;
    std::string name;
    Color color;
    Color emissive;
    float smoothness = 0.3f;
  };
  // Cells as [column offset, row offset toward +z] from the anchor cell, which the card's
  // position stands on. Always a full rectangle, so one box volume covers exactly these cells.
  struct Footprint {
    int shapeType = 0;
    std::string name;
    int columns = 1, rows = 1;
    int minColumn = 0, minRow = 0;  // offsets of the rectangle's lower-left cell
    int cellCount() const { return columns * rows; }
  };
  struct CardDesign {
    std::string name;
    int cardType = 0;
    int shapeType = 0;
    int neededCells = 0;
    int footprint = 0;  // index into footprints
  };
  struct Theme {
    std::string name;
    Color ground, groundAccent;
    Color skyTop, skyHorizon, skyBottom;
    Color fog;
    Color sun;
    float fogDensity = 0.01f;
    std::vector<std::string> props;
    int propCount = 0;
  };
  struct CameraPose {
    Vector3 position;
    Vector3 eulerAngles;
  };
  // Everything about one level design, read from its own file data/levels/NN.json.
  struct LevelDesign {
    int firstCoins = 0;
    int waveCount = 0;
    int theme = 0;
    int enemiesNeeded = 0;
    std::vector<Vector3> formationSlots;  // world positions on the ground
    // Per slot, which of the level's two enemy kinds stands there: 1 the first, 2 the second.
    std::vector<int> slotKinds;
    CameraPose camera;
    // How hard the design is on top of its formation. The enemies' health grows along the
    // campaign faster than the upgrades and skills the player buys, and a kill pays less, so
    // later designs ask for more waves and more tries instead of making the player ever richer.
    float enemyHealth = 1;  // multiplies the health of every enemy, foot soldier or vehicle
    // Multiplies the damage of a foot soldier's strike: a stronger enemy wins its fights sooner
    // instead of only lasting longer, so a hard level still plays quickly.
    float enemyDamage = 1;
    float killCoins = 1;            // multiplies the coins a kill pays
    std::vector<Vector3> vehicles;  // where its cars wait, on the ground plane (y = 1)
    bool hasBase = false;           // whether a player base stands on its field, and where
    Vector3 base;
    std::vector<UnitsData::Emplacement> emplacements;  // its machine guns and flame throwers
    std::vector<Vector3> minePlaces;                   // (x, 0, z)
  };
  // One kind of enemy foot soldier. Its look and its weapon are its recipe's; these are the
  // values a designer tunes.
  struct EnemyKind {
    std::string kind;     // one of kEnemyKinds
    float health = 1000;  // at level 1
    int coins = 5;        // paid for a kill
    float chaseSpeed = 5;
    float formSpeed = 15;
    float turnSpeed = 5;
    float attackDistance = 3;
  };
  static constexpr const char* kEnemyKinds[] = {"swordsman", "spearman", "brute", "shieldbearer",
                                                "axeman"};
  struct HandSlot {
    Vector2 position;    // in the bottom panel, reference units
    float rotation = 0;  // degrees, counter-clockwise
  };
  struct Board {
    int columns = 0, rows = 0;
    Vector3 center;
    float cellMarkerSize = 0;
    Vector3 mouseOffset;
    std::vector<HandSlot> handSlots;
    int buyableCell = 0;  // cell number, 0 for none
    int cellPrice = 0;
    int addingPrice = 0;
    std::vector<Vector3> soldierPlaces;
    // World centre of cell number n (counted from 1), cells numbered row by row from the far
    // left corner.
    Vector3 CellCenter(int number) const;
  };

  // The grid pitch every board position is a multiple of.
  static constexpr float kGridSize = 2.65f;
  // The highest number of card designs the deal logic provides for.
  static constexpr int kMaxNumberOfCards = 28;
  static constexpr int kCardListCount = 5;

  std::vector<UnitType> unitTypes;
  std::vector<LevelMaterial> levelMaterials;  // entry 0 is level 1
  std::vector<Footprint> footprints;
  std::vector<CardDesign> designs;
  std::array<std::vector<int>, kCardListCount> cardLists;
  std::vector<int> cardsCountInLevel;
  std::vector<Theme> themes;
  std::vector<LevelDesign> levels;  // entry d is level design d + 1
  Board board;
  float reduceHealthFactor = 1;
  Vector3 newEnemyPlace;
  std::vector<EnemyKind> enemyKinds;
  // The power-ups (powerups.json).
  PowerupData powerups;
  ProgressionData progression;  // progression.json
  HordeRules horde;             // horde.json
  // The units that shoot (units.json).
  UnitsData units;
  VehicleData vehicles;  // vehicles.json

  // The match hands the level's two enemy kinds out slot by slot in turn, first kind, second
  // kind, first... The front half of a formation (nearest the player, the middle before the
  // flanks) takes the first kind and the back half the second, so every formation reads as two
  // ranks; the slots are put in the order that hands each its kind, and `kinds` says which.
  static void OrderSlotsByKind(std::vector<Vector3>& slots, std::vector<int>& kinds);

  const Footprint& FootprintOf(const CardDesign& d) const { return footprints[d.footprint]; }
  int PriceOf(const CardDesign& d) const {
    return unitTypes[d.cardType - 1].basePrice * d.neededCells;
  }

  // Reads and checks the files of a data directory; throws DataError.
  static GameData LoadFrom(const std::string& directory);
  // $LEGION_DATA when set, else data/ beside the executable (a build tree) or
  // ../share/legion/data from it (an installed tree), else "data".
  static std::string DefaultDirectory();
  // Makes the data of `directory` the current data. False with one line in *error when it
  // cannot be used; the current data stays as it was.
  static bool Use(const std::string& directory, std::string* error);
  // The directory the current data was read from (empty before any was used).
  static const std::string& CurrentDirectory();
  // The current data, loaded from DefaultDirectory() on first use (a bad file stops the
  // program with its message).
  static const GameData& Current();

 private:
  static std::shared_ptr<const GameData>& CurrentSlot();
  static std::string& CurrentDirectorySlot();
};
