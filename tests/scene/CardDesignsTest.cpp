#include <set>

#include "GameSceneHarness.h"
#include "army/BoxController.h"
#include "platform/physics/Collider.h"

namespace {

using CardDesigns = GameSceneHarness;

// The cells whose volumes a card's volume meets, lifted by `lift` above where it stands.
std::set<int> CellsUnder(CardManager& cm, GameObject& card, float lift) {
  std::set<int> out;
  const Bounds b = card.GetComponent<Collider>()->bounds();
  for (size_t i = 0; i < cm.cells.size(); ++i) {
    const Bounds cell = cm.cells[i]->GetComponent<Collider>()->bounds();
    Bounds lifted = b;
    lifted.center.y += lift;
    if (lifted.Intersects(cell)) out.insert(static_cast<int>(i) + 1);
  }
  return out;
}

TEST_F(CardDesigns, EveryCardsVolumeCoversExactlyItsCellsWhenSnapped) {
  StartAt(2);
  Frame();
  const GameData& d = data();
  for (size_t i = 0; i < d.designs.size(); ++i) {
    const auto& design = d.designs[i];
    const auto& f = d.FootprintOf(design);
    std::set<int> expected;
    for (int r = 0; r < f.rows; ++r)
      for (int c = 0; c < f.columns; ++c)
        expected.insert(13 + (f.minColumn + c) - 5 * (f.minRow + r));
    ASSERT_EQ(static_cast<int>(expected.size()), design.neededCells);
    GameObject& placed = scene().Instantiate(
        cm().mainObjectsParent[i], Cell(13).transform().position(), Quaternion::identity());
    EXPECT_EQ(CellsUnder(cm(), placed, 0), expected) << design.name;
    // Lifted over the board while dragged it still meets the same cells, and cards standing there.
    EXPECT_EQ(CellsUnder(cm(), placed, data().board.mouseOffset.y), expected) << design.name;
    const Bounds standing = placed.GetComponent<Collider>()->bounds();
    Bounds lifted = standing;
    lifted.center.y += data().board.mouseOffset.y;
    EXPECT_TRUE(lifted.Intersects(standing)) << design.name;
    // As many main weapons as cells, and the record matches the design.
    auto* card = placed.GetComponent<CardController>();
    EXPECT_EQ(card->cardType, design.cardType);
    EXPECT_EQ(card->neededCells, design.neededCells);
    EXPECT_EQ(static_cast<int>(card->boxController->weapons.size()), design.neededCells)
        << design.name;
    EXPECT_EQ(card->mergeMats.size(), d.levelMaterials.size() - 1);
    EXPECT_TRUE(placed.CompareTag("Soldier"));
    scene().Destroy(placed);
    Frame();
  }
}

}  // namespace
