// The phone's buzzes in the running game: a launch, a hit on the base, a loss and a win each
// ask for theirs, and none does while the effects are switched off.
#include <functional>

#include "GameSceneHarness.h"
#include "enemies/PlayerBase.h"
#include "enemies/VehicleSquad.h"
#include "launch/CatapultController.h"
#include "meta/AudioManager.h"
#include "platform/audio/Haptics.h"

namespace {

using Moment = Haptics::Moment;

class HapticsScenario : public GameSceneHarness {
 protected:
  // The field order is the order of the braces in the tests, so Counts{0, n, 0, n} expects a base
  // hit and a loss. Comparing all four also catches a buzz of the wrong kind.
  struct Counts {
    int launch, baseHit, win, loss;
    bool operator==(const Counts&) const = default;
  };
  static Counts Now() {
    return {Haptics::Count(Moment::Launch), Haptics::Count(Moment::BaseHit),
            Haptics::Count(Moment::Win), Haptics::Count(Moment::Loss)};
  }
  // Working with differences keeps buzzes from earlier passes or tests out of the result: 4
  // launches before and 5 after give 1.
  static Counts Since(const Counts& before) {
    const Counts now = Now();
    return {now.launch - before.launch, now.baseHit - before.baseHit, now.win - before.win,
            now.loss - before.loss};
  }
  // Tests the condition before each frame and once more after the last, so it can still succeed at
  // the deadline. It stops as soon as the condition holds, leaving the game at that frame.
  bool Until(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // Needs a level that has a base, which is why the test picks its level through LevelWithABase.
  PlayerBase& base() { return *gm().vehicleSquad->playerBase->GetComponent<PlayerBase>(); }
  void Effects(bool on) { scene().FindObjectOfType<AudioManager>(true)->SFXState(on); }
  // The first level whose field has the player's base.
  int LevelWithABase() {
    for (size_t i = 0; i < data().levels.size(); ++i)
      if (data().levels[i].hasBase) return static_cast<int>(i) + 1;
    // Levels count from 1, so 0 is free to mean that none was found, and the caller asserts on it.
    return 0;
  }
};

TEST_F(HapticsScenario, TheCatapultsThrowBuzzesOnlyWithTheEffectsOn) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "effects on" : "effects off");
    // Gives each pass a fresh store and engine. The framework has already called SetUp and will
    // call TearDown at the end, so this pair in the middle keeps the calls balanced.
    TearDown();
    SetUp();
    StartAt(2);
    Effects(on);
    Tap(Find("PlayButton"));
    Seconds(0.8f);
    // Leaves the reroll a single card to deal, so design 0 comes up without depending on chance.
    cm().possibleCards = {cm().totalCard1[0]};
    Tap(Find("RerollButton"));
    ASSERT_NE(HandCardOf(0), nullptr);
    DragHandCard(*HandCardOf(0), CellPoint(13));
    ASSERT_NE(PlacedOn(13), nullptr);
    Tap(Find("BattleButton"));
    CatapultController& catapult = *gm().catapultController;
    ASSERT_TRUE(Until([&] { return !catapult.threw; }, 15)) << "the bucket never got ready";
    const Counts before = Now();
    const Vector2 from{360, 640};
    script.Press(from);
    for (int i = 1; i <= 10; ++i) script.MoveTo(from + Vector2(-200, -40) * (i / 10.0f));
    script.Wait(40).Release();
    RunScript();
    ASSERT_TRUE(Until([&] { return catapult.threw; }, 3)) << "the catapult never threw";
    Seconds(0.5f);
    const int n = on ? 1 : 0;
    EXPECT_EQ(Since(before), (Counts{n, 0, 0, 0}));
  }
}

TEST_F(HapticsScenario, AHitOnTheBaseAndTheLossBuzzOnlyWithTheEffectsOn) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "effects on" : "effects off");
    TearDown();
    SetUp();
    const int level = LevelWithABase();
    ASSERT_GT(level, 0);
    StartAt(level);
    Effects(on);
    Tap(Find("PlayButton"));
    Seconds(1);
    ASSERT_TRUE(base().gameObject().activeInHierarchy());
    const Counts before = Now();
    const int n = on ? 1 : 0;
    base().ReduceHealth(1);
    EXPECT_EQ(Since(before), (Counts{0, n, 0, 0})) << "a blow the base outlives";
    // After the first blow, maxHealth is more than the base has left, so this one is lethal. The
    // snapshot is not taken again, so the first hit still counts: {0, 1, 0, 1} with the effects
    // on.
    base().ReduceHealth(base().maxHealth);
    Seconds(3);
    ASSERT_TRUE(gm().losePanel->activeInHierarchy());
    EXPECT_EQ(Since(before), (Counts{0, n, 0, n})) << "the lethal blow buzzes as the loss only";
  }
}

TEST_F(HapticsScenario, AWinBuzzes) {
  StartAt(2);
  Effects(true);
  Tap(Find("PlayButton"));
  Seconds(1);
  const Counts before = Now();
  gm().Win();
  Seconds(2);
  ASSERT_TRUE(gm().winPanel->activeInHierarchy());
  EXPECT_EQ(Since(before), (Counts{0, 0, 1, 0}));
}

TEST_F(HapticsScenario, TheStoredEffectsSwitchDecidesTheBuzzesAtTheNextStart) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "stored on" : "stored off");
    StartAt(3);
    // Goes through the game's own switch, which stores the choice. The second StartAt loads the
    // scene again on the same store and has to read it back.
    Effects(stored);
    Haptics::SetOn(!stored);  // what the process held before: the store has the last word
    StartAt(3);
    Frames(2);
    EXPECT_EQ(Haptics::Buzz(Moment::Launch), stored);
  }
}

TEST(Haptics, EveryMomentHasABuzzOfShortPulses) {
  for (const Moment m : {Moment::Launch, Moment::BaseHit, Moment::Win, Moment::Loss}) {
    const auto pattern = Haptics::Pattern(m);
    ASSERT_FALSE(pattern.empty());
    // Pulses and pauses alternate, starting with a pulse, so an odd count ends on one: three
    // entries are pulse, pause, pulse.
    EXPECT_EQ(pattern.size() % 2, 1u) << "a pattern ends on a pulse";
    for (const int ms : pattern) EXPECT_TRUE(ms > 0 && ms <= 500) << ms;
  }
}

}  // namespace
