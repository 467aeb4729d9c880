// The trigger event rules, one scripted scene per row: before each physics step the row does
// something to the scene, and the events of that step must be exactly the expected ones.
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "PhysicsFixture.h"

namespace {

// The state one table row works on while Run plays it. Add gives the recorders the address of log,
// so a Rig has to stay in place and alive for as long as its scene is stepped. The object pointers
// are borrowed from the scene.
struct Rig {
  PhysicsTest* test;
  std::vector<std::string> log;
  std::map<std::string, GameObject*> objects;
  // Goes through at(), so a misspelt name in a row throws std::out_of_range, where the map's own
  // operator[] would quietly insert a null pointer.
  GameObject& operator[](const std::string& name) { return *objects.at(name); }
  void Move(const std::string& name, Vector3 p) { objects.at(name)->transform().SetPosition(p); }
};

// One physics step of a row: before changes the scene, then the step runs and its events are
// compared with expected. An empty expected is a real check: the step must report nothing.
struct StepScript {
  std::function<void(Rig&)> before;
  std::string expected;  // the step's events, in any order, separated by spaces
};

struct EventCase {
  std::string name;
  std::function<void(Rig&)> build;
  std::vector<StepScript> steps;
};

// Brings events into one canonical text, so that a comparison ignores their order but not their
// number: duplicates are kept, and an event delivered twice where one was expected still fails.
// Takes a copy because it sorts in place, leaving the caller's log as it was.
std::string Sorted(std::vector<std::string> events) {
  std::sort(events.begin(), events.end());
  std::string out;
  for (const std::string& e : events) out += (out.empty() ? "" : " ") + e;
  return out;
}

// The same form for an expectation written by hand: "Zone:Enter(Walker) Walker:Enter(Zone)"
// becomes "Walker:Enter(Zone) Zone:Enter(Walker)". It splits at white space, so object names and
// tags used in the table must not contain any.
std::string Sorted(const std::string& spaced) {
  std::istringstream in(spaced);
  std::vector<std::string> events;
  for (std::string e; in >> e;) events.push_back(e);
  return Sorted(events);
}

void Nothing(Rig&) {}

}  // namespace

class TriggerEventTable : public PhysicsTest {
 protected:
  // Makes an object and files it under its name for the step scripts; a second object of the same
  // name would take over the entry. With withTag the recorder writes the other object's tag after
  // its name, as in "Zone:Enter(Walker/Soldier)".
  GameObject& Add(Rig& rig, const std::string& name, Vector3 position, Transform* parent = nullptr,
                  bool record = true, bool withTag = false) {
    GameObject& g = Make(name, position, parent);
    if (record) g.AddComponent<EventRecorder>(&rig.log, withTag);
    rig.objects[name] = &g;
    return g;
  }
  // A kinematic capsule soldier, 2 tall, radius 0.5.
  GameObject& Walker(Rig& rig, const std::string& name, Vector3 position) {
    GameObject& g = Add(rig, name, position);
    AddBody(g, true);
    auto& c = g.AddComponent<CapsuleCollider>();
    c.radius = 0.5f;
    c.height = 2.0f;
    return g;
  }
  // A trigger box without a body, hence static. The size is the full edge length, so a zone at the
  // origin has its faces at -1 and 1 on each axis.
  GameObject& Zone(Rig& rig, const std::string& name, Vector3 position) {
    GameObject& g = Add(rig, name, position);
    AddBox(g, {2, 2, 2}, true);
    return g;
  }

  // Builds the row's scene, then plays its steps in order. The steps build on one another: whether
  // an overlap counts as Enter or Stay depends on the step before, so inserting or removing one
  // changes what the later ones should expect.
  void Run(const EventCase& c) {
    SCOPED_TRACE(c.name);
    Rig rig{this, {}, {}};
    c.build(rig);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      c.steps[i].before(rig);
      // Cleared after the change and before the step, so that only what the step itself delivers
      // is compared.
      rig.log.clear();
      Step();
      EXPECT_EQ(Sorted(rig.log), Sorted(c.steps[i].expected)) << c.name << ", step " << i + 1;
    }
  }
};

TEST_F(TriggerEventTable, EventRules) {
  // Well clear of the shapes placed around the origin; moving a body here ends its overlaps.
  const Vector3 far{20, 0, 0};
  const std::vector<EventCase> cases = {
      {"static trigger and kinematic body: enter, stay, leave",
       [&](Rig& r) {
         Zone(r, "Zone", {});
         Walker(r, "Walker", far);
       },
       {{Nothing, ""},
        {[](Rig& r) {
           r.Move("Walker", {0.5f, 0, 0});
         },
         "Zone:Enter(Walker) Walker:Enter(Zone)"},
        {[](Rig& r) {
           r.Move("Walker", {0.7f, 0, 0});
         },
         "Zone:Stay(Walker) Walker:Stay(Zone)"},
        {Nothing, "Zone:Stay(Walker) Walker:Stay(Zone)"},
        {[&](Rig& r) { r.Move("Walker", far); }, "Zone:Exit(Walker) Walker:Exit(Zone)"},
        {Nothing, ""}}},

      {"a kinematic body walking in small steps enters exactly when it touches",
       [&](Rig& r) {
         Zone(r, "Zone", {});
         Walker(r, "Walker", {-1.6f, 0, 0});  // 0.1 short of the zone's face
       },
       {{Nothing, ""},
        {[](Rig& r) {
           // The capsule's side is now at -1.45 + 0.5 = -0.95, only 0.05 inside the face at -1.
           r.Move("Walker", {-1.45f, 0, 0});
         },
         "Zone:Enter(Walker) Walker:Enter(Zone)"},
        {[](Rig& r) {
           r.Move("Walker", {-1.3f, 0, 0});
         },
         "Zone:Stay(Walker) Walker:Stay(Zone)"},
        {[](Rig& r) {
           // Side at -1.05, 0.05 outside the face. The exit has to come at once, so a contact
           // margin of 0.05 or more would break this row.
           r.Move("Walker", {-1.55f, 0, 0});
         },
         "Zone:Exit(Walker) Walker:Exit(Zone)"}}},

      {"two static colliders never pair",
       [&](Rig& r) {
         // The two triggers and the solid wall all overlap, but none has a body, and a pair needs
         // one on at least one side.
         Zone(r, "Zone", {});
         Zone(r, "Other", {0.5f, 0, 0});
         AddBox(Add(r, "Wall", {0, 0.5f, 0}), {1, 1, 1});
       },
       {{Nothing, ""}, {Nothing, ""}}},

      {"two kinematic bodies pair when one is a trigger",
       [&](Rig& r) {
         GameObject& card = Add(r, "Card", {});
         AddBody(card, true);
         AddBox(card, {2, 0.2f, 2}, true);
         Walker(r, "Walker", far);
       },
       {{Nothing, ""},
        {[](Rig& r) { r.Move("Walker", {}); }, "Card:Enter(Walker) Walker:Enter(Card)"},
        {Nothing, "Card:Stay(Walker) Walker:Stay(Card)"}}},

      {"two solid non-dynamic colliders report nothing",
       [&](Rig& r) {
         AddBox(Add(r, "Wall", {}), {2, 2, 2});
         Walker(r, "Walker", {0.5f, 0, 0});
       },
       {{Nothing, ""}, {Nothing, ""}}},

      {"a trigger on a child reports to the child and to the body's object, once each",
       [&](Rig& r) {
         GameObject& soldier = Walker(r, "Soldier", far);
         AddSphere(Add(r, "Sensor", far, &soldier.transform()), 1.0f, true);
         AddBox(Add(r, "Crate", {}), {1, 1, 1});
       },
       {{Nothing, ""},
        {[](Rig& r) {
           // The sensor reaches back to z = 1.3 - 1.0 = 0.3, inside the crate's face at 0.5, while
           // the capsule stops at 0.8. The crate therefore has one visitor and names the sensor,
           // the collider's own object, not the soldier that carries the body.
           r.Move("Soldier", {0, 0, 1.3f});
         },
         "Crate:Enter(Sensor) Sensor:Enter(Crate) Soldier:Enter(Crate)"},
        {Nothing, "Crate:Stay(Sensor) Sensor:Stay(Crate) Soldier:Stay(Crate)"},
        {[&](Rig& r) { r.Move("Soldier", far); },
         "Crate:Exit(Sensor) Sensor:Exit(Crate) Soldier:Exit(Crate)"}}},

      {"a trigger on the body's own object reports once to it",
       [&](Rig& r) {
         GameObject& soldier = Walker(r, "Soldier", far);
         AddSphere(soldier, 1.5f, true);
         Zone(r, "Zone", {});
       },
       {{[](Rig& r) {
           // The sphere reaches z = 0.8 and so enters the zone, whose face is at 1; the capsule,
           // ending at 1.8, does not. The soldier is both the collider's object and the body's
           // object here and must not be told twice.
           r.Move("Soldier", {0, 0, 2.3f});
         },
         "Zone:Enter(Soldier) Soldier:Enter(Zone)"}}},

      {"each collider of a body pairs on its own",
       [&](Rig& r) {
         // The cart has a body but no collider of its own. It hears of both spheres' pairs, which
         // is why its events appear twice in the expectations.
         GameObject& cart = Add(r, "Cart", far);
         AddBody(cart, true);
         AddSphere(Add(r, "Front", far + Vector3{0, 0, 0.5f}, &cart.transform()), 0.4f);
         AddSphere(Add(r, "Back", far + Vector3{0, 0, -0.5f}, &cart.transform()), 0.4f);
         Zone(r, "Zone", {});
       },
       {{[](Rig& r) { r.Move("Cart", {}); },
         "Zone:Enter(Front) Zone:Enter(Back) Front:Enter(Zone) Back:Enter(Zone) Cart:Enter(Zone) "
         "Cart:Enter(Zone)"},
        {[](Rig& r) {
           // The front sphere now spans z from -1.1 to -0.3 and still crosses the face at -1; the
           // back one spans -2.1 to -1.3 and is out.
           r.Move("Cart", {0, 0, -1.2f});
         },  // the back sphere leaves, the front stays
         "Zone:Stay(Front) Zone:Exit(Back) Front:Stay(Zone) Back:Exit(Zone) Cart:Stay(Zone) "
         "Cart:Exit(Zone)"}}},

      {"disabling a collider drops its pairs without exit; enabling it inside enters again",
       [&](Rig& r) {
         Zone(r, "Zone", {});
         Walker(r, "Walker", {});
       },
       {{Nothing, "Zone:Enter(Walker) Walker:Enter(Zone)"},
        {[](Rig& r) { r["Walker"].GetComponent<Collider>()->SetEnabled(false); }, ""},
        {Nothing, ""},
        {[](Rig& r) { r["Walker"].GetComponent<Collider>()->SetEnabled(true); },
         "Zone:Enter(Walker) Walker:Enter(Zone)"},
        {Nothing, "Zone:Stay(Walker) Walker:Stay(Zone)"}}},

      {"deactivating an object drops its pairs without exit; activating it inside enters again",
       [&](Rig& r) {
         Zone(r, "Zone", {});
         Walker(r, "Walker", {});
       },
       {{Nothing, "Zone:Enter(Walker) Walker:Enter(Zone)"},
        {[](Rig& r) { r["Zone"].SetActive(false); }, ""},
        {[](Rig& r) { r["Zone"].SetActive(true); }, "Zone:Enter(Walker) Walker:Enter(Zone)"}}},

      {"switching isTrigger at run time",
       [&](Rig& r) {
         // isTrigger is set as a plain field, and the next step has to notice it. Turning it off
         // ends the pair without an Exit, as disabling does, and turning it on again starts with a
         // new Enter rather than a Stay.
         AddBox(Add(r, "Wall", {}), {2, 2, 2});
         Walker(r, "Walker", {0.5f, 0, 0});
       },
       {{Nothing, ""},
        {[](Rig& r) { r["Wall"].GetComponent<Collider>()->isTrigger = true; },
         "Wall:Enter(Walker) Walker:Enter(Wall)"},
        {Nothing, "Wall:Stay(Walker) Walker:Stay(Wall)"},
        {[](Rig& r) { r["Wall"].GetComponent<Collider>()->isTrigger = false; }, ""},
        {[](Rig& r) { r["Wall"].GetComponent<Collider>()->isTrigger = true; },
         "Wall:Enter(Walker) Walker:Enter(Wall)"}}},

      {"a growing sphere sensor meets a body once its scaled radius reaches it, and leaves when it "
       "shrinks",
       [&](Rig& r) {
         // The sphere's radius is 1, so the scale is its reach. The target's near side is at 5 -
         // 0.5 = 4.5: a scale of 4.4 falls short of it, 4.6 touches. The target never moves, so
         // the change of scale alone must update the pair.
         AddSphere(Add(r, "Blast", {}), 1.0f, true);
         GameObject& target = Add(r, "Target", {5, 0, 0});
         AddBody(target, true);
         AddSphere(target, 0.5f);
       },
       {{[](Rig& r) { r["Blast"].transform().SetLocalScale(Vector3::one() * 4.4f); }, ""},
        {[](Rig& r) { r["Blast"].transform().SetLocalScale(Vector3::one() * 4.6f); },
         "Blast:Enter(Target) Target:Enter(Blast)"},
        {[](Rig& r) { r["Blast"].transform().SetLocalScale(Vector3::one() * 8.0f); },
         "Blast:Stay(Target) Target:Stay(Blast)"},
        {[](Rig& r) { r["Blast"].transform().SetLocalScale(Vector3::one() * 4.4f); },
         "Blast:Exit(Target) Target:Exit(Blast)"}}},

      {"the other's tag is read when the event is delivered",
       [&](Rig& r) {
         Add(r, "Zone", {}, nullptr, true, true).AddComponent<BoxCollider>().isTrigger = true;
         GameObject& w = Walker(r, "Walker", {});
         w.SetTag("Soldier");
       },
       {{Nothing, "Zone:Enter(Walker/Soldier) Walker:Enter(Zone)"},
        {[](Rig& r) { r["Walker"].SetTag("Untagged"); },
         "Zone:Stay(Walker/Untagged) Walker:Stay(Zone)"},
        {[&](Rig& r) { r.Move("Walker", far); }, "Zone:Exit(Walker/Untagged) Walker:Exit(Zone)"}}},

      {"ignored layers never pair; allowing them again pairs at the next step",
       [&](Rig& r) {
         // Unlike disabling a collider, making two layers ignore each other ends a running pair
         // with an Exit. Moving the walker to layer 10 in between keeps the pair, since 8 and 10
         // still meet at that point.
         Zone(r, "Zone", {}).SetLayer(8);
         Walker(r, "Walker", {}).SetLayer(9);
         Physics::IgnoreLayerCollision(8, 9);
       },
       {{Nothing, ""},
        {[](Rig&) { Physics::IgnoreLayerCollision(8, 9, false); },
         "Zone:Enter(Walker) Walker:Enter(Zone)"},
        {[](Rig& r) { r["Walker"].SetLayer(10); }, "Zone:Stay(Walker) Walker:Stay(Zone)"},
        {[](Rig&) { Physics::IgnoreLayerCollision(8, 10); },
         "Zone:Exit(Walker) Walker:Exit(Zone)"}}},

      {"a volume on a layer that meets nothing pairs with nobody but is found by rays; it pairs "
       "once its layer meets another, or it moves to one that does",
       [&](Rig& r) {
         Zone(r, "Zone", {}).SetLayer(8);
         Walker(r, "Walker", {}).SetLayer(9);
         // Includes layer 8 itself, so the zone's layer is left with no partner at all.
         for (int layer = 0; layer < Physics::kLayerCount; ++layer)
           Physics::IgnoreLayerCollision(8, layer);
       },
       {{Nothing, ""},
        {[](Rig& r) {
           RaycastHit hit;
           // The mask admits only layer 8, which keeps the walker on layer 9 out of the result,
           // and Collide is passed so that the ray reports triggers.
           EXPECT_TRUE(Physics::Raycast({-10, 0.5f, 0}, {1, 0, 0}, 20, 1u << 8, hit,
                                        QueryTriggerInteraction::Collide));
           EXPECT_EQ(&hit.collider->gameObject(), &r["Zone"]);
         },
         ""},
        {[](Rig&) { Physics::IgnoreLayerCollision(8, 9, false); },
         "Zone:Enter(Walker) Walker:Enter(Zone)"},
        {[](Rig&) { Physics::IgnoreLayerCollision(8, 9); }, "Zone:Exit(Walker) Walker:Exit(Zone)"},
        {[](Rig& r) { r["Zone"].SetLayer(10); }, "Zone:Enter(Walker) Walker:Enter(Zone)"},
        {[](Rig& r) { r["Zone"].SetLayer(8); }, "Zone:Exit(Walker) Walker:Exit(Zone)"}}},

      {"a walker at the rim of a wide reach: inside while any of it is, whether or not its centre "
       "is",
       [&](Rig& r) {
         // The walker's near side decides: with its centre at x = 9.9 it begins at 9.4, at 10.3 it
         // begins at 9.8 and is still inside, and at 10.6 it begins at 10.1 and is out.
         AddSphere(Add(r, "Reach", {}), 10.0f, true);
         Walker(r, "Walker", {9.9f, 0, 0});
         GameObject& pebble = Add(r, "Pebble", {0, -30, 0});
         AddBody(pebble, true);
         AddSphere(pebble, 0.1f);
       },
       {{Nothing, "Reach:Enter(Walker) Walker:Enter(Reach)"},
        {[](Rig& r) {
           r.Move("Walker", {10.3f, 0, 0});
         },
         "Reach:Stay(Walker) Walker:Stay(Reach)"},
        {[](Rig& r) {
           r.Move("Walker", {10.6f, 0, 0});
         },
         "Reach:Exit(Walker) Walker:Exit(Reach)"},
        {[](Rig& r) {
           r.Move("Walker", {0, 9.95f, 0});
         },
         "Reach:Enter(Walker) Walker:Enter(Reach)"},
        {[](Rig& r) {
           // The centre is about 10.18 away, beyond the radius, but the lower end of the capsule's
           // core, at (7.2, 6.7), is about 9.84 away, and less the capsule's radius that is 9.34:
           // inside. At 7.8 the same sum gives about 10.18: outside.
           r.Move("Walker", {7.2f, 7.2f, 0});
         },
         "Reach:Stay(Walker) Walker:Stay(Reach)"},
        {[](Rig& r) {
           r.Move("Walker", {7.8f, 7.8f, 0});
         },
         "Reach:Exit(Walker) Walker:Exit(Reach)"},
        // A small one just outside: near is not inside.
        {[](Rig& r) {
           // Its nearest point is 10.15 - 0.1 = 10.05 from the centre; the next step brings that
           // to 9.95.
           r.Move("Pebble", {-10.15f, 0, 0});
         },
         ""},
        {[](Rig& r) {
           r.Move("Pebble", {-10.05f, 0, 0});
         },
         "Reach:Enter(Pebble) Pebble:Enter(Reach)"}}},
  };
  for (const EventCase& c : cases) {
    scene = std::make_unique<Scene>();
    // The layer table is not part of the scene, so a new scene alone would let one row's ignored
    // layers silence the next row.
    Physics::ResetLayerCollisions();
    Run(c);
  }
}

// Handlers that disable, deactivate or destroy things in the middle of delivery.
class TriggerHandlerSideEffects : public PhysicsTest {};

namespace {
// On its first enter, switches off every other visitor and destroys the one it met.
class Bouncer : public Component {
 public:
  std::vector<GameObject*> visitors;
  int enters = 0;
  // Works in the middle of delivery, when the enters of the other visitors from the same step are
  // still to come. Deactivating those visitors drops their pairs, so this handler must not be
  // called for them.
  void OnTriggerEnter(Collider& other) override {
    ++enters;
    for (GameObject* v : visitors)
      if (v != &other.gameObject()) v->SetActive(false);
    scene().Destroy(other.gameObject());
  }
};
}  // namespace

TEST_F(TriggerHandlerSideEffects, LaterEventsOfDroppedPairsAreSkippedAndDestructionIsSafe) {
  std::vector<std::string> log;
  GameObject& zone = Make("Zone", {});
  AddBox(zone, {4, 4, 4}, true);
  auto& bouncer = zone.AddComponent<Bouncer>();
  // The visitors stand at x = -1, 0 and 1 with radius 0.5, within the zone's reach of 2 either
  // way, so the first step finds three pairs at once.
  for (int i = 0; i < 3; ++i) {
    GameObject& v = Make("Visitor" + std::to_string(i), {static_cast<float>(i) - 1.0f, 0, 0});
    AddBody(v, true);
    AddSphere(v, 0.5f);
    v.AddComponent<EventRecorder>(&log);
    bouncer.visitors.push_back(&v);
  }
  Step();
  EXPECT_EQ(bouncer.enters, 1);
  // The visitor met first got its own enter; the deactivated ones got nothing.
  ASSERT_EQ(log.size(), 1u);
  // Only the visitors record, and the test leaves open which one was met first. That one still
  // hears its own enter although the zone's handler has already asked for its destruction.
  EXPECT_NE(log[0].find(":Enter(Zone)"), std::string::npos);
  log.clear();
  Step(3);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(bouncer.enters, 1);
  // Silence alone would not show that the pairs are gone; the world must not hold on to them
  // either.
  EXPECT_EQ(world().triggerPairCount(), 0);
}

TEST_F(TriggerHandlerSideEffects, ABodyFallingAsleepInsideATriggerStaysInside) {
  std::vector<std::string> log;
  Ground();
  GameObject& zone = Make("Zone", {0, 0.5f, 0});
  AddBox(zone, {4, 1, 4}, true);
  zone.AddComponent<EventRecorder>(&log);
  GameObject& crate = Make("Crate", {0, 0.5f, 0});
  Rigidbody& rb = AddBody(crate, false);
  AddBox(crate, {1, 1, 1});
  // Long enough for the crate to come to rest and fall asleep. The check that follows matters:
  // with the crate awake, the final Stay would prove nothing about sleeping bodies.
  Step(200);
  EXPECT_TRUE(rb.IsSleeping());
  log.clear();
  Step();
  EXPECT_EQ(Sorted(log), "Zone:Stay(Crate)");
}

// A volume reaches furthest at a box's corner and a capsule's tip: a sphere just inside there
// touches it, one just past does not, whatever shortcut decides the pair.
TEST_F(PhysicsTest, TriggersAreMetAtTheCornerOfABoxAndTheTipOfACapsule) {
  struct Case {
    const char* name;
    bool capsule;
    float past;  // how far the sphere's centre lies beyond the corner or the tip
    bool touching;
  };
  // Points from the box's centre through its corner. Beyond the corner in this direction the
  // corner is the box's nearest point, so past is the true distance. At 0.55 the sphere's centre
  // is about (2.45, 1.22, 1.22), still within the box grown by 0.5 on each side, so a test of
  // bounds alone would wrongly report a touch.
  const Vector3 diagonal = Vector3{2, 1, 1}.normalized();
  for (const Case& c : {Case{"box corner, just inside", false, 0.45f, true},
                        Case{"box corner, just past", false, 0.55f, false},
                        Case{"capsule tip, just inside", true, 0.45f, true},
                        Case{"capsule tip, just past", true, 0.55f, false}}) {
    SCOPED_TRACE(c.name);
    // Gives each case a fresh world, with TearDown at the end of the loop body. The test framework
    // calls both once more around the whole test, so the fixture's SetUp and TearDown have to bear
    // repeated calls.
    SetUp();
    std::vector<std::string> log;
    GameObject& zone = Make("Zone", {});
    zone.AddComponent<EventRecorder>(&log);
    Vector3 at;
    if (c.capsule) {
      auto& capsule = zone.AddComponent<CapsuleCollider>();
      capsule.radius = 0.5f;
      capsule.height = 4.0f;
      capsule.isTrigger = true;
      // Half the height of 4 puts the tip at y = 2. The sphere's lowest point is then at 1.95 for
      // the touching case and at 2.05 for the other.
      at = Vector3{0, 2.0f + c.past, 0};
    } else {
      AddBox(zone, {4, 2, 2}, true);
      at = Vector3{2, 1, 1} + diagonal * c.past;
    }
    GameObject& visitor = Make("Visitor", at);
    AddBody(visitor, true);
    AddSphere(visitor, 0.5f);
    Step();
    EXPECT_EQ(log, c.touching ? std::vector<std::string>{"Zone:Enter(Visitor)"}
                              : std::vector<std::string>{});
    TearDown();
  }
}

// Events come pair by pair in the order the colliders were made, the older side first, and
// both sides of a pair before the next: the same order every run and in every build.
TEST_F(PhysicsTest, EventsComeInTheOrderOfTheirPairs) {
  std::vector<std::string> log;
  for (const char* name : {"ZoneA", "ZoneB"}) {
    GameObject& zone = Make(name, {});
    AddBox(zone, {4, 4, 4}, true);
    zone.AddComponent<EventRecorder>(&log);
  }
  // Everything sits at the origin, but zones do not pair with each other, being static, nor do
  // visitors, being solid and kinematic. That leaves four pairs of zone and visitor, with two
  // events each.
  for (const char* name : {"VisitorA", "VisitorB"}) {
    GameObject& visitor = Make(name, {});
    AddBody(visitor, true);
    AddSphere(visitor, 0.5f);
    visitor.AddComponent<EventRecorder>(&log);
  }
  Step();
  // Compared without Sorted, since the order is the point here.
  EXPECT_EQ(log, (std::vector<std::string>{"ZoneA:Enter(VisitorA)", "VisitorA:Enter(ZoneA)",
                                           "ZoneA:Enter(VisitorB)", "VisitorB:Enter(ZoneA)",
                                           "ZoneB:Enter(VisitorA)", "VisitorA:Enter(ZoneB)",
                                           "ZoneB:Enter(VisitorB)", "VisitorB:Enter(ZoneB)"}));
}
