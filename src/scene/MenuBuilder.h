#pragma once
#include <vector>

class CardManager;
class GameData;
class GameManager;
class GameObject;
class MenuController;
class Scene;

// The main menu: the wallet at the top, three pages switched by the bottom bar (upgrades, home,
// skill tree), the home page's level, reward and play button, the new-card panel with one child
// per card type a level can unlock, and the money and gem pictures that fly to the wallet after
// a win.
class MenuBuilder {
 public:
  struct Built {
    MenuController* controller = nullptr;
    GameObject* root = nullptr;
  };

  static constexpr int kPageCount = 3;
  static constexpr int kHomePage = 1;
  static constexpr int kMoneyPictures = 8;
  static constexpr int kGemPictures = 6;
  // Reference units per second of a reward picture's flight.
  static constexpr float kPictureSpeed = 2400;

  static Built Build(Scene& scene, const GameData& data, GameManager& gameManager,
                     CardManager* cardManager);

  // Card types in the order the first card list first deals them: the order in which a player
  // meets them, and the order of the new-card panel's children from the third type on.
  static std::vector<int> UnlockOrder(const GameData& data);
  // Per level design, how many card types its deal pool holds.
  static std::vector<int> UnlockedCounts(const GameData& data);
};
