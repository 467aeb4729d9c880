/*
 * Checks raycasts and overlap queries against small scenes whose distances can be worked out by
 * hand. RaycastTest mostly sends a ray from the origin along +z at the boxes of TwoBoxes, then
 * changes a layer, a position or a field and casts again. Many of these changes are made with no
 * Step in between, because a query must answer for the scene as it is now and not as the last step
 * left it. OverlapTest does the same kind of check for spheres, bounds and closest points.
 */
#include <algorithm>

#include "PhysicsFixture.h"

class RaycastTest : public PhysicsTest {
 protected:
  // Two unit boxes on the +z axis: "Near" at z = 5 (face at 4.5), "Far" at z = 10 (face at 9.5).
  void TwoBoxes() {
    nearBox = &Make("Near", {0, 0, 5});
    AddBox(*nearBox, {1, 1, 1});
    farBox = &Make("Far", {0, 0, 10});
    AddBox(*farBox, {1, 1, 1});
  }
  // Both stay null until TwoBoxes has run; the scene owns the objects.
  GameObject* nearBox = nullptr;
  GameObject* farBox = nullptr;
};

TEST_F(RaycastTest, HitsTheNearestOfTwoWithPointNormalAndDistance) {
  TwoBoxes();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, nearBox->GetComponent<Collider>());
  EXPECT_EQ(hit.transform, &nearBox->transform());
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // The same from the far side, and through a Ray.
  ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, 20}, {0, 0, -1}}, 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, farBox->GetComponent<Collider>());
  // Seen from z = 20 the first face of Far is at 10.5, and 20 - 10.5 = 9.5.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(RaycastTest, TheMaskLeavesOutOtherLayers) {
  TwoBoxes();
  nearBox->SetLayer(8);
  RaycastHit hit;
  // The inverted bit leaves out layer 8 alone, so the ray passes through Near and reaches Far.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, ~(1u << 8), hit));
  EXPECT_EQ(hit.collider, farBox->GetComponent<Collider>());
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 8, hit));
  EXPECT_EQ(hit.collider, nearBox->GetComponent<Collider>());
  // Neither box is on layer 9, so an otherwise good ray finds nothing.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 9));
}

TEST_F(RaycastTest, StopsAtTheMaximumDistance) {
  TwoBoxes();
  // The near face is at 4.5: a length of 4.4 falls short and 4.6 reaches it.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.4f));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.6f));
  // A ray without length and, below, one without direction both count as a miss.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 0.0f));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3{}, 100));
}

TEST_F(RaycastTest, SeesTriggersUnlessToldNotTo) {
  TwoBoxes();
  nearBox->GetComponent<Collider>()->isTrigger = true;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, nearBox->GetComponent<Collider>());
  // With triggers ignored, Near no longer blocks the ray and the solid box behind it is reported.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, farBox->GetComponent<Collider>());
}

TEST_F(RaycastTest, SeesWhatMovedOrAppearedSinceTheLastStepAndNotWhatWasSwitchedOff) {
  TwoBoxes();
  Step();
  // No step follows this move, so the ray itself has to pick it up: the face is now at 2 - 0.5 =
  // 1.5.
  nearBox->transform().SetPosition({0, 0, 2});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

  GameObject& fresh = Make("Fresh", {0, 0, 1});
  // This collider has never been through a step. Its front at 1 - 0.25 = 0.75 lies before Near, so
  // a hit on Near would mean it was missed.
  AddSphere(fresh, 0.25f);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.transform, &fresh.transform());
  EXPECT_NEAR(hit.distance, 0.75f, 1e-3f);

  // Two ways of switching off are covered at once, the whole object and the single collider; only
  // Far is left on the ray.
  fresh.SetActive(false);
  nearBox->GetComponent<Collider>()->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.transform, &farBox->transform());

  // A kinematic body moved by its transform between steps, too.
  GameObject& walker = Make("Walker", {5, 0, 3});
  AddBody(walker, true);
  AddSphere(walker, 0.5f);
  // The body is stepped while it stands 5 units off the ray, so the move that follows is a change
  // to something the world already knows.
  Step();
  walker.transform().SetPosition({0, 0, 3});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.transform, &walker.transform());
  EXPECT_EQ(hit.rigidbody, walker.GetComponent<Rigidbody>());
}

// Between steps a ray reads the colliders again only when a transform carrying one moved; a
// layer change and a move of a collider's parent must still reach the very next ray. (Both
// leave the ray's path through the query trees: a collider on a layer the ray does not walk,
// and one whose old box lies off the ray.)
TEST_F(RaycastTest, SeesALayerChangeOrAParentsMoveMadeAfterTheLastQuery) {
  TwoBoxes();
  GameObject& holder = Make("Holder", {10, 0, 20});
  GameObject& child = Make("Child", {10, 0, 20});
  // The child keeps its world position, which equals the holder's, so it has no offset and ends up
  // wherever the holder is moved.
  child.transform().SetParent(&holder.transform(), true);
  AddSphere(child, 0.5f);
  GameObject& bare = Make("Bare", {0, 0, 0});  // carries no collider
  RaycastHit hit;
  // This first query brings the world up to date, so the changes below come after a query and not
  // before the first one.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  ASSERT_EQ(hit.transform, &nearBox->transform());

  nearBox->SetLayer(8);
  // Moves a transform without a collider between the layer change and the ray; that must not keep
  // the layer change from being seen.
  bare.transform().SetPosition({5, 0, 0});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 8, hit))
      << "the layer change was not seen";
  EXPECT_EQ(hit.transform, &nearBox->transform());

  holder.transform().SetPosition({0, 0, 2});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, ~(1u << 8), hit));
  EXPECT_EQ(hit.transform, &child.transform()) << "the parent's move was not seen";
  // The child followed its holder to z = 2, so its surface is at 2 - 0.5 = 1.5.
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
}

// A collider's own fields reach the very next ray, with nothing moved and no step between:
// each change here turns a miss into a hit, or a hit into a miss for the trigger.
TEST_F(RaycastTest, SeesAFieldChangeWithNothingMoved) {
  struct Case {
    const char* name;
    Vector3 at;
    void (*build)(GameObject& g);
    void (*change)(GameObject& g);
    // The result expected after the change; before it the ray must give the opposite, which proves
    // that the change made the difference.
    bool hitsAfter;
  };
  // It captures nothing, so it converts to the plain function pointer that Case holds.
  auto sphere = [](GameObject& g) { g.AddComponent<SphereCollider>().radius = 0.5f; };
  // One unit off the ray along x, each too small to reach it until changed.
  const Case cases[] = {
      {"box size",
       {1, 0, 10},
       [](GameObject& g) { g.AddComponent<BoxCollider>(); },
       [](GameObject& g) {
         // A width of 3 about x = 1 spans -0.5 to 2.5 and so covers the ray at x = 0.
         g.GetComponent<BoxCollider>()->size = {3, 1, 1};
       },
       true},
      {"sphere radius",
       {1, 0, 10},
       sphere,
       [](GameObject& g) { g.GetComponent<SphereCollider>()->radius = 1.5f; },
       true},
      {"capsule axis",
       {1, 0, 10},
       [](GameObject& g) {
         auto& capsule = g.AddComponent<CapsuleCollider>();
         capsule.radius = 0.25f;
         capsule.height = 3;
       },
       [](GameObject& g) {
         // Upright, the capsule reaches only to x = 1 - 0.25 = 0.75. Laid along x, half its height
         // of 3 takes it to -0.5, across the ray.
         g.GetComponent<CapsuleCollider>()->direction = CapsuleCollider::kAxisX;
       },
       true},
      {"centre",
       {1, 0, 10},
       sphere,
       [](GameObject& g) {
         // The object stays at x = 1; the offset of -1 puts the sphere on the ray.
         g.GetComponent<Collider>()->center = {-1, 0, 0};
       },
       true},
      {"trigger",
       {0, 0, 10},
       sphere,
       [](GameObject& g) { g.GetComponent<Collider>()->isTrigger = true; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& g = Make(c.name, c.at);
    c.build(g);
    // Lets the world take in the collider as built, so the later change is the only news for the
    // next ray.
    Step();
    RaycastHit hit;
    // Triggers are ignored in every case, since that is what turns the last one from a hit into a
    // miss; the other four are solid.
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit,
                               QueryTriggerInteraction::Ignore),
              !c.hitsAfter);
    c.change(g);
    const bool after = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit,
                                        QueryTriggerInteraction::Ignore);
    EXPECT_EQ(after, c.hitsAfter);
    if (after) {
      EXPECT_EQ(hit.transform, &g.transform());
    }
    // Every case stands at z = 10, so one left behind could be hit in place of the next.
    scene->Destroy(g);
    Step();
  }
}

TEST_F(RaycastTest, ScaleGrowsWhatTheRayHits) {
  GameObject& g = Make("Sensor", {0, 0, 10});
  AddSphere(g, 1.0f);
  g.transform().SetLocalScale({1, 3, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  // The sphere takes the largest scale, here y, in all directions: its radius becomes 3 and the
  // distance 10 - 3 = 7, although the scale along the ray is 1.
  EXPECT_NEAR(hit.distance, 7.0f, 1e-2f);
}

TEST_F(RaycastTest, NamesTheChildColliderOfABodyThatWasHit) {
  GameObject& root = Make("Vehicle", {0, 0, 10});
  // Without this the step below would start the vehicle falling and shift the distances.
  AddBody(root, false).useGravity = false;
  GameObject& cab = Make("Cab", {0, 0, 10}, &root.transform());
  AddBox(cab, {2, 2, 2});
  GameObject& turret = Make("Turret", {0, 3, 10}, &root.transform());
  AddSphere(turret, 0.5f);
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 3, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, turret.GetComponent<Collider>());
  // The hit names the child's own collider but the body of the root, as the turret has no
  // Rigidbody itself.
  EXPECT_EQ(hit.rigidbody, root.GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, cab.GetComponent<Collider>());
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
}

TEST_F(RaycastTest, ARayStartingInsideAColliderPassesOutOfIt) {
  TwoBoxes();
  RaycastHit hit;
  // The ray starts at the centre of Near, whose faces are not reported from within, so the first
  // hit is Far.
  ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, 100, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, farBox->GetComponent<Collider>());
}

TEST_F(RaycastTest, RaycastAllListsEveryHitNearestFirst) {
  TwoBoxes();
  const std::vector<RaycastHit> hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].transform, &nearBox->transform());
  EXPECT_EQ(hits[1].transform, &farBox->transform());
  EXPECT_NEAR(hits[1].distance, 9.5f, 1e-3f);
  // A length of 6 reaches the face at 4.5 but not the one at 9.5.
  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 6).size(), 1u);
}

class OverlapTest : public PhysicsTest {};

TEST_F(OverlapTest, OverlapSphereFindsWhatTouchesItOnTheMaskLayers) {
  auto place = [&](const char* name, Vector3 p, int layer) -> Collider& {
    GameObject& g = Make(name, p);
    g.SetLayer(layer);
    return AddSphere(g, 0.5f);
  };
  Collider& inside = place("Inside", {1, 0, 0}, 0);
  Collider& touching = place("Touching", {0, 0, 3.4f}, 0);  // reaches 2.9 < 3
  // Its nearest point is at 3.6 - 0.5 = 3.1, just outside the radius of 3.
  place("Outside", {0, 0, 3.6f}, 0);
  Collider& otherLayer = place("OtherLayer", {-1, 0, 0}, 5);
  GameObject& body = Make("Body", {0, 2, 0});
  AddBody(body, false).useGravity = false;
  Collider& bodyCollider = AddBox(body, {1, 1, 1});
  Collider& sensor = AddSphere(Make("Sensor", {0, -2, 0}), 0.5f, true);

  // Sorting both sides by address makes the comparison independent of the order in which colliders
  // are found.
  auto sorted = [](std::vector<Collider*> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  // With no mask given, all layers and triggers count, so only Outside is absent.
  EXPECT_EQ(sorted(Physics::OverlapSphere({}, 3)),
            sorted({&inside, &touching, &otherLayer, &bodyCollider, &sensor}));
  // Layer 0 without triggers drops OtherLayer by its layer and Sensor by its flag.
  EXPECT_EQ(sorted(Physics::OverlapSphere({}, 3, 1u << 0, QueryTriggerInteraction::Ignore)),
            sorted({&inside, &touching, &bodyCollider}));
  EXPECT_EQ(Physics::OverlapSphere({}, 3, 1u << 5), std::vector<Collider*>{&otherLayer});
}

TEST_F(OverlapTest, BoundsAndClosestPointFollowTheTransform) {
  GameObject& g = Make("Box", {1, 2, 3});
  BoxCollider& box = AddBox(g, {2, 4, 6});
  // A quarter turn about y swaps the x and z sides: the half sizes {1, 2, 3} become {3, 2, 1}. No
  // step is run before the bounds are read.
  g.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  const Bounds b = box.bounds();
  EXPECT_NEAR(b.extents.x, 3.0f, 1e-4f);
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-4f);
  EXPECT_NEAR(b.extents.z, 1.0f, 1e-4f);
  EXPECT_NEAR(b.center.z, 3.0f, 1e-4f);
  const Vector3 p = box.ClosestPoint({10, 2, 3});
  // The turned box reaches 3 from its centre at x = 1, so the closest point is at x = 4.
  EXPECT_NEAR(p.x, 4.0f, 1e-4f);
  // A point inside the box comes back unchanged and is not pushed out to the surface.
  EXPECT_EQ(box.ClosestPoint({1, 2, 3}), (Vector3{1, 2, 3}));
}
