#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scene/GameData.h"

namespace {

struct SlotCase {
  const char* name;
  std::vector<Vector3> slots;
  std::vector<Vector3> ordered;  // what the match spawns at, in turn
  std::vector<int> kinds;
};

void PrintTo(const SlotCase& c, std::ostream* os) {
  *os << c.name;
}

class OrderSlotsByKind : public ::testing::TestWithParam<SlotCase> {};

TEST_P(OrderSlotsByKind, FrontHalfTakesTheFirstKindInTurnWithTheBackHalf) {
  const SlotCase& c = GetParam();
  std::vector<Vector3> slots = c.slots;
  std::vector<int> kinds;
  GameData::OrderSlotsByKind(slots, kinds);
  ASSERT_EQ(slots.size(), c.ordered.size());
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], c.ordered[i]) << i;
  EXPECT_EQ(kinds, c.kinds);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OrderSlotsByKind,
    ::testing::Values(
        // One line: the middle three hold the first kind, the flanks the second.
        SlotCase{"line",
                 {{-6, 1, 70}, {-3, 1, 70}, {0, 1, 70}, {3, 1, 70}, {6, 1, 70}},
                 {{0, 1, 70}, {-6, 1, 70}, {-3, 1, 70}, {6, 1, 70}, {3, 1, 70}},
                 {1, 2, 1, 2, 1}},
        // Two rows: the row nearer the player is the first kind's, whatever the data order.
        SlotCase{"block",
                 {{-3, 1, 73}, {0, 1, 73}, {3, 1, 73}, {-3, 1, 70}, {0, 1, 70}, {3, 1, 70}},
                 {{0, 1, 70}, {0, 1, 73}, {-3, 1, 70}, {-3, 1, 73}, {3, 1, 70}, {3, 1, 73}},
                 {1, 2, 1, 2, 1, 2}},
        // A wedge's tip and second row lead; its base follows.
        SlotCase{"wedge",
                 {{0, 1, 0}, {-1.5f, 1, 3}, {1.5f, 1, 3}, {-3, 1, 6}, {0, 1, 6}, {3, 1, 6}},
                 {{0, 1, 0}, {0, 1, 6}, {-1.5f, 1, 3}, {-3, 1, 6}, {1.5f, 1, 3}, {3, 1, 6}},
                 {1, 2, 1, 2, 1, 2}},
        SlotCase{"single", {{2, 1, 5}}, {{2, 1, 5}}, {1}}, SlotCase{"empty", {}, {}, {}}));

// Every shipped design reads as two ranks: nothing of the second kind stands before the first.
TEST(FormationData, EveryDesignHandsOutItsKindsInTurnFrontRankFirst) {
  const GameData& d = GameData::Current();
  for (size_t i = 0; i < d.levels.size(); ++i) {
    const GameData::LevelDesign& l = d.levels[i];
    SCOPED_TRACE("design " + std::to_string(i + 1));
    ASSERT_EQ(l.slotKinds.size(), l.formationSlots.size());
    float firstBack = -1e9f, secondFront = 1e9f;
    for (size_t k = 0; k < l.slotKinds.size(); ++k) {
      EXPECT_EQ(l.slotKinds[k], k % 2 == 0 ? 1 : 2) << k;
      const float z = l.formationSlots[k].z;
      if (l.slotKinds[k] == 1)
        firstBack = std::max(firstBack, z);
      else
        secondFront = std::min(secondFront, z);
    }
    EXPECT_LE(firstBack, secondFront + 0.01f);
  }
}

}  // namespace
