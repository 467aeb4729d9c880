#pragma once
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "platform/math/Color.h"
#include "scene/GameData.h"

class Scene;
class Transform;
class GameObject;
class Material;
class GameManager;
class CardManager;

// Recipes of the three forms of a card design: the hand card in the bottom panel, the 3D
// preview that follows the finger over the board, and the placed card with its box of
// weapons. All three are built from the design's data.
class CardFactory {
 public:
  struct Wiring {
    Ref<GameManager> gameManager;
    Ref<CardManager> cardManager;
  };

  // Height of a lying card's top face above its cells.
  static constexpr float kCardHeight = 0.56f;

  // Level 1 first, then one material per further level.
  static std::vector<std::shared_ptr<Material>> LevelMaterials(const GameData& data);
  static Template HandCard(const GameData& data, int designIndex, Wiring wiring);
  static Template PlacedCard(const GameData& data, int designIndex, Wiring wiring);
  // Preview cards are scene objects (one per design, inactive), not copies.
  static GameObject& BuildPreviewCard(Scene& scene, const GameData& data, int designIndex,
                                      Wiring wiring, Transform& parent);
  // The weapon model of a unit type, lying along its local +y.
  static GameObject& BuildWeaponModel(Scene& scene, Transform& parent, int cardType, Color accent);
  // The weapon models of the unit kinds, built into `t`; `accent` is the kind's colour.
  static void RifleModel(Scene& scene, Transform& t, Color accent);
  static void RocketTubeModel(Scene& scene, Transform& t, Color accent);
  static void LauncherModel(Scene& scene, Transform& t, Color accent);
  static void HammerModel(Scene& scene, Transform& t, Color accent);
  static void AntitankGunModel(Scene& scene, Transform& t, Color accent);
  static void FlameThrowerModel(Scene& scene, Transform& t, Color accent);
  static void SpearModel(Scene& scene, Transform& t, Color accent);
  static void SwordModel(Scene& scene, Transform& t, Color accent);
  static void BowModel(Scene& scene, Transform& t, Color accent);
  // One shared material per colour, so cards of a kind batch together.
  static std::shared_ptr<Material> Paint(Color color);
};
