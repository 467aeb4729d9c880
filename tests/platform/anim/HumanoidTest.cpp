/*
 * Builds humanoid figures in a test scene, poses them with clips or drives them through animator
 * controllers, then measures where meshes, parts and states end up. The usual path is Figure(),
 * which creates an object and stores its rig in the fixture, then an Animator, then Step or
 * StepFor, and only then the reading of transforms. Extents come from MeshBounds, part positions
 * from WorldOf, and fired events from the log in SoldierCalls. The closing tests use the same
 * stepping on a card, a catapult arm and a demo row, without the stored rig.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "platform/anim/AnimDemo.h"
#include "platform/anim/CardClips.h"
#include "platform/anim/CatapultClips.h"
#include "platform/anim/HumanoidClips.h"
#include "platform/anim/HumanoidControllers.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/render/LodGroup.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace {

// Starts inside out, so the first point added replaces both corners. If no mesh passes the filter
// it stays that way, with min at FLT_MAX and max at -FLT_MAX.
struct Bounds {
  Vector3 min{FLT_MAX, FLT_MAX, FLT_MAX}, max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

// World-space box around the drawn meshes below `root` whose object name passes `keep`.
Bounds MeshBounds(const GameObject& root,
                  const std::function<bool(const std::string&)>& keep = nullptr) {
  Bounds b;
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) {
    // An empty std::function tests false, so without a filter no mesh is skipped.
    if (keep && !keep(r->gameObject().name())) continue;
    const Matrix4x4& m = r->transform().localToWorldMatrix();
    const Vector3 lo = r->mesh->boundsMin, hi = r->mesh->boundsMax;
    // The bits of i pick the high or low side for x, y and z: i = 5 (binary 101) gives hi.x, lo.y,
    // hi.z. All eight corners are needed because a rotated part can have its lowest world point at
    // any of them. The result encloses the mesh's box, not its vertices, so a tilted part may
    // measure a little larger than it looks.
    for (int i = 0; i < 8; ++i) {
      const Vector3 p =
          m.MultiplyPoint3x4({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
      b.min = Vector3::Min(b.min, p);
      b.max = Vector3::Max(b.max, p);
    }
  }
  return b;
}

// Filter for MeshBounds that keeps the two boots by exact object name, so a low hand or weapon
// cannot pass for the lowest point of a foot.
bool IsFoot(const std::string& name) {
  return name == "LeftFootMesh" || name == "RightFootMesh";
}

// Animates the fight/flight logs the standard sets call into.
class SoldierCalls : public Component {
 public:
  // Names in the order the events fired. The soldier test compares the whole list, so a missing,
  // repeated or misplaced event fails it.
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void SlashEffect() { calls.push_back("SlashEffect"); }
  void EnableAxeHitter() { calls.push_back("EnableAxeHitter"); }
  // The lower-case h belongs to the event name and is spelled the same way in the strike events
  // below. Changing one side alone would make Validate report the name as not offered.
  void DisableAxehitter() { calls.push_back("DisableAxehitter"); }
  std::span<const Callable> Callables() const override {
    // Static because the returned span only refers to the table, which must outlive the call.
    static const Callable table[] = {LEGION_CALLABLE(SoldierCalls, Hit),
                                     LEGION_CALLABLE(SoldierCalls, SlashEffect),
                                     LEGION_CALLABLE(SoldierCalls, EnableAxeHitter),
                                     LEGION_CALLABLE(SoldierCalls, DisableAxehitter)};
    return table;
  }
};

// Shared base for the tests that work on one figure at a time: Figure() fills in rig, and the
// helpers read parts through it.
class HumanoidTest : public ::testing::Test, public AnimFixture {
 protected:
  // A soldier-like object standing at the origin with its rig.
  GameObject& Figure(const HumanoidRig::Style& style = {}) {
    GameObject& g = scene.CreateObject("Soldier");
    rig = &HumanoidRig::Create(g.transform(), style);
    return g;
  }
  // Poses the figure with `clip` at a normalised time, without firing anything.
  void PoseAt(Animator& animator, float normalizedTime) {
    // Needs an animator from WithClip, which names its only state "S". The step of zero seconds
    // puts the pose on the transforms without moving past the requested time.
    animator.Play("S", normalizedTime);
    Step(1, 0);
  }
  Animator& WithClip(GameObject& g, ClipPtr clip) {
    auto c = std::make_shared<AnimatorController>("One");
    c->AddState("S", std::move(clip));
    return g.AddComponent<Animator>(c);
  }
  // The name must be one the rig knows: Part gives null for others, and the result is used
  // unchecked.
  Vector3 WorldOf(std::string_view part) { return rig->Part(part)->position(); }

  // Rig of the latest Figure() call, null before the first. A test with two figures must read what
  // it needs from the first before making the second. Nothing here resets it when a figure is
  // destroyed.
  HumanoidRig* rig = nullptr;
};

// ---------------------------------------------------------------- the rig

struct SizeCase {
  HumanoidRig::Physique physique;
  float scale;
};

class RigSizeTest : public ::testing::TestWithParam<SizeCase>, public AnimFixture {};

TEST_P(RigSizeTest, StandsTwoUnitsTallPerScaleWithFeetAtMinusOne) {
  HumanoidRig::Style style;
  style.physique = GetParam().physique;
  style.scale = GetParam().scale;
  GameObject& g = scene.CreateObject("Soldier");
  HumanoidRig::Create(g.transform(), style);
  const Bounds all = MeshBounds(g);
  // The feet stay at -1 whatever the scale, so a larger figure grows upwards only: a brute at 1.3
  // reaches from -1 to about 1.6, a slim one at 0.9 to about 0.8.
  EXPECT_NEAR(all.min.y, -1.0f, 0.01f);
  EXPECT_NEAR(all.max.y - all.min.y, 2.0f * style.scale, 0.08f * style.scale);
  EXPECT_NEAR(all.min.x, -all.max.x, 1e-4f);  // left and right mirror
  EXPECT_LT(all.max.x - all.min.x, all.max.y - all.min.y);
}

INSTANTIATE_TEST_SUITE_P(Looks, RigSizeTest,
                         ::testing::Values(SizeCase{HumanoidRig::Physique::Regular, 1.0f},
                                           SizeCase{HumanoidRig::Physique::Brute, 1.3f},
                                           SizeCase{HumanoidRig::Physique::Slim, 0.9f}));

TEST_F(HumanoidTest, BruteIsBroaderThanSlim) {
  HumanoidRig::Style brute, slim;
  brute.physique = HumanoidRig::Physique::Brute;
  slim.physique = HumanoidRig::Physique::Slim;
  GameObject& a = Figure(brute);
  // Read now because the next Figure() call points rig at the slim figure. Index 3 depends on the
  // order of the ragdoll's bone list, which must be the same for both physiques.
  const float bruteArm = rig->ragdoll().bones[3].radius;
  const Bounds ab = MeshBounds(a);
  // Both figures stand at the origin and overlap, which does no harm since MeshBounds looks only
  // below the root it is given.
  GameObject& b = Figure(slim);
  const Bounds bb = MeshBounds(b);
  EXPECT_GT(ab.max.x - ab.min.x, 1.3f * (bb.max.x - bb.min.x));
  EXPECT_GT(bruteArm, 1.5f * rig->ragdoll().bones[3].radius);
}

// A far figure is drawn with fewer parts (its LodGroup's levels): each level on its own keeps
// the outline of the whole figure, in every physique and helmet, and the jacket's colour.
TEST_F(HumanoidTest, EachLevelOfDetailKeepsTheFiguresOutline) {
  const HumanoidRig::Physique physiques[] = {
      HumanoidRig::Physique::Regular, HumanoidRig::Physique::Brute, HumanoidRig::Physique::Slim};
  const HumanoidRig::Helmet helmets[] = {HumanoidRig::Helmet::None, HumanoidRig::Helmet::Cap,
                                         HumanoidRig::Helmet::Horned};
  for (HumanoidRig::Physique p : physiques)
    for (HumanoidRig::Helmet h : helmets) {
      HumanoidRig::Style style;
      style.physique = p;
      style.helmet = h;
      style.scale = p == HumanoidRig::Physique::Brute ? 1.3f : 1.0f;
      SCOPED_TRACE(testing::Message()
                   << "physique " << static_cast<int>(p) << ", helmet " << static_cast<int>(h));
      GameObject& g = Figure(style);
      Step(1, 0);  // Start: the group takes in what is under it
      const LodGroup* lod = rig->GetComponent<LodGroup>();
      ASSERT_NE(lod, nullptr);
      // Three switch heights part four levels. The values probed next land one in each: the
      // tallest, 200, gets level 0 and the smallest, 5, gets level 3.
      ASSERT_EQ(lod->switchHeights.size(), 3u);
      EXPECT_EQ(lod->LevelFor(200), 0);
      EXPECT_EQ(lod->LevelFor(60), 1);
      EXPECT_EQ(lod->LevelFor(40), 2);
      EXPECT_EQ(lod->LevelFor(5), 3);
      std::vector<MeshRenderer*> renderers = g.GetComponentsInChildren<MeshRenderer>(true);
      const Bounds all = MeshBounds(g);
      for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        int parts = 0, jackets = 0;
        Bounds b;
        for (MeshRenderer* r : renderers) {
          ASSERT_EQ(r->lodGroup.get(), lod) << r->gameObject().name();
          // lodLevels is a bit mask in which bit n means the part is drawn at level n. A value of
          // 6 (binary 110) is drawn at levels 1 and 2 and skipped at 0 and 3.
          if (!((r->lodLevels >> level) & 1)) continue;
          ++parts;
          if (r->material->color == style.body) ++jackets;
          const Bounds one = MeshBounds(r->gameObject());
          b.min = Vector3::Min(b.min, one.min);
          b.max = Vector3::Max(b.max, one.max);
        }
        // Fewer parts down the levels, the jacket always among them.
        EXPECT_GT(jackets, 0);
        if (level == 1 || level == 2) {
          EXPECT_LE(parts, 13);
        }
        if (level == 3) {
          EXPECT_EQ(parts, 1);
        }
        for (int axis = 0; axis < 3; ++axis) {
          // The slack grows with the figure: 0.12 units at scale 1, 0.156 for the brute at 1.3.
          EXPECT_NEAR(b.min[axis], all.min[axis], 0.12f * style.scale) << "axis " << axis;
          EXPECT_NEAR(b.max[axis], all.max[axis], 0.12f * style.scale) << "axis " << axis;
        }
      }
      // From here rig refers to a destroyed figure until the next pass creates another.
      scene.Destroy(g);
      Step(1, 0);
    }
}

// Gear hung in a fist after the figure is made keeps its outline in the stand-in, but its
// studs and pommels, no bigger than the fist that leaves the stand-in, leave with it. A brute
// twice the size keeps the same parts as a regular figure: the share is of its own height.
TEST_F(HumanoidTest, SmallGearLeavesTheStandInWithTheFists) {
  for (float scale : {1.0f, 2.0f}) {
    HumanoidRig::Style style;
    style.scale = scale;
    GameObject& g = Figure(style);
    Transform& hand = *rig->Part(HumanoidRig::kRightHandMount);
    // Hangs a box under the right hand mount. The size is the local scale, so it is measured in
    // the hand's own space.
    auto gear = [&](const char* name, Vector3 size) -> MeshRenderer& {
      GameObject& part = scene.CreateObject(name, &hand);
      part.transform().SetLocalScale(size);
      return part.AddComponent<MeshRenderer>(Mesh::Box(), Material::Create(Color(1, 1, 1)));
    };
    MeshRenderer& blade = gear("Blade", {0.06f, 0.8f, 0.02f});
    MeshRenderer& stud = gear("Stud", {0.07f, 0.12f, 0.07f});
    MeshRenderer& guard = gear("Guard", {0.3f, 0.05f, 0.05f});
    // The group takes in the renderers below it on this first step, so the gear is hung
    // beforehand.
    Step(1, 0);
    const LodGroup* lod = rig->GetComponent<LodGroup>();
    EXPECT_EQ(blade.lodGroup.get(), lod);
    EXPECT_EQ(stud.lodGroup.get(), lod);
    // On the two-unit figure of scale 1 the longest sides are 0.4 of the height for the blade,
    // 0.06 for the stud and 0.15 for the guard. That gives the masks 7 (levels 0 to 2), 1 (level 0
    // only) and 3 (levels 0 and 1). None has bit 3, the level at which a single part is drawn.
    EXPECT_EQ(blade.lodLevels, lod->remainingLevels) << scale;
    EXPECT_EQ(stud.lodLevels, 1) << scale;
    // A guard a seventh of the figure's height stays in the near stand-in, not the far one.
    EXPECT_EQ(guard.lodLevels, 1 | 2) << scale;
    EXPECT_EQ(lod->remainingLevels, 1 | 2 | 4);
    scene.Destroy(g);
    Step(1, 0);
  }
}

TEST_F(HumanoidTest, PartsAndMountsAreFoundByName) {
  GameObject& g = Figure();
  std::vector<std::string_view> names(HumanoidRig::PartNames().begin(),
                                      HumanoidRig::PartNames().end());
  names.insert(names.end(), {HumanoidRig::kRightHandMount, HumanoidRig::kLeftHandMount,
                             HumanoidRig::kBackMount});
  // Counts the objects with this name in the whole tree, the root included. It is a std::function
  // because a lambda held in auto could not call itself by name.
  std::function<int(const Transform&, std::string_view)> count = [&](const Transform& t,
                                                                     std::string_view n) {
    int k = t.gameObject().name() == n;
    for (Transform* c : t.children()) k += count(*c, n);
    return k;
  };
  for (std::string_view n : names) {
    Transform* part = rig->Part(n);
    ASSERT_NE(part, nullptr) << n;
    // The controller's search by name and the rig's own lookup must reach the same transform. A
    // second object with the same name could make them differ, hence the count that follows.
    EXPECT_EQ(AnimatorController::FindPart(g.transform(), n), part) << n;
    EXPECT_EQ(count(g.transform(), n), 1) << n << " must be unique under the figure";
  }
  EXPECT_EQ(rig->Part("Tail"), nullptr);

  // A blade in a hanging right hand points forward; a barrel continues the forearm down.
  Transform& hand = *rig->Part(HumanoidRig::kRightHandMount);
  EXPECT_GT(hand.up().z, 0.99f);
  EXPECT_LT(hand.forward().y, -0.99f);
}

TEST_F(HumanoidTest, EveryStandardSetFindsItsPartsAndEvents) {
  GameObject& g = Figure();
  g.AddComponent<SoldierCalls>();
  // The three lists hold the events for the start, the impact and the end of a strike, the order
  // that the strike timing test checks.
  StrikeEvents axe{{"EnableAxeHitter"}, {"Hit"}, {"DisableAxehitter"}};
  StrikeEvents slash{{"SlashEffect"}, {"Hit"}, {}};
  const std::vector<ControllerPtr> sets = {
      HumanoidControllers::Soldier("Unarmed", nullptr),
      HumanoidControllers::Soldier("Rifleman", HumanoidClips::ClubSwing(axe)),
      HumanoidControllers::Soldier("Sword", HumanoidClips::SwordSlash(slash)),
      HumanoidControllers::Soldier("Spear", HumanoidClips::SpearThrust(slash)),
      HumanoidControllers::Soldier("Axe", HumanoidClips::AxeSwing(axe)),
      HumanoidControllers::Soldier("Torch", HumanoidClips::TorchSwing(slash)),
      HumanoidControllers::Soldier("Archer", HumanoidClips::BowShoot()),
      HumanoidControllers::Enemy("Swordsman", HumanoidClips::SwordSlash(slash)),
      HumanoidControllers::Enemy("Brute", HumanoidClips::HammerSmash(slash)),
  };
  for (const ControllerPtr& c : sets) {
    // Comparing with an empty list instead of asking for emptiness makes a failure print the names
    // of the missing parts or events.
    EXPECT_EQ(c->MissingParts(g), std::vector<std::string>{}) << c->name();
    EXPECT_EQ(c->Validate(g), std::vector<std::string>{}) << c->name();
  }
  // An event this object does not offer is reported by name.
  auto hammer =
      HumanoidControllers::Soldier("Hammer", HumanoidClips::HammerSmash({{}, {"Hit_Hammer"}, {}}));
  EXPECT_EQ(hammer->Validate(g), std::vector<std::string>{"Hit_Hammer"});
}

TEST_F(HumanoidTest, RagdollDescriptionMatchesTheRig) {
  Figure();
  const RagdollDescription& d = rig->ragdoll();
  ASSERT_EQ(d.bones.size(), 11u);
  EXPECT_EQ(d.bones[0].part, HumanoidRig::kPelvis);
  EXPECT_EQ(d.bones[0].parent, -1);
  EXPECT_EQ(d.bones[0].joint, RagdollJoint::None);
  float mass = 0;
  std::set<std::string> seen;
  for (size_t i = 0; i < d.bones.size(); ++i) {
    const RagdollBone& b = d.bones[i];
    SCOPED_TRACE(b.part);
    EXPECT_TRUE(seen.insert(b.part).second);
    EXPECT_EQ(b.transform.get(), rig->Part(b.part));
    mass += b.massFraction;
    EXPECT_GT(b.massFraction, 0);
    // The root has parent -1 and no joint, so it must be left out before the checks below use the
    // parent as an index.
    if (i == 0) continue;
    ASSERT_GE(b.parent, 0);
    // A parent comes before its children in the list, so a single forward pass can rely on the
    // parent having been handled already.
    ASSERT_LT(b.parent, static_cast<int>(i));
    EXPECT_TRUE(b.transform->IsChildOf(*d.bones[b.parent].transform));
    EXPECT_NE(b.joint, RagdollJoint::None);
    if (b.shape == RagdollShape::Capsule) {
      // At a height of exactly twice the radius the two round ends meet and the capsule is a
      // sphere; anything less is not a capsule.
      EXPECT_GE(b.height, 2 * b.radius);
    }
    if (b.joint == RagdollJoint::Hinge) {
      EXPECT_LT(b.lowLimit, b.highLimit);
    }
  }
  // The fractions share out one body mass, so they must add up to the whole.
  EXPECT_NEAR(mass, 1.0f, 1e-4f);
  // Knees fold back (positive x), elbows forward (negative x).
  for (const RagdollBone& b : d.bones) {
    if (b.part == HumanoidRig::kLeftLowerLeg || b.part == HumanoidRig::kRightLowerLeg) {
      EXPECT_EQ(b.joint, RagdollJoint::Hinge);
      EXPECT_GT(b.highLimit, 90);
      // Zero is the straight leg. A low limit below it would let the knee bend forwards, just as a
      // high limit above zero would let the elbow bend backwards.
      EXPECT_GE(b.lowLimit, 0);
    }
    if (b.part == HumanoidRig::kLeftLowerArm || b.part == HumanoidRig::kRightLowerArm) {
      EXPECT_EQ(b.joint, RagdollJoint::Hinge);
      EXPECT_LT(b.lowLimit, -90);
      EXPECT_LE(b.highLimit, 0);
    }
  }
}

// ---------------------------------------------------------------- the clips

struct FootCase {
  const char* label;
  // A plain function pointer, so the clip is built inside the running test. A function with
  // parameters does not match this type even when they have defaults, which is why the hammer and
  // the sword go through small wrappers.
  ClipPtr (*clip)();
  // Real time into the clip; the test divides it by the clip's length to get the share that Play
  // takes.
  float seconds;
  float lowestAbove, lowestBelow;  // range of the lowest point of the boots
};

// HumanoidTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class FeetTest : public HumanoidTest, public ::testing::WithParamInterface<FootCase> {};

TEST_P(FeetTest, BootsStayOnTheGroundUnlessJumping) {
  const FootCase& k = GetParam();
  GameObject& g = Figure();
  ClipPtr clip = k.clip();
  Animator& a = WithClip(g, clip);
  PoseAt(a, k.seconds / clip->length());
  // The lower of the two boots decides, so one foot may be lifted as long as the other stands.
  const float lowest = MeshBounds(g, IsFoot).min.y;
  EXPECT_GT(lowest, k.lowestAbove) << k.label;
  EXPECT_LT(lowest, k.lowestBelow) << k.label;
}

ClipPtr Hammer() {
  return HumanoidClips::HammerSmash();
}
ClipPtr Sword() {
  return HumanoidClips::SwordSlash();
}

// The ground lies at -1, where the soles of a standing figure are. The last case wants both boots
// 0.1 to 0.4 above it, so a cheer that never leaves the ground fails, while the same clip at its
// start must touch down.
INSTANTIATE_TEST_SUITE_P(
    Poses, FeetTest,
    ::testing::Values(FootCase{"idle", HumanoidClips::Idle, 1.2f, -1.03f, -0.97f},
                      FootCase{"landing at its deepest", HumanoidClips::Land, 0.1f, -1.05f, -0.95f},
                      FootCase{"grab reaching in", HumanoidClips::Grab, 0.42f, -1.05f, -0.95f},
                      FootCase{"hammer smash crouch", Hammer, 0.65f, -1.05f, -0.95f},
                      FootCase{"sword lunge", Sword, 0.5f, -1.06f, -0.94f},
                      FootCase{"cheer crouch", HumanoidClips::Cheer, 0.0f, -1.05f, -0.95f},
                      FootCase{"stunned", HumanoidClips::Stun, 0.0f, -1.05f, -0.95f},
                      FootCase{"cheer at the top of the jump", HumanoidClips::Cheer, 0.22f, -0.9f,
                               -0.6f}));

// Where a clip's event falls, normalised.
float EventTime(const AnimationClip& clip, const std::string& name) {
  for (const AnimationClip::Event& e : clip.events())
    if (e.name == name) return e.normalizedTime;
  // ASSERT macros need a function returning void, so the failure is only recorded here. The caller
  // goes on with 0, but the test has already failed.
  ADD_FAILURE() << clip.name() << " has no event " << name;
  return 0;
}

TEST_F(HumanoidTest, StrikesWindUpBehindAndLandInFront) {
  GameObject& g = Figure();
  const StrikeEvents events{{"Start"}, {"Impact"}, {"End"}};
  struct Strike {
    ClipPtr clip;
    float windUpSeconds;
    Vector3 weaponAtImpact;  // where the grip points as it lands
  };
  const Vector3 ahead{0, 0, 1}, up{0, 1, 0};
  const Strike strikes[] = {
      {HumanoidClips::HammerSmash(events), 0.5f, ahead},
      {HumanoidClips::SwordSlash(events), 0.34f, ahead},
      {HumanoidClips::ClubSwing(events), 0.38f, ahead},
      {HumanoidClips::AxeSwing(events), 0.3f, ahead},
      {HumanoidClips::SpearThrust(events), 0.36f, ahead},
      {HumanoidClips::TorchSwing(events), 0.28f, up},  // the flame stays up as it sweeps
  };
  auto c = std::make_shared<AnimatorController>("Strikes");
  // One controller holds all the strikes as states named after their clips, so a single animator
  // can jump between them. The clip names must therefore differ.
  for (const Strike& s : strikes) c->AddState(s.clip->name(), s.clip);
  Animator& a = g.AddComponent<Animator>(c);
  for (const Strike& s : strikes) {
    SCOPED_TRACE(s.clip->name());
    const std::string& state = s.clip->name();
    const float start = EventTime(*s.clip, "Start");
    const float impact = EventTime(*s.clip, "Impact");
    EXPECT_LT(start, impact);
    EXPECT_LT(impact, EventTime(*s.clip, "End"));
    a.Play(state, s.windUpSeconds / s.clip->length());
    Step(1, 0);
    // Taken in the wind-up pose, so the reach checked below also includes how far the body moves
    // forward during the strike.
    const float chestZ = WorldOf(HumanoidRig::kChest).z;
    const Vector3 windUp = WorldOf(HumanoidRig::kRightFist);
    a.Play(state, impact);
    Step(1, 0);
    const Vector3 hit = WorldOf(HumanoidRig::kRightFist);
    // At the impact the striking fist is well out in front and has come forward.
    EXPECT_GT(hit.z - chestZ, 0.3f);
    EXPECT_GT(hit.z - windUp.z, 0.25f);
    // Both are unit directions, so a dot product above 0.5 means the grip is within 60 degrees of
    // the wanted direction.
    EXPECT_GT(Vector3::Dot(rig->Part(HumanoidRig::kRightHandMount)->up(), s.weaponAtImpact), 0.5f);
  }
  // The hammer's head starts over the shoulder, behind the head.
  a.Play("HammerSmash", 0.5f / 1.3f);
  Step(1, 0);
  EXPECT_LT(rig->Part(HumanoidRig::kRightHandMount)->up().z, -0.5f);
  EXPECT_GT(WorldOf(HumanoidRig::kRightFist).y, WorldOf(HumanoidRig::kHead).y);
}

TEST_F(HumanoidTest, ShotsAimForward) {
  GameObject& g = Figure();
  ClipPtr bow = HumanoidClips::BowShoot({{"Loose"}});
  ClipPtr gun = HumanoidClips::GunShoot({{"Fire"}});
  auto c = std::make_shared<AnimatorController>("Shots");
  c->AddState("Bow", bow).AddState("Gun", gun);
  Animator& a = g.AddComponent<Animator>(c);

  // Just before the release, by a hundredth of the clip, while the string is still held back.
  a.Play("Bow", EventTime(*bow, "Loose") - 0.01f);
  Step(1, 0);
  // Fully drawn: bow upright at arm's length, string hand back by the face.
  EXPECT_GT(rig->Part(HumanoidRig::kLeftHandMount)->up().y, 0.9f);
  const Vector3 head = WorldOf(HumanoidRig::kHead);
  EXPECT_GT(WorldOf(HumanoidRig::kLeftFist).z - head.z, 0.45f);
  EXPECT_LT(Vector3::Distance(WorldOf(HumanoidRig::kRightFist), head + Vector3{0, 0.12f, 0}),
            0.15f);
  // The arrow, from string hand to bow hand, flies at the target.
  EXPECT_GT((WorldOf(HumanoidRig::kLeftFist) - WorldOf(HumanoidRig::kRightFist)).normalized().z,
            0.95f);

  a.Play("Gun", EventTime(*gun, "Fire"));
  Step(1, 0);
  EXPECT_GT(rig->Part(HumanoidRig::kRightHandMount)->forward().z, 0.9f);  // the barrel
}

TEST_F(HumanoidTest, EveryClipKeepsTheRigInOnePiece) {
  GameObject& g = Figure();
  const ClipPtr clips[] = {
      HumanoidClips::Idle(),        HumanoidClips::Run(),        HumanoidClips::Grab(),
      HumanoidClips::Land(),        HumanoidClips::InAir(),      HumanoidClips::Cheer(),
      HumanoidClips::Stun(),        HumanoidClips::SwordSlash(), HumanoidClips::SpearThrust(),
      HumanoidClips::HammerSmash(), HumanoidClips::AxeSwing(),   HumanoidClips::ClubSwing(),
      HumanoidClips::TorchSwing(),  HumanoidClips::BowShoot(),   HumanoidClips::GunShoot(),
      HumanoidClips::GunAim(),
  };
  auto c = std::make_shared<AnimatorController>("All");
  for (const ClipPtr& clip : clips) c->AddState(clip->name(), clip);
  EXPECT_EQ(c->MissingParts(g), std::vector<std::string>{});
  Animator& a = g.AddComponent<Animator>(c);
  for (const ClipPtr& clip : clips) {
    SCOPED_TRACE(clip->name());
    a.Play(clip->name());
    // Sample the whole clip: the figure stays about its origin and upright. Judged on the
    // figure as drawn up close: the dot-sized stand-in of a far figure hangs stiff from its
    // hips and may dip into the ground in a crouch, a pixel nobody sees.
    for (int i = 0; i <= 20; ++i) {
      Step(1, clip->length() / 20);
      const Bounds b = MeshBounds(g, [](const std::string& name) { return name != "DotLod"; });
      ASSERT_TRUE(std::isfinite(b.min.x) && std::isfinite(b.max.y));
      EXPECT_GT(b.min.y, -1.1f);
      // A standing figure reaches about 1, so this leaves 0.75 for a jump or raised arms.
      EXPECT_LT(b.max.y, 1.75f);
      EXPECT_LT(std::max(-b.min.x, b.max.x), 1.3f);
      EXPECT_GT(WorldOf(HumanoidRig::kHead).y, WorldOf(HumanoidRig::kPelvis).y + 0.3f);
    }
  }
}

// ---------------------------------------------------------------- the standard sets

TEST_F(HumanoidTest, SoldierSetFollowsArmingFlightAndCombat) {
  GameObject& g = Figure();
  SoldierCalls& calls = g.AddComponent<SoldierCalls>();
  Animator& a = g.AddComponent<Animator>(HumanoidControllers::Soldier(
      "Axe", HumanoidClips::AxeSwing({{"EnableAxeHitter"}, {"Hit"}, {"DisableAxehitter"}})));
  Step();
  EXPECT_EQ(a.currentStateName(), "Idle");
  a.SetTrigger("grab");
  Step();
  EXPECT_EQ(a.currentStateName(), "Grab");
  // No new trigger is given: the grab must end by itself and fall back to Idle.
  StepFor(1.0f);
  EXPECT_EQ(a.currentStateName(), "Idle");
  a.SetBool("isRunning", true);
  Step();
  EXPECT_EQ(a.currentStateName(), "Run");
  a.SetBool("isRunning", false);
  // Both flags change before the step, so one step must lead straight from Run to InAir.
  a.SetBool("inAir", true);
  Step();
  EXPECT_EQ(a.currentStateName(), "InAir");
  StepFor(1.0f);
  EXPECT_EQ(a.currentStateName(), "InAir");
  a.SetTrigger("land");
  a.SetBool("inAir", false);
  Step();
  EXPECT_EQ(a.currentStateName(), "Land");
  StepFor(0.7f);
  EXPECT_EQ(a.currentStateName(), "Idle");

  a.SetBool("isAttacking", true);
  // 1.85 seconds: two rounds of a 0.9 second swing and a little extra for entering the state. The
  // expected log has the three events exactly twice, so the attack must loop while the flag is
  // set, and a third round must not have fired yet.
  StepFor(0.9f * 2 + 0.05f);
  EXPECT_EQ(a.currentStateName(), "Attack");
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"EnableAxeHitter", "Hit", "DisableAxehitter",
                                                   "EnableAxeHitter", "Hit", "DisableAxehitter"}));
  a.SetBool("isAttacking", false);
  a.SetBool("isRunning", true);
  Step();
  EXPECT_EQ(a.currentStateName(), "Run");
}

TEST_F(HumanoidTest, EnemySetHoldsAStunUntilIdle) {
  HumanoidRig::Style red;
  red.body = HumanoidRig::kEnemyRed;
  GameObject& g = Figure(red);
  g.AddComponent<SoldierCalls>();
  Animator& a = g.AddComponent<Animator>(
      HumanoidControllers::Enemy("Swordsman", HumanoidClips::SwordSlash({{}, {"Hit"}, {}})));
  Step();
  a.SetTrigger("cheer");
  Step();
  EXPECT_EQ(a.currentStateName(), "Cheer");
  a.SetBool("isRunning", true);
  Step();
  EXPECT_EQ(a.currentStateName(), "Run");
  a.SetTrigger("stun");
  Step();
  EXPECT_EQ(a.currentStateName(), "Stun");
  // isRunning is still set from before, so neither flag may break the stun; only the idle trigger
  // ends it.
  a.SetBool("isAttacking", true);
  StepFor(1.5f);
  EXPECT_EQ(a.currentStateName(), "Stun");
  a.SetTrigger("idle");
  Step();
  EXPECT_EQ(a.currentStateName(), "Idle");
  // The trigger leads to Idle first, and the flags act one step later. With isRunning and
  // isAttacking both set, attacking wins.
  Step();
  EXPECT_EQ(a.currentStateName(), "Attack");
}

TEST_F(HumanoidTest, CardPopsOnItsScaleTrigger) {
  GameObject& card = scene.CreateObject("CardBody");
  // A resting size other than 1 shows that the pop returns to the card's own scale and not to a
  // fixed one.
  card.transform().SetLocalScale({2, 2, 2});
  Animator& a = card.AddComponent<Animator>(CardClips::Controller());
  Step(5);
  EXPECT_EQ(card.transform().localScale(), (Vector3{2, 2, 2}));
  a.SetTrigger("scale");
  // The largest size seen after any of the 30 steps. The true top may fall between two steps,
  // which the tolerance below allows for.
  float peak = 0;
  for (int i = 0; i < 30; ++i) {
    Step();
    peak = std::max(peak, card.transform().localScale().x);
  }
  EXPECT_NEAR(peak, 2.3f, 0.02f);
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_EQ(card.transform().localScale(), (Vector3{2, 2, 2}));
  // The card code may resize it at rest without the animator fighting back.
  card.transform().SetLocalScale({1, 1, 1});
  Step(5);
  EXPECT_EQ(card.transform().localScale(), (Vector3{1, 1, 1}));
}

TEST_F(HumanoidTest, CatapultArmSwingsWhileActive) {
  GameObject& catapult = scene.CreateObject("Catapult");
  Transform& arm = scene.CreateObject("Arm", &catapult.transform()).transform();
  Animator& a = catapult.AddComponent<Animator>(CatapultClips::ArmController("Arm", {-100, 0, 0}));
  Step(3);
  EXPECT_LT(AngleBetween(arm.localRotation(), Quaternion::identity()), 0.01f);
  a.SetBool("Active", true);
  // The arm has 0.6 seconds to reach its swung rotation, and the same time to return once the flag
  // is cleared.
  StepFor(0.6f);
  EXPECT_LT(AngleBetween(arm.localRotation(), Quaternion::Euler(-100, 0, 0)), 0.01f);
  a.SetBool("Active", false);
  StepFor(0.6f);
  EXPECT_LT(AngleBetween(arm.localRotation(), Quaternion::identity()), 0.01f);
}

TEST_F(HumanoidTest, DemoRowCyclesThroughTheLibrary) {
  const std::vector<GameObject*> row = AnimDemo::BuildRow(scene, {-4, 1, 6}, 6);
  ASSERT_EQ(row.size(), 6u);
  std::vector<std::set<std::string>> visited(row.size());
  // 900 frames of a thirtieth make 30 seconds, in which a figure must pass through at least six
  // states.
  for (int frame = 0; frame < 900; ++frame) {
    Step(1, 1.0f / 30);
    for (size_t i = 0; i < row.size(); ++i)
      visited[i].insert(std::string(row[i]->GetComponent<Animator>()->currentStateName()));
  }
  for (size_t i = 0; i < row.size(); ++i) {
    // Figures stand 1.8 apart along x: the one at index 3 is at -4 + 5.4 = 1.4.
    EXPECT_NEAR(row[i]->transform().position().x, -4 + 1.8f * i, 1e-4f);
    EXPECT_GE(visited[i].size(), 6u);
    // The row is built at y = 1 and the feet are one unit below the origin, so the ground is at 0.
    // The wide tolerance allows for whatever pose the last frame caught.
    EXPECT_NEAR(MeshBounds(*row[i], IsFoot).min.y, 0.0f, 0.35f);
  }
}

}  // namespace
