// A unit kind the game does not ship, added the way a new kind is added: one row in the table
// of unit kinds, and its entries in the data files (here a copy of data/). The real game scene
// then deals its card, places it with its weapon and its standing units, arms a soldier with
// it, throws him and he fights with the kind's own strike and damage.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "GameSceneHarness.h"
#include "army/Forces/RiflemanController.h"
#include "army/SoldierController.h"
#include "enemies/HealthControllerEnemy.h"
#include "launch/CatapultController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidClips.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"
#include "scene/CardUnitsBuilder.h"
#include "scene/MeshPart.h"
#include "scene/SoldierTemplates.h"
#include "scene/UnitKinds.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDrummer = 10;
// Three times the rifleman's damage and upgrade, and nobody else's.
constexpr float kDrummerDamage = 135;
constexpr float kDrummerUpgrade = 27;

void DrumModel(Scene& scene, Transform& t, Color accent) {
  MeshPart(scene, t, "Drum", Mesh::Cylinder(), accent, {0, 0, 0}, {0.7f, 0.4f, 0.7f});
}
void HeldDrumstick(Scene& scene, Transform& t) {
  MeshPart(scene, t, "Drumstick", Mesh::Cylinder(), Color::white(), {0, 0.4f, 0},
           {0.05f, 0.8f, 0.05f});
}
ClipPtr DrumBeat() {
  return HumanoidClips::ClubSwing({{}, {"Hit", "SlashEffect"}, {}});
}

UnitKind Drummer() {
  return {.type = kDrummer,
          .name = "Drummer",
          .face = {"star", ""},
          .hand = SoldierTemplates::kMainHand,
          .blowSound = "club_bonk",
          .strike = DrumBeat,
          .cardWeapon = DrumModel,
          .heldWeapon = HeldDrumstick,
          // Its card carries a rifleman of its own name.
          .cardUnits = UnitKind::CardUnits{"drummer", 1, 1, true, CardUnitsBuilder::Riflemen}};
}

nlohmann::json Read(const fs::path& file) {
  nlohmann::json j;
  std::ifstream(file) >> j;
  return j;
}
void Write(const fs::path& file, const nlohmann::json& j) {
  std::ofstream(file) << j.dump(2);
}

class NewUnitKindScenario : public GameSceneHarness {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-kind-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(GameData::DefaultDirectory(), dir, fs::copy_options::recursive);
    // Its data: a unit type, a design and its place in a card list in cards.json, an upgrade
    // price, its card's units.
    nlohmann::json cards = Read(dir / "cards.json");
    cards["unitTypes"].push_back({{"type", kDrummer},
                                  {"name", "Drummer"},
                                  {"basePrice", 15},
                                  {"damage", kDrummerDamage},
                                  {"upgradeAmount", kDrummerUpgrade},
                                  {"color", "#B0306A"},
                                  {"icon", "star"}});
    design = static_cast<int>(cards["designs"].size());
    cards["designs"].push_back({{"name", "Drum"}, {"type", kDrummer}, {"shapeType", 1}});
    // Last in the first list, which deals the designs in their own order.
    cards["cardLists"][0].push_back(design);
    Write(dir / "cards.json", cards);
    nlohmann::json progression = Read(dir / "progression.json");
    progression["upgrades"]["firstPrices"].push_back(45);
    Write(dir / "progression.json", progression);
    nlohmann::json units = Read(dir / "units.json");
    units["cardUnits"].push_back({{"type", kDrummer},
                                  {"unit", "drummer"},
                                  {"count", 1},
                                  {"reloadTime", 1.6},
                                  {"reach", 60},
                                  {"rounds", 6}});
    Write(dir / "units.json", units);
    // Its row.
    ASSERT_TRUE(UnitKinds::Register(Drummer()));
    std::string error;
    ASSERT_TRUE(GameData::Use(dir.string(), &error)) << error;
    GameSceneHarness::SetUp();
  }
  void TearDown() override {
    GameSceneHarness::TearDown();
    UnitKinds::Unregister(kDrummer);
    std::string error;
    EXPECT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
    fs::remove_all(dir);
  }

  bool Until(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  SoldierController& Soldier(int place) {
    return *gm().freeSoldiers[place]->GetComponent<SoldierController>();
  }
  static bool Has(Transform& t, const std::string& name) {
    if (t.gameObject().name() == name) return true;
    for (Transform* c : t.children())
      if (Has(*c, name)) return true;
    return false;
  }

  fs::path dir;
  int design = 0;
};

TEST_F(NewUnitKindScenario, ItsCardIsDealtPlacedAndThrownAndItsSoldierFightsWithItsOwnStrike) {
  StartAt(2);
  // The upgrade page shows it with the face its row gives it.
  GameObject& slot = Find("Slot Drummer");
  EXPECT_EQ(slot.transform().Find("Face/Icon")->gameObject().GetComponent<Image>()->sprite,
            Sprite::Get("star"));
  Tap(Find("PlayButton"));
  Seconds(0.8f);

  // Dealt alone by the reroll button, dragged onto the board.
  cm().possibleCards = {cm().totalCard1[design]};
  Tap(Find("RerollButton"));
  ASSERT_NE(HandCardOf(design), nullptr);
  DragHandCard(*HandCardOf(design), CellPoint(13));
  CardController* card = PlacedOn(13);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->cardType, kDrummer);
  EXPECT_TRUE(Has(card->transform(), "Drum")) << "the kind's weapon lies on its card";
  EXPECT_EQ(card->GetComponentsInChildren<RiflemanController>(true).size(), 1u)
      << "its card carries the units its row builds";

  // The battle hands the card's weapon to a soldier: the kind's weapon, set and damage.
  Tap(Find("BattleButton"));
  ASSERT_TRUE(Until([&] { return Soldier(0).armyType != 0; }, 3));
  Seconds(0.6f);
  SoldierController& s = Soldier(0);
  EXPECT_EQ(s.armyType, kDrummer);
  ASSERT_EQ(s.weapons.size(), static_cast<size_t>(kDrummer));
  EXPECT_TRUE(s.weapons[kDrummer - 1]->activeSelf());
  EXPECT_TRUE(Has(s.weapons[kDrummer - 1]->transform(), "Drumstick"));
  EXPECT_EQ(s.thisAnimator->controller(), SoldierTemplates::AnimationSet(kDrummer));
  // Upgrade levels and skills change every type's damage alike.
  ASSERT_FLOAT_EQ(data().unitTypes[0].damage * 3, kDrummerDamage);
  ASSERT_FLOAT_EQ(data().unitTypes[0].upgradeAmount * 3, kDrummerUpgrade);
  const float hit = gm().cardDamages[kDrummer - 1];
  EXPECT_FLOAT_EQ(hit, gm().cardDamages[0] * 3);

  CatapultController& catapult = *gm().catapultController;
  ASSERT_TRUE(Until([&] { return !catapult.threw; }, 15)) << "the bucket never got ready";
  const Vector2 from{360, 640};
  script.Press(from);
  for (int i = 1; i <= 10; ++i) script.MoveTo(from + Vector2(-200, -40) * (i / 10.0f));
  script.Wait(40).Release();
  RunScript();
  ASSERT_TRUE(Until([&] { return s.landed; }, 8)) << "the drummer never came down";
  Seconds(0.5f);

  // An enemy engages him; his blows take it down in whole blows of the kind's damage.
  Transform& t = s.transform();
  GameObject& e = scene().Instantiate(gm().allEnemies[0], t.position() + t.forward() * 2,
                                      Quaternion::LookRotation(-t.forward()));
  HealthControllerEnemy& enemy = *e.GetComponent<HealthControllerEnemy>();
  enemy.maxHealth = 300;
  s.SetAttackTarget(&e.transform());
  Frame();
  ASSERT_TRUE(Until([&] { return enemy.isDead; }, 30)) << "health left " << enemy.currentHealth;
  EXPECT_NEAR(std::remainder(300 - enemy.currentHealth, hit), 0, 1e-3f);
  EXPECT_GT(enemy.currentHealth, -hit);
}

}  // namespace
