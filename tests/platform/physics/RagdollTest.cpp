#include <cmath>

#include "PhysicsFixture.h"
#include "platform/core/AllocationCounter.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/RagdollBuilder.h"

// A small standing rig: pelvis, torso above it, head on the torso, one leg below it with a
// knee. Every bone's origin sits at its joint with the parent part.
class RagdollTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    BuildRig();
  }

  void BuildRig() {
    Ground();
    root = &Make("Soldier", {0, 0, 0});
    pelvis = &Make("Pelvis", {0, 2.2f, 0}, &root->transform());
    torso = &Make("Torso", {0, 2.5f, 0}, &pelvis->transform());
    head = &Make("Head", {0, 3.5f, 0}, &torso->transform());
    thigh = &Make("Thigh", {0.2f, 2.0f, 0}, &pelvis->transform());
    shin = &Make("Shin", {0.2f, 1.0f, 0}, &thigh->transform());

    auto part = [](GameObject* g, int parent, RagdollJointType joint) {
      RagdollPart p;
      p.transform = &g->transform();
      p.parentIndex = parent;
      p.joint = joint;
      return p;
    };
    RagdollPart pPelvis = part(pelvis, -1, RagdollJointType::None);
    pPelvis.halfExtents = {0.4f, 0.2f, 0.2f};
    pPelvis.mass = 3;
    RagdollPart pTorso = part(torso, 0, RagdollJointType::ConeTwist);
    pTorso.halfExtents = {0.35f, 0.45f, 0.2f};
    pTorso.center = {0, 0.5f, 0};
    pTorso.jointAxis = Vector3::up();
    pTorso.mass = 4;
    RagdollPart pHead = part(head, 1, RagdollJointType::ConeTwist);
    pHead.radius = 0.25f;
    pHead.height = 0.5f;
    pHead.center = {0, 0.25f, 0};
    pHead.jointAxis = Vector3::up();
    RagdollPart pThigh = part(thigh, 0, RagdollJointType::ConeTwist);
    pThigh.radius = 0.15f;
    pThigh.height = 1.0f;
    pThigh.center = {0, -0.5f, 0};
    pThigh.jointAxis = Vector3::down();
    pThigh.mass = 2;
    RagdollPart pShin = part(shin, 3, RagdollJointType::Hinge);
    pShin.radius = 0.12f;
    pShin.height = 1.0f;
    pShin.center = {0, -0.5f, 0};
    pShin.jointAxis = Vector3::right();
    pShin.hingeMin = 0;
    pShin.hingeMax = 120;
    parts = {pPelvis, pTorso, pHead, pThigh, pShin};
    ragdoll = &RagdollBuilder::Build(*root, parts);
  }

  // Where a child's joint should be, seen from its parent: the child bone origin expressed
  // in the parent bone at build time.
  float JointGap(GameObject& parent, GameObject& child, Vector3 anchorInParent) {
    return Vector3::Distance(parent.transform().TransformPoint(anchorInParent),
                             child.transform().position());
  }

  GameObject *root, *pelvis, *torso, *head, *thigh, *shin;
  std::vector<RagdollPart> parts;
  Ragdoll* ragdoll = nullptr;
};

TEST_F(RagdollTest, StartsAnimatedFollowingTheBonesWithCollidersOff) {
  ASSERT_EQ(ragdoll->partCount(), 5);
  EXPECT_EQ(ragdoll->jointCount(), 4);
  Step(20);
  // Nothing fell: the bodies are kinematic and follow the bones.
  EXPECT_NEAR(pelvis->transform().position().y, 2.2f, 1e-5f);
  for (int i = 0; i < ragdoll->partCount(); ++i) {
    EXPECT_TRUE(ragdoll->body(i)->isKinematic);
    EXPECT_FALSE(ragdoll->collider(i)->enabled());
  }
  // Nothing hits the limbs while animated.
  EXPECT_FALSE(Physics::Raycast({0, 2.8f, -5}, {0, 0, 1}, 10, Physics::kAllLayers));
  root->transform().SetPosition({3, 0, 0});
  Step();
  EXPECT_NEAR(shin->transform().position().x, 3.2f, 1e-5f);
}

TEST_F(RagdollTest, GoesLooseFallsToTheGroundAndKeepsItsJoints) {
  const Vector3 torsoAnchor =
      pelvis->transform().InverseTransformPoint(torso->transform().position());
  const Vector3 headAnchor = torso->transform().InverseTransformPoint(head->transform().position());
  const Vector3 thighAnchor =
      pelvis->transform().InverseTransformPoint(thigh->transform().position());
  const Vector3 shinAnchor = thigh->transform().InverseTransformPoint(shin->transform().position());
  ragdoll->SetActive(true, {60, 40, 0});
  EXPECT_TRUE(ragdoll->ragdolled());
  EXPECT_GT(ragdoll->body(0)->velocity().x, 10.0f);
  float worstGap = 0;
  for (int i = 0; i < 250; ++i) {
    Step();
    worstGap = std::max(
        {worstGap, JointGap(*pelvis, *torso, torsoAnchor), JointGap(*torso, *head, headAnchor),
         JointGap(*pelvis, *thigh, thighAnchor), JointGap(*thigh, *shin, shinAnchor)});
  }
  EXPECT_LT(worstGap, 0.15f);
  // It flew off along the push and lies on the ground, every part above it.
  EXPECT_GT(pelvis->transform().position().x, 2.0f);
  for (GameObject* g : {pelvis, torso, head, thigh, shin})
    EXPECT_GT(g->transform().position().y, -0.05f) << g->name();
  EXPECT_LT(torso->transform().position().y, 1.0f);
}

TEST_F(RagdollTest, TheKneeBendsOneWayWithinItsLimits) {
  // Hold everything but the shin, push the shin forward or back, and watch the knee: the
  // limits allow 0 to 120 degrees about the bone's x axis, the foot going back. A stop lets
  // a kicked limb past by a step's worth (a few degrees) and does not throw it back far.
  const struct {
    float push;
    float least, most;
  } cases[] = {{-4, -8, 127}, {4, -8, 30}};
  for (const auto& c : cases) {
    scene = std::make_unique<Scene>();
    Time::Reset();
    BuildRig();
    world().SetGravity({});
    ragdoll->SetActive(true);
    for (int i = 0; i < 4; ++i) ragdoll->body(i)->isKinematic = true;
    ragdoll->AddImpulse({0, 0, c.push}, 4);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 60; ++i) {
      Step();
      const float knee = Vector3::SignedAngle(thigh->transform().rotation() * Vector3::down(),
                                              shin->transform().rotation() * Vector3::down(),
                                              thigh->transform().right());
      lowest = std::min(lowest, knee);
      highest = std::max(highest, knee);
    }
    EXPECT_GT(lowest, c.least) << "push " << c.push;
    EXPECT_LT(highest, c.most) << "push " << c.push;
    if (c.push < 0) {
      EXPECT_GT(highest, 110.0f) << "the knee should bend back freely, up to its stop";
    }
  }
}

TEST_F(RagdollTest, FreezingMakesThePartsKinematicWhereTheyLie) {
  ragdoll->SetActive(true, {0, 0, 30});
  Step(30);
  ragdoll->SetActive(false);
  const Vector3 lying = torso->transform().position();
  Step(30);
  EXPECT_NEAR(Vector3::Distance(torso->transform().position(), lying), 0.0f, 1e-5f);
  for (int i = 0; i < ragdoll->partCount(); ++i) EXPECT_TRUE(ragdoll->body(i)->isKinematic);
  // Sinking the corpse by its root carries the frozen parts along.
  root->transform().Translate({0, -1, 0});
  Step();
  EXPECT_NEAR(torso->transform().position().y, lying.y - 1.0f, 1e-4f);
}

TEST_F(RagdollTest, DestroyingARagdollMidFallIsSafe) {
  ragdoll->SetActive(true, {0, 50, 0});
  Step(5);
  scene->Destroy(*root);
  Step(5);
  EXPECT_EQ(world().bodyCount(), 0);
  EXPECT_EQ(world().colliderCount(), 1);  // the ground
}

// A corpse of a pooled soldier falls again and again through a battle: once the world has seen
// one fall, the next ones take their proxies and tree nodes from what the earlier ones gave
// back, not from the heap.
TEST_F(RagdollTest, FallingAgainTakesNoNewMemoryInsideBullet) {
  auto fall = [&](Vector3 push) {
    ragdoll->SetActive(true, push);
    Step(40);
    ragdoll->SetActive(false);
    Step(2);
  };
  fall({0, 0, 30});  // the first fall sizes the world's pair cache and contact lists
  const uint64_t heap = AllocationCounter::LibraryCount();
  const uint64_t reused = AllocationCounter::LibraryReuseCount();
  for (int i = 0; i < 3; ++i) fall({0, 20, -30});
  EXPECT_EQ(AllocationCounter::LibraryCount() - heap, 0u);
  EXPECT_GT(AllocationCounter::LibraryReuseCount() - reused, 0u)
      << "the parts should have left the world and entered it again";
}
