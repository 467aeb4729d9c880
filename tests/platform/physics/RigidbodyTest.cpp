/*
 * Checks how rigid bodies fall, land, take forces, follow their transform and report hits, by
 * building small scenes and stepping the physics by hand. A test makes objects with the fixture's
 * helpers, changes a body between steps, calls Step and compares positions, velocities or a log
 * filled by EventRecorder components. A step lasts 0.02 s, so Step(50) is one second, and the
 * expected numbers follow from that. Several tables replace the fixture's scene for each row;
 * references into the earlier scene die with it, so objects are made and looked up again after the
 * replacement.
 */
#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

class RigidbodyTest : public PhysicsTest {
 protected:
  // The false given to AddBody makes the body dynamic; the kinematic bodies in these tests pass
  // true.
  GameObject& Ball(Vector3 p, float radius, float mass = 1.0f) {
    GameObject& g = Make("Ball", p);
    AddBody(g, false, mass);
    AddSphere(g, radius);
    return g;
  }
};

// Dropped from 40 units the body lands at about 28 units/s. It must neither pass into the
// ground nor bounce off it, and it must come to rest on it.
struct DropCase {
  const char* name;
  float radius;
  float groundThickness;
};

TEST_F(RigidbodyTest, ABodyDroppedFromFortyLandsAndStays) {
  // At 28 units/s a body covers about 0.56 units in one step. That is more than the small ball's
  // diameter of 0.2 and the plate's thickness of 0.2, so in the last row a body tested only at its
  // step positions could jump the plate whole.
  const DropCase cases[] = {
      {"soldier-sized ball on the thick ground", 0.5f, 10.0f},
      {"small ball, thinner than one step of its fall, on the thick ground", 0.1f, 10.0f},
      {"small ball on a thin plate", 0.1f, 0.2f},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    scene = std::make_unique<Scene>();
    Time::Reset();
    Ground(c.groundThickness);
    Transform& t = Ball({0, 40, 0}, c.radius).transform();
    float lowest = 1e9f, highestAfterLanding = -1e9f;
    bool landed = false;
    // 300 steps are 6 s. The fall of about 40 units takes some 2.9 s, which leaves about 3 s for a
    // bounce to show and for the body to settle.
    for (int i = 0; i < 300; ++i) {
      Step();
      const float y = t.position().y;
      lowest = std::min(lowest, y);
      // This comes before landed is set, so the maximum starts with the step after the landing and
      // the fall itself does not count as a bounce.
      if (landed) highestAfterLanding = std::max(highestAfterLanding, y);
      if (y < c.radius + 0.05f) landed = true;
    }
    // Without a landing highestAfterLanding would still be -1e9 and the bounce check below would
    // pass without having seen anything.
    ASSERT_TRUE(landed);
    // The ground's top lies at y = 0, so a resting ball has its centre at its radius: 0.5 or 0.1.
    EXPECT_GT(lowest, c.radius - 0.05f) << "sank into the ground";
    EXPECT_LT(highestAfterLanding, c.radius + 0.1f) << "bounced";
    EXPECT_NEAR(t.position().y, c.radius, 0.03f);
    EXPECT_LT(t.GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f);
  }
}

TEST_F(RigidbodyTest, TheLayerMatrixDecidesWhatABodyLandsOn) {
  const struct {
    bool ignore;
    bool fallsThrough;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    scene = std::make_unique<Scene>();
    Time::Reset();
    // The layer matrix is set through Physics and not through the scene, so it is reset separately
    // from the scene.
    Physics::ResetLayerCollisions();
    Ground().SetLayer(8);
    GameObject& ball = Ball({0, 2, 0}, 0.5f);
    ball.SetLayer(9);
    Physics::IgnoreLayerCollision(8, 9, c.ignore);
    // 60 steps are 1.2 s, in which a free fall covers about 7 units. The ball ends near y = -5
    // when the layers ignore each other and at its radius, 0.5, when they do not, so the sign of y
    // tells the two apart.
    Step(60);
    EXPECT_EQ(ball.transform().position().y < 0, c.fallsThrough) << "ignored: " << c.ignore;
  }
}

TEST_F(RigidbodyTest, ContinuousDetectionIsWhatStopsAFastSmallBodyAtAThinPlate) {
  const struct {
    CollisionDetectionMode mode;
    bool stopsOnPlate;
  } cases[] = {{CollisionDetectionMode::Continuous, true},
               {CollisionDetectionMode::Discrete, false}};
  for (const auto& c : cases) {
    scene = std::make_unique<Scene>();
    Time::Reset();
    Ground(0.2f);
    // Height and speed are chosen together. Going down 3 units a step, plus a little gravity, the
    // ball is near y = 1.9 after six steps and near -1.1 after seven, so no step position touches
    // the 0.2 plate at y = 0. Another height could put a step position inside the plate and stop
    // the discrete body too.
    GameObject& bullet = Ball({0, 20, 0}, 0.1f);
    Rigidbody& rb = *bullet.GetComponent<Rigidbody>();
    rb.collisionDetectionMode = c.mode;
    rb.SetVelocity({0, -150, 0});  // 3 units per step
    Step(30);
    EXPECT_EQ(bullet.transform().position().y > 0, c.stopsOnPlate) << static_cast<int>(c.mode);
  }
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsTheirUnitsSay) {
  const float mass = 2.0f, dt = 0.02f;
  const Vector3 v{3, 0, -1};
  // With mass 2 and v = {3, 0, -1}, the impulse gives {1.5, 0, -0.5} and the velocity change gives
  // v itself. Force and acceleration act for one step of 0.02 s and give {0.03, 0, -0.01} and
  // {0.06, 0, -0.02}. Only the first and third rows divide by the mass.
  const struct {
    ForceMode mode;
    Vector3 expected;
  } cases[] = {
      {ForceMode::Impulse, v / mass},
      {ForceMode::VelocityChange, v},
      {ForceMode::Force, v / mass * dt},
      {ForceMode::Acceleration, v * dt},
  };
  for (const auto& c : cases) {
    scene = std::make_unique<Scene>();
    Time::Reset();
    GameObject& g = Ball({0, 5, 0}, 0.5f, mass);
    Rigidbody& rb = *g.GetComponent<Rigidbody>();
    // One step of gravity would add about -0.2 to the y velocity, far outside the tolerance of
    // 1e-4.
    rb.useGravity = false;
    rb.angularDrag = 0;
    rb.AddForce(v, c.mode);
    Step();
    const Vector3 got = rb.velocity();
    EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << static_cast<int>(c.mode);
    EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << static_cast<int>(c.mode);
    EXPECT_NEAR(got.z, c.expected.z, 1e-4f) << static_cast<int>(c.mode);
    // And the body moved by it during the step.
    EXPECT_NEAR(g.transform().position().x, got.x * dt, 1e-4f);
  }
}

TEST_F(RigidbodyTest, AnImpulseOnAJustReleasedKinematicBodyThrowsIt) {
  GameObject& g = Ball({0, 5, 0}, 0.5f, 4.0f);
  Rigidbody& rb = *g.GetComponent<Rigidbody>();
  rb.isKinematic = true;
  rb.useGravity = false;
  // This step runs the body as a kinematic one, so the release below is a real change of state and
  // not just the initial setup.
  Step();
  EXPECT_EQ(rb.velocity(), Vector3{});
  rb.isKinematic = false;
  rb.AddForce({0, 0, 8}, ForceMode::Impulse);
  // No step lies between the release and this check: the impulse must count at once and with the
  // body's mass, 8 / 4 = 2.
  EXPECT_NEAR(rb.velocity().z, 2.0f, 1e-5f);
  Step(10);
  // Ten steps are 0.2 s, at 2 units/s.
  EXPECT_NEAR(g.transform().position().z, 2.0f * 0.2f, 1e-3f);
}

TEST_F(RigidbodyTest, FrozenRotationStaysFrozenUnderOffCentreImpulsesAndCollisions) {
  Ground();
  GameObject& g = Make("Crate", {0, 3, 0});
  Rigidbody& rb = AddBody(g, false);
  rb.constraints = RigidbodyConstraints::FreezeRotation;
  AddBox(g, {1, 2, 1});
  // The start is turned by 30 degrees so that a body whose rotation was reset to identity, rather
  // than kept, would fail the angle check.
  const Quaternion start = Quaternion::Euler(0, 30, 0);
  g.transform().SetRotation(start);
  // The lever {0, 1, 0.4} crossed with the impulse {5, 0, 2} gives an angular impulse of {2, 2,
  // -5}. It is nonzero on the three axes, so a freeze that misses one of them shows.
  rb.AddForceAtPosition({5, 0, 2}, g.transform().position() + Vector3{0, 1, 0.4f},
                        ForceMode::Impulse);
  rb.AddTorque({3, 7, -2}, ForceMode::Impulse);
  for (int i = 0; i < 120; ++i) {
    Step();
    // Twelve pushes in 120 steps, the first after step 1 and the last after step 111, so nine more
    // steps run before the final checks.
    if (i % 10 == 0)
      rb.AddForceAtPosition({-4, 3, 1}, g.transform().position() + Vector3{0.5f, 1, 0},
                            ForceMode::Impulse);
  }
  EXPECT_NEAR(Quaternion::Angle(g.transform().rotation(), start), 0.0f, 0.01f);
  EXPECT_EQ(rb.angularVelocity(), Vector3{});
  // The position is free: the pushes moved it.
  EXPECT_GT(std::fabs(g.transform().position().x), 0.5f);
}

TEST_F(RigidbodyTest, FreezingTippingAxesKeepsABodyUprightWhileItMaySpin) {
  GameObject& g = Make("Soldier", {0, 3, 0});
  Rigidbody& rb = AddBody(g, false);
  rb.useGravity = false;
  rb.angularDrag = 0;
  rb.constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
  g.AddComponent<CapsuleCollider>();
  // VelocityChange takes no account of inertia, so the unfrozen y axis must turn at exactly the 4
  // rad/s asked for, while x and z lose their share.
  rb.AddTorque({4, 4, 4}, ForceMode::VelocityChange);
  Step(30);
  EXPECT_NEAR(rb.angularVelocity().x, 0.0f, 1e-6f);
  EXPECT_NEAR(rb.angularVelocity().z, 0.0f, 1e-6f);
  EXPECT_NEAR(rb.angularVelocity().y, 4.0f, 1e-3f);
  EXPECT_NEAR(Vector3::Angle(g.transform().up(), Vector3::up()), 0.0f, 0.01f);
  // 30 steps at 4 rad/s turn the body by 2.4 rad, about 137 degrees, so 30 is a loose bound that
  // still proves the spin reached the transform.
  EXPECT_GT(Quaternion::Angle(g.transform().rotation(), Quaternion::identity()), 30.0f);
}

TEST_F(RigidbodyTest, DragSlowsTheBodyByOnePlusDragTimesStepEveryStep) {
  GameObject& g = Ball({0, 5, 0}, 0.5f);
  Rigidbody& rb = *g.GetComponent<Rigidbody>();
  rb.useGravity = false;
  rb.drag = 10;
  rb.SetVelocity({10, 0, 0});
  Step(5);
  // Each step divides the speed by 1 + 10 * 0.02 = 1.2, so five steps bring 10 down to about 4.02.
  // Multiplying by 1 - 0.2 instead would give about 3.28 and fail.
  EXPECT_NEAR(rb.velocity().x, 10.0f / std::pow(1.2f, 5.0f), 1e-3f);
}

TEST_F(RigidbodyTest, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
  Ground();
  GameObject& crate = Make("Crate", {2, 0.5f, 0});
  AddBody(crate, false);
  AddBox(crate, {1, 1, 1});
  GameObject& pusher = Make("Pusher", {0, 0.5f, 0});
  AddBody(pusher, true);
  AddBox(pusher, {1, 1, 1});
  // The facing sides start 1 unit apart, at x = 0.5 and 1.5, so contact comes after about 20 steps
  // and the crate is pushed for the rest.
  for (int i = 0; i < 100; ++i) {
    pusher.transform().Translate({0.05f, 0, 0});  // 2.5 units per second
    Step();
  }
  EXPECT_NEAR(pusher.transform().position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-4f);
  // The pusher's front ends at 5.5, which puts the centre of a crate touching it at 6.0; 5.8
  // leaves 0.2 for overlap in the contact.
  EXPECT_GT(crate.transform().position().x, 5.8f);
  // Moving the transform by hand does not show up as a velocity of the kinematic body.
  EXPECT_EQ(pusher.GetComponent<Rigidbody>()->velocity(), Vector3{});
}

TEST_F(RigidbodyTest, MovePositionReachesTheTargetAfterTheStep) {
  GameObject& g = Make("Lift", {0, 0, 0});
  Rigidbody& rb = AddBody(g, true);
  AddBox(g, {1, 1, 1});
  Step();
  rb.MovePosition({0, 2, 0});
  rb.MoveRotation(Quaternion::Euler(0, 90, 0));
  // MovePosition and MoveRotation only ask for the pose: until the next Step the transform keeps
  // the old one.
  EXPECT_EQ(g.transform().position(), Vector3{});
  Step();
  EXPECT_NEAR(g.transform().position().y, 2.0f, 1e-5f);
  EXPECT_NEAR(Quaternion::Angle(g.transform().rotation(), Quaternion::Euler(0, 90, 0)), 0.0f,
              0.01f);
}

// A kinematic body with nothing solid stays out of the world (a ragdoll limb waiting for its
// owner's death) and the world does not look at it step after step; its fields, set while it
// waits, still count from the next step on.
TEST_F(RigidbodyTest, ABodyWaitingOutOfTheWorldTakesItsFieldsWhenReleased) {
  struct Case {
    const char* name;
    bool gravity;
    float expectedY;  // after 25 steps of 0.02 s
  };
  // Half a second of fall is 1.23 units by the formula, giving 8.77. Stepping, with the velocity
  // updated before the position, gives about 1.28, so the tolerance of 0.15 has to cover that
  // difference.
  const Case cases[] = {{"falls", true, 10 - 0.5f * 9.81f * 0.5f * 0.5f}, {"floats", false, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& g = Make(c.name, {0, 10, 0});
    Rigidbody& rb = AddBody(g, true);
    Step(30);
    ASSERT_EQ(rb.velocity(), Vector3{});
    rb.useGravity = c.gravity;
    rb.mass = 3;
    rb.isKinematic = false;
    Step(25);
    EXPECT_NEAR(g.transform().position().y, c.expectedY, 0.15f);
    // A waiting body also writes back a move asked for while it waits.
    rb.isKinematic = true;
    // The body is stepped once as kinematic again before the move, so that the request reaches it
    // while it is already waiting.
    Step();
    rb.MovePosition({4, 1, 0});
    Step();
    EXPECT_EQ(g.transform().position(), Vector3(4, 1, 0));
    // The two rows share one scene here, so the first body is removed before the second is made.
    scene->Destroy(g);
    Step();
  }
}

TEST_F(RigidbodyTest, MovingTheTransformOfADynamicBodyPlacesIt) {
  GameObject& g = Ball({0, 5, 0}, 0.5f);
  Rigidbody& rb = *g.GetComponent<Rigidbody>();
  rb.useGravity = false;
  rb.SetVelocity({1, 0, 0});
  Step(10);
  g.transform().SetPosition({-10, 1, 3});
  // Placing the body keeps its velocity: after the jump to x = -10 one step at 1 unit/s adds 0.02.
  Step();
  EXPECT_NEAR(g.transform().position().x, -10.0f + 0.02f, 1e-4f);
  EXPECT_NEAR(g.transform().position().z, 3.0f, 1e-4f);
}

TEST_F(RigidbodyTest, CollidersOnChildrenFormOneBodyWithTheirCentreOfMassBetweenThem) {
  Ground();
  GameObject& root = Make("Dumbbell", {0, 5, 0});
  Rigidbody& rb = AddBody(root, false);
  AddSphere(Make("Left", {-2, 5, 0}, &root.transform()), 0.5f);
  AddSphere(Make("Right", {2, 5, 0}, &root.transform()), 0.5f);
  Step();
  EXPECT_EQ(rb.colliderCount(), 2);
  // The two equal spheres sit at -2 and 2 from the root, so their offsets cancel.
  EXPECT_NEAR(rb.centerOfMass().x, 0.0f, 1e-5f);
  Step(200);
  // Both ends rest on the ground, level, and the children moved with the body.
  EXPECT_NEAR(root.transform().Find("Left")->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(root.transform().Find("Right")->position().y, 0.5f, 0.05f);
}

TEST_F(RigidbodyTest, ADynamicBodyAgainstAnotherBodyCollides) {
  Ground();
  GameObject& bottom = Make("Bottom", {0, 0.5f, 0});
  AddBody(bottom, false);
  AddBox(bottom, {1, 1, 1});
  GameObject& top = Make("Top", {0, 3, 0});
  AddBody(top, false);
  AddBox(top, {1, 1, 1});
  Step(200);
  // The lower crate's top is at y = 1, so the upper crate's centre rests half a unit above that.
  EXPECT_NEAR(top.transform().position().y, 1.5f, 0.05f);
  EXPECT_NEAR(bottom.transform().position().y, 0.5f, 0.05f);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesItsCollidersStatic) {
  std::vector<std::string> log;
  GameObject& zone = Make("Zone", {0, 0, 0});
  AddBox(zone, {2, 2, 2}, true);
  zone.AddComponent<EventRecorder>(&log);
  GameObject& g = Make("Walker", {0, 0, 0});
  Rigidbody& rb = AddBody(g, true);
  AddSphere(g, 0.5f);
  Step();
  EXPECT_EQ(log, std::vector<std::string>{"Zone:Enter(Walker)"});
  // Here the pair ends with an exit event. Disabling the collider itself drops the pair silently,
  // as the trigger event table in TriggerEventsTest.cpp expects.
  rb.SetEnabled(false);
  log.clear();
  Step();
  // Two static colliders: the pair ends.
  EXPECT_EQ(log, std::vector<std::string>{"Zone:Exit(Walker)"});
  EXPECT_EQ(g.GetComponent<Collider>()->attachedRigidbody(), nullptr);
}

class CollisionEventTest : public PhysicsTest {};

TEST_F(CollisionEventTest, LandingReportsOneHitWithPointNormalAndImpactSpeed) {
  std::vector<std::string> log;
  GameObject& ground = Ground();
  auto& groundRecorder = ground.AddComponent<EventRecorder>(&log);
  // The ball stands at x = 1, so a contact point reported at the origin would not pass for the
  // right one.
  GameObject& ball = Make("Ball", {1, 5, 0});
  AddBody(ball, false);
  AddSphere(ball, 0.5f);
  auto& ballRecorder = ball.AddComponent<EventRecorder>(&log);
  // The fall takes about 1 s of these 3 s; the remainder would reveal a second hit.
  Step(150);
  // The order in which the two objects hear of the hit is not part of the rule, so the log is
  // sorted before comparing.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"Ball:Hit(Ground)", "Ground:Hit(Ball)"}));
  ASSERT_EQ(ballRecorder.collisions.size(), 1u);
  const Collision& c = ballRecorder.collisions[0];
  EXPECT_EQ(c.gameObject, &ground);
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(c.point.x, 1.0f, 0.02f);
  EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
  // Falling 4.5 units: about 9.4 units/s, the ground's speed minus the ball's.
  EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 4.5f), 0.5f);
  ASSERT_EQ(groundRecorder.collisions.size(), 1u);
  // The normal points towards the object that receives the event: up for the ball, down for the
  // ground.
  EXPECT_NEAR(groundRecorder.collisions[0].normal.y, -1.0f, 1e-3f);
  EXPECT_EQ(groundRecorder.collisions[0].rigidbody, ball.GetComponent<Rigidbody>());
}

TEST_F(CollisionEventTest, ABodyRestingOnTheGroundReportsItsLandingOnce) {
  // Long enough to settle, fall asleep and lie there: a contact that blinks out while
  // resting must not land the body again.
  const struct {
    const char* name;
    // Also the number of hits expected, since the body's object hears one landing for each of its
    // colliders. The ground has no recorder and adds nothing to the log.
    int solidColliders;
  } cases[] = {{"ball", 1}, {"crate", 1}, {"dumbbell", 2}};
  for (const auto& c : cases) {
    scene = std::make_unique<Scene>();
    Time::Reset();
    std::vector<std::string> log;
    Ground();
    GameObject& body = Make(c.name, {0, 1.5f, 0});
    AddBody(body, false);
    body.AddComponent<EventRecorder>(&log);
    // name is a plain char pointer; without the std::string the comparison would be of addresses,
    // not of text.
    if (std::string(c.name) == "ball") AddSphere(body, 0.5f);
    if (std::string(c.name) == "crate") AddBox(body, {1, 1, 1});
    if (std::string(c.name) == "dumbbell") {
      AddSphere(Make("Left", {-1, 1.5f, 0}, &body.transform()), 0.5f);
      AddSphere(Make("Right", {1, 1.5f, 0}, &body.transform()), 0.5f);
    }
    Step(500);
    EXPECT_EQ(static_cast<int>(log.size()), c.solidColliders) << c.name;
    EXPECT_TRUE(body.GetComponent<Rigidbody>()->IsSleeping()) << c.name;
  }
}

TEST_F(CollisionEventTest, ASolidColliderTurnedTriggerSinksInAndReportsTheGround) {
  // The landing of a thrown soldier: near the ground its collider becomes a trigger, so it
  // passes into the ground and hears about it.
  std::vector<std::string> log;
  Ground();
  GameObject& soldier = Make("Soldier", {0, 3, 0});
  AddBody(soldier, false);
  CapsuleCollider& body = soldier.AddComponent<CapsuleCollider>();
  soldier.AddComponent<EventRecorder>(&log);
  // One step with the solid collider first, so that the flag changes on a body already in the
  // world.
  Step();
  body.isTrigger = true;
  bool entered = false;
  // Stops at the first enter, because nothing holds the body up any more and it would go on
  // falling. 60 steps are 1.2 s, ample for a start at y = 3.
  for (int i = 0; i < 60 && !entered; ++i) {
    Step();
    entered = std::find(log.begin(), log.end(), "Soldier:Enter(Ground)") != log.end();
  }
  EXPECT_TRUE(entered);
  EXPECT_LT(soldier.transform().position().y, 1.0f);
}
