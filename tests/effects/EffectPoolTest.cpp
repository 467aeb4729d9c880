#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/DamageCanvas.h"
#include "effects/DamageEnabler.h"
#include "effects/DisableIt.h"
#include "effects/Enabler.h"
#include "effects/ProjectileNeeds.h"
#include "platform/ui/Text.h"
#include "support/BattleFixture.h"

namespace {

// Records where its copy stood and what it carried at the moment it was activated, which
// is what an explosion's damage window or a shot's sound would see.
class ActivationProbe : public Component {
 public:
  struct Seen {
    Vector3 position;
    float damage;
  };
  std::vector<Seen> seen;
  void OnEnable() override {
    auto* carrier = gameObject().GetComponentInChildren<ProjectileNeeds>(true);
    seen.push_back({transform().position(), carrier ? carrier->damage : -1});
  }
};

class EffectPoolTest : public BattleFixture {
 protected:
  // A designer-filled pool of n inactive copies, each with a damage carrier on a child.
  Enabler& DesignerPool(int n) {
    GameObject& root = Make("Pool");
    root.SetActive(false);
    auto& pool = root.AddComponent<Enabler>();
    for (int i = 0; i < n; ++i) {
      GameObject& copy = Make("Copy" + std::to_string(i), {100, 0, 0}, &root.transform());
      copy.SetActive(false);
      copy.AddComponent<ActivationProbe>();
      Make("Volume", {100, 0, 0}, &copy.transform()).AddComponent<ProjectileNeeds>().damage = 5;
      pool.objects.emplace_back(copy);
    }
    root.SetActive(true);
    return pool;
  }
  static ActivationProbe& Probe(Enabler& pool, int i) {
    return *pool.objects[i]->GetComponent<ActivationProbe>();
  }
  static ProjectileNeeds& Carrier(Enabler& pool, int i) {
    return *pool.objects[i]->GetComponentInChildren<ProjectileNeeds>(true);
  }
};

TEST_F(EffectPoolTest, CopiesAreUsedInTurnAndTheCycleWraps) {
  Enabler& pool = DesignerPool(3);
  EXPECT_EQ(pool.totalObject, 3);
  for (int call = 0; call < 5; ++call) pool.EnableObject({float(call), 0, 0}, 0);
  // Five uses of three copies: 0, 1, 2, 0, 1.
  EXPECT_EQ(pool.objects[0]->transform().position(), Vector3(3, 0, 0));
  EXPECT_EQ(pool.objects[1]->transform().position(), Vector3(4, 0, 0));
  EXPECT_EQ(pool.objects[2]->transform().position(), Vector3(2, 0, 0));
  EXPECT_EQ(pool.index, 2);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pool.objects[i]->activeSelf());
}

TEST_F(EffectPoolTest, OffsetIsAddedToEveryPlacement) {
  Enabler& pool = DesignerPool(2);
  pool.offset = {0, 1, 0};
  pool.EnableObject({4, 0, -2}, 0);
  pool.EnableObject({-1, 3, 0}, 0);
  EXPECT_EQ(pool.objects[0]->transform().position(), Vector3(4, 1, -2));
  EXPECT_EQ(pool.objects[1]->transform().position(), Vector3(-1, 4, 0));
}

TEST_F(EffectPoolTest, OnlyPositiveDamageRearmsTheCarrier) {
  Enabler& pool = DesignerPool(2);
  pool.EnableObject({}, 40);  // copy 0 armed with 40
  pool.EnableObject({}, 0);   // copy 1 keeps its designer 5
  pool.EnableObject({}, 0);   // copy 0 again: still 40 from its last armed use
  pool.EnableObject({}, -3);  // copy 1: a negative value arms nothing either
  EXPECT_FLOAT_EQ(Carrier(pool, 0).damage, 40);
  EXPECT_FLOAT_EQ(Carrier(pool, 1).damage, 5);
}

TEST_F(EffectPoolTest, ActivationRunsBeforeTheMoveAndTheDamageAndOnlyOnce) {
  Enabler& pool = DesignerPool(1);
  pool.EnableObject({1, 0, 0}, 10);
  ASSERT_EQ(Probe(pool, 0).seen.size(), 1u);
  // The copy woke up where it stood before, with the damage it carried before.
  EXPECT_EQ(Probe(pool, 0).seen[0].position, Vector3(100, 0, 0));
  EXPECT_FLOAT_EQ(Probe(pool, 0).seen[0].damage, 5);
  // Still showing when its turn comes again: moved and re-armed, not activated again.
  pool.EnableObject({2, 0, 0}, 20);
  EXPECT_EQ(Probe(pool, 0).seen.size(), 1u);
  EXPECT_EQ(pool.objects[0]->transform().position(), Vector3(2, 0, 0));
  EXPECT_FLOAT_EQ(Carrier(pool, 0).damage, 20);
  // Switched off by its own animation, the next turn activates it afresh.
  pool.objects[0]->SetActive(false);
  pool.EnableObject({3, 0, 0}, 0);
  ASSERT_EQ(Probe(pool, 0).seen.size(), 2u);
  EXPECT_EQ(Probe(pool, 0).seen[1].position, Vector3(2, 0, 0));
}

TEST_F(EffectPoolTest, SelfCreatingPoolFillsOneCopyPerFrameAfterItsDelay) {
  int built = 0;
  GameObject& root = Make("Pool", {10, 0, 0});
  root.SetActive(false);
  auto& pool = root.AddComponent<Enabler>();
  pool.selfCreation = true;
  pool.totalObject = 3;
  pool.creationDelay = 0.5f;
  pool.theObject = Template("Dust", [&built](Scene& s) -> GameObject& {
    GameObject& g = s.CreateObject("Dust" + std::to_string(built++));
    g.transform().SetPosition({1, 2, 3});
    g.SetActive(false);  // a copy keeps the template's active flag
    return g;
  });
  root.SetActive(true);

  StepFor(0.45f);
  EXPECT_TRUE(pool.objects.empty());
  pool.EnableObject({}, 0);  // nothing to show yet: ignored
  EXPECT_EQ(pool.index, 0);

  // Then one copy per frame.
  while (pool.objects.empty() && Time::time() < 1) Step();
  EXPECT_GE(Time::time(), 0.5);
  EXPECT_EQ(pool.objects.size(), 1u);
  Step();
  EXPECT_EQ(pool.objects.size(), 2u);
  Step(3);
  ASSERT_EQ(pool.objects.size(), 3u);
  EXPECT_EQ(built, 3);
  for (const Ref<GameObject>& copy : pool.objects) {
    EXPECT_EQ(copy->transform().parent(), &root.transform());
    EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));  // world place kept
    EXPECT_FALSE(copy->activeSelf());
  }
  pool.EnableObject({5, 0, 0}, 0);
  EXPECT_TRUE(pool.objects[0]->activeSelf());
  EXPECT_EQ(pool.index, 1);
}

TEST_F(EffectPoolTest, EmptyPoolIgnoresCalls) {
  auto& pool = Make("Empty").AddComponent<Enabler>();
  pool.EnableObject({1, 1, 1}, 10);
  EXPECT_EQ(pool.index, 0);
  EXPECT_EQ(pool.totalObject, 0);
}

class DamageNumberTest : public BattleFixture {
 protected:
  DamageEnabler& Numbers(int n) {
    auto& pool = Make("Numbers").AddComponent<DamageEnabler>();
    for (int i = 0; i < n; ++i) {
      GameObject& number = Make("Number" + std::to_string(i));
      number.SetActive(false);
      pool.objects.emplace_back(number);
      pool.damageTexts.emplace_back(&Make("Label", {}, &number.transform()).AddComponent<Text>());
    }
    return pool;
  }
};

TEST_F(DamageNumberTest, RoundsHalvesToTheEvenNeighbour) {
  struct Case {
    float damage;
    const char* shown;
  };
  const Case cases[] = {{2.5f, "2"},   {3.5f, "4"},   {30, "30"},  {12.5f, "12"},
                        {13.5f, "14"}, {99.4f, "99"}, {0.5f, "0"}, {999999.5f, "1000000"}};
  DamageEnabler& pool = Numbers(1);
  GameObject& enemy = Make("Enemy");
  for (const Case& c : cases) {
    pool.EnableObject(enemy.transform(), c.damage, {});
    EXPECT_EQ(pool.damageTexts[0]->text(), c.shown) << c.damage;
  }
}

TEST_F(DamageNumberTest, ShowsAtTheTargetsCurrentPlaceAndCycles) {
  DamageEnabler& pool = Numbers(2);
  GameObject& enemy = Make("Enemy", {3, 0, 4});
  pool.EnableObject(enemy.transform(), 10, {0, 2, 0});
  enemy.transform().SetPosition({-1, 0, 0});
  pool.EnableObject(enemy.transform(), 20, {0, 2, 0});
  pool.EnableObject(enemy.transform(), 30, {0, 2, 0});
  EXPECT_TRUE(pool.objects[0]->activeSelf());
  EXPECT_TRUE(pool.objects[1]->activeSelf());
  // The newest starts over the one still floating at the same place.
  EXPECT_EQ(pool.objects[1]->transform().position(), Vector3(-1, 2, 0));
  EXPECT_EQ(pool.objects[0]->transform().position(), Vector3(-1, 2 + pool.spacing, 0));
  EXPECT_EQ(pool.damageTexts[0]->text(), "30");
  EXPECT_EQ(pool.damageTexts[1]->text(), "20");
  EXPECT_EQ(pool.index, 1);
}

TEST_F(DamageNumberTest, AnimationEventsSwitchPooledObjectsOff) {
  GameObject& effect = Make("Effect");
  effect.AddComponent<DisableIt>();
  GameObject& number = Make("Number");
  number.AddComponent<DamageCanvas>();
  // The effects' own clips end with these event names.
  EXPECT_TRUE(effect.CallByName("DisableThis"));
  EXPECT_TRUE(number.CallByName("DisableIt"));
  EXPECT_FALSE(effect.activeSelf());
  EXPECT_FALSE(number.activeSelf());
}

}  // namespace
