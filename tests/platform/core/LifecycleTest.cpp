#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "CoreTestSupport.h"
#include "platform/core/Engine.h"

namespace {

using Log = std::vector<std::string>;

int Count(const Log& log, const std::string& entry) {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

class LifecycleTest : public testing::Test, public SceneFixture {};

TEST_F(LifecycleTest, AwakeOfAnInactiveObjectWaitsForItsFirstActivation) {
  scene.BeginConstruction();
  GameObject& g = scene.CreateObject("pooled");
  g.AddComponent<Recorder>(&log);
  g.SetActive(false);
  scene.EndConstruction();
  Step(3);
  EXPECT_TRUE(log.empty());
  g.SetActive(true);
  EXPECT_EQ(log, (Log{"r.Awake", "r.OnEnable"}));
  g.SetActive(false);
  g.SetActive(true);
  EXPECT_EQ(Count(log, "r.Awake"), 1);
  EXPECT_EQ(Count(log, "r.OnEnable"), 2);
  EXPECT_EQ(Count(log, "r.OnDisable"), 1);
}

TEST_F(LifecycleTest, ParentTransitionsReachEveryActiveDescendant) {
  GameObject& root = scene.CreateObject("root");
  GameObject& child = scene.CreateObject("child", &root.transform());
  GameObject& off = scene.CreateObject("off", &child.transform());
  off.SetActive(false);
  child.AddComponent<Recorder>(&log, "child");
  off.AddComponent<Recorder>(&log, "off");
  log.clear();
  root.SetActive(false);
  EXPECT_EQ(log, (Log{"child.OnDisable"}));
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  log.clear();
  root.SetActive(true);
  EXPECT_EQ(log, (Log{"child.OnEnable"}));  // "off" stays asleep: it is inactive itself
  off.SetActive(true);
  EXPECT_EQ(log, (Log{"child.OnEnable", "off.Awake", "off.OnEnable"}));
  // Re-parenting under an inactive object deactivates too.
  GameObject& sleeper = scene.CreateObject("sleeper");
  sleeper.SetActive(false);
  log.clear();
  off.transform().SetParent(&sleeper.transform());
  EXPECT_EQ(log, (Log{"off.OnDisable"}));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateAndFrameOrderHolds) {
  GameObject& g = scene.CreateObject("g");
  g.AddComponent<Recorder>(&log);
  log.clear();
  Step(1, 0.02f);  // exactly one fixed step
  EXPECT_EQ(log, (Log{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  log.clear();
  Step(1, 0.02f);
  EXPECT_EQ(log, (Log{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  // A disabled component neither updates nor starts until enabled.
  auto& late = g.AddComponent<Recorder>(&log2, "late");
  late.SetEnabled(false);
  Step(2);
  EXPECT_EQ(Count(log2, "late.Start"), 0);
  EXPECT_EQ(Count(log2, "late.Update"), 0);
  late.SetEnabled(true);
  Step(1);
  EXPECT_EQ(Count(log2, "late.Start"), 1);
  EXPECT_EQ(Count(log2, "late.Update"), 1);
}

class Spawner : public Component {
 public:
  Spawner(Log* log) : log_(log) {}
  void Update() override {
    if (spawned_) return;
    spawned_ = true;
    GameObject& g = scene().CreateObject("spawned");
    g.AddComponent<Recorder>(log_, "spawned");
  }
  Log* log_;
  bool spawned_ = false;
};

TEST_F(LifecycleTest, ObjectsSpawnedDuringUpdateStartNextFrame) {
  scene.CreateObject("spawner").AddComponent<Spawner>(&log);
  Step(1, 0.005f);  // short frames: no fixed step in this test
  // Awake and OnEnable at once, but no Start, Update or LateUpdate in the spawning frame.
  EXPECT_EQ(log, (Log{"spawned.Awake", "spawned.OnEnable"}));
  Step(1, 0.005f);
  EXPECT_EQ(log, (Log{"spawned.Awake", "spawned.OnEnable", "spawned.Start", "spawned.Update",
                      "spawned.LateUpdate"}));
}

struct Wired : public Component {
  int valueSeenInAwake = -1;
  int value = 0;
  void Awake() override { valueSeenInAwake = value; }
};

TEST_F(LifecycleTest, TemplatesWakeOnlyOnceBuiltAndPlaced) {
  Template t("wired", [](Scene& s) -> GameObject& {
    GameObject& g = s.CreateObject("wired");
    auto& w = g.AddComponent<Wired>();
    w.value = 42;  // designer-set after AddComponent: Awake must see it
    s.CreateObject("child", &g.transform());
    return g;
  });
  GameObject& parent = scene.CreateObject("parent");
  parent.transform().SetPosition({10, 0, 0});
  GameObject& g = scene.Instantiate(t, {1, 2, 3}, Quaternion::Euler(0, 90, 0), &parent.transform());
  EXPECT_EQ(g.GetComponent<Wired>()->valueSeenInAwake, 42);
  EXPECT_EQ(g.transform().position(), Vector3(1, 2, 3));
  EXPECT_EQ(g.transform().parent(), &parent.transform());
  EXPECT_NE(g.transform().Find("child"), nullptr);
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameOfItsDelay) {
  GameObject& g = scene.CreateObject("doomed");
  GameObject& child = scene.CreateObject("child", &g.transform());
  child.AddComponent<Recorder>(&log);
  Ref<GameObject> ref(g);
  Ref<Recorder> childRef(child.GetComponent<Recorder>());
  scene.Destroy(g, 0.1f);
  Step(5);  // 0.083 s
  EXPECT_TRUE(ref);
  Step(1);  // 0.1 s reached
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(Count(log, "r.OnDisable"), 1);
  EXPECT_EQ(Count(log, "r.OnDestroy"), 1);
  EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(LifecycleTest, ComponentDestructionLeavesTheObject) {
  GameObject& g = scene.CreateObject("g");
  g.AddComponent<Recorder>(&log);
  Ref<Recorder> r(g.GetComponent<Recorder>());
  scene.Destroy(*r);
  Step();
  EXPECT_FALSE(r);
  EXPECT_EQ(g.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(scene.objectCount(), 1u);
}

TEST_F(LifecycleTest, LookupsByTypeFollowTheHierarchy) {
  GameObject& root = scene.CreateObject("root");
  GameObject& a = scene.CreateObject("a", &root.transform());
  GameObject& b = scene.CreateObject("b", &a.transform());
  auto& deep = b.AddComponent<Recorder>(&log, "deep");
  auto& top = root.AddComponent<Recorder>(&log, "top");
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &top);  // self first
  EXPECT_EQ(a.GetComponentInChildren<Recorder>(), &deep);
  EXPECT_EQ(b.GetComponentInParent<Recorder>(), &deep);
  EXPECT_EQ(a.GetComponentInParent<Recorder>(), &top);
  b.SetActive(false);
  EXPECT_EQ(a.GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(a.GetComponentInChildren<Recorder>(true), &deep);
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
}

TEST(Transform, WorldAndLocalPoses) {
  Time::Reset();
  Scene scene;
  GameObject& p = scene.CreateObject("p");
  GameObject& c = scene.CreateObject("c", &p.transform());
  p.transform().SetPosition({1, 0, 0});
  p.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  p.transform().SetLocalScale({2, 2, 2});
  c.transform().SetLocalPosition({0, 0, 1});
  // Local +z of a parent turned 90 degrees about y is world +x, doubled by scale.
  Vector3 w = c.transform().position();
  EXPECT_NEAR(w.x, 3, 1e-5);
  EXPECT_NEAR(w.z, 0, 1e-5);
  EXPECT_NEAR(c.transform().forward().x, 1, 1e-5);
  // Keeping the world pose on re-parenting, or keeping local values.
  GameObject& other = scene.CreateObject("other");
  other.transform().SetPosition({0, 5, 0});
  c.transform().SetParent(&other.transform(), true);
  EXPECT_NEAR(c.transform().position().x, 3, 1e-5);
  EXPECT_NEAR(c.transform().localPosition().y, -5, 1e-5);
  EXPECT_NEAR(c.transform().lossyScale().x, 2, 1e-5);
  c.transform().SetParent(&p.transform(), false);
  EXPECT_NEAR(c.transform().localPosition().y, -5, 1e-5);
  Vector3 back = c.transform().InverseTransformPoint(c.transform().TransformPoint({1, 2, 3}));
  EXPECT_NEAR(back.x, 1, 1e-4);
  EXPECT_NEAR(back.z, 3, 1e-4);
  // A parent move changes the child's version, so caches can notice.
  uint64_t v = c.transform().version();
  p.transform().SetPosition({0, 0, 0});
  EXPECT_NE(c.transform().version(), v);
}

// Counts the notes a watched transform sends.
struct NoteCounter : TransformWatcher {
  int changed = 0;
  void WatchedTransformChanged(Transform&) override { ++changed; }
  void WatchedTransformForgotten(Transform&) override {}
};

TEST(Transform, WritingTheValueItHoldsChangesNothing) {
  Time::Reset();
  Scene scene;
  GameObject& p = scene.CreateObject("p");
  GameObject& c = scene.CreateObject("c", &p.transform());
  Transform& t = p.transform();
  t.SetLocalPosition({1, 2, 3});
  t.SetLocalRotation(Quaternion::Euler(10, 20, 30));
  t.SetLocalScale({2, 2, 2});
  NoteCounter watcher;
  c.transform().AddWatcher(watcher);
  c.transform().TakeWatchNote();
  const uint64_t stamp = Transform::changeStamp();
  const uint64_t v = c.transform().version();
  t.SetLocalPosition(t.localPosition());
  t.SetLocalRotation(t.localRotation());
  t.SetLocalScale(t.localScale());
  EXPECT_EQ(Transform::changeStamp(), stamp);
  EXPECT_EQ(c.transform().version(), v);
  EXPECT_EQ(watcher.changed, 0);
  // A zero that changes sign is a change: its bits reach whatever reads the pose.
  t.SetLocalPosition({1, 2, 3});
  t.SetLocalPosition({-0.0f, 2, 3});
  t.SetLocalPosition({0.0f, 2, 3});
  EXPECT_EQ(watcher.changed, 1);  // heard once until the note is taken
  EXPECT_NE(c.transform().version(), v);
  EXPECT_FALSE(std::signbit(t.localPosition().x));
  c.transform().RemoveWatcher();
}

// A change above is passed down only to children someone has read since the last one; a child
// read in between must hear of every change all the same, at any depth.
TEST(Transform, ChildrenReadBetweenChangesFollowEveryChange) {
  Time::Reset();
  Scene scene;
  GameObject& p = scene.CreateObject("p");
  GameObject& c = scene.CreateObject("c", &p.transform());
  GameObject& g = scene.CreateObject("g", &c.transform());
  GameObject& other = scene.CreateObject("other", &p.transform());
  c.transform().SetLocalPosition({0, 1, 0});
  g.transform().SetLocalPosition({0, 0, 1});
  float height = 1;  // the child's over the parent
  for (int i = 1; i <= 4; ++i) {
    const float x = static_cast<float>(i);
    p.transform().SetPosition({x, 0, 0});
    // Only the grandchild is read on even steps, only the child on odd ones; the other child
    // is never read until the end.
    if (i % 2 == 0) {
      EXPECT_EQ(g.transform().position(), Vector3(x, height, 1)) << i;
    } else {
      EXPECT_EQ(c.transform().position(), Vector3(x, height, 0)) << i;
    }
    height = x + 1;
    c.transform().SetLocalPosition({0, height, 0});
    EXPECT_EQ(g.transform().position(), Vector3(x, height, 1)) << i;
  }
  EXPECT_EQ(other.transform().position(), Vector3(4, 0, 0));
  // Moved under the grandchild, a transform follows its new chain.
  other.transform().SetParent(&g.transform(), false);
  p.transform().SetPosition({9, 0, 0});
  EXPECT_EQ(other.transform().position(), Vector3(9, 5, 1));
}

// Matrices are made when asked for; one asked for after positions were read in between must
// still be the whole chain's, with the same bits as making it from the parent's down.
TEST(Transform, MatricesFollowChangesReadOtherwiseInBetween) {
  Time::Reset();
  Scene scene;
  GameObject& p = scene.CreateObject("p");
  GameObject& c = scene.CreateObject("c", &p.transform());
  GameObject& g = scene.CreateObject("g", &c.transform());
  c.transform().SetLocalPosition({0, 1, 0});
  c.transform().SetLocalRotation(Quaternion::Euler(0, 30, 0));
  g.transform().SetLocalPosition({0, 0, 2});
  g.transform().SetLocalScale({2, 1, 1});
  auto chain = [&] {
    auto trs = [](const Transform& t) {
      return Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    };
    return trs(p.transform()) * trs(c.transform()) * trs(g.transform());
  };
  auto same = [](const Matrix4x4& a, const Matrix4x4& b) {
    return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m));
  };
  EXPECT_TRUE(same(g.transform().localToWorldMatrix(), chain()));
  for (int i = 1; i <= 3; ++i) {
    p.transform().SetLocalRotation(Quaternion::Euler(10.0f * i, 0, 0));
    (void)g.transform().position();  // brought up to date without its matrix
    if (i == 2) (void)c.transform().localToWorldMatrix();
    EXPECT_TRUE(same(g.transform().localToWorldMatrix(), chain())) << i;
    const Vector3 via = g.transform().localToWorldMatrix().MultiplyPoint3x4({1, 1, 1});
    const Vector3 want = g.transform().TransformPoint({1, 1, 1});
    EXPECT_NEAR(via.x, want.x, 1e-4f);
    EXPECT_NEAR(via.y, want.y, 1e-4f);
    EXPECT_NEAR(via.z, want.z, 1e-4f);
  }
}

TEST(Engine, LoadSceneRebuildsAtTheEndOfTheFrame) {
  Time::Reset();
  Engine engine(3);
  int builds = 0;
  engine.RegisterScene(0, [&](Scene& s) {
    ++builds;
    s.CreateObject("boot");
  });
  engine.RegisterScene(1, [&](Scene& s) { s.CreateObject("game"); });
  engine.LoadScene(0);
  EXPECT_EQ(builds, 1);
  Ref<GameObject> boot(engine.scene()->Find("boot"));
  SceneManager::LoadScene(1);
  EXPECT_TRUE(boot);  // not before the frame ends
  engine.Frame(1.0f / 60);
  EXPECT_FALSE(boot);
  EXPECT_EQ(engine.scene()->buildIndex(), 1);
  EXPECT_NE(engine.scene()->Find("game"), nullptr);
  SceneManager::LoadScene(0);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(builds, 2);  // a reload starts from creation again
}

// Logs its Update and can be sent to rest or woken from outside, as game components do.
class Sleeper : public Component {
 public:
  Sleeper(std::vector<std::string>* log, std::string label, Sleeper** wakes = nullptr)
      : log_(log), label_(std::move(label)), wakes_(wakes) {}
  void Update() override {
    log_->push_back(label_);
    if (wakes_ && *wakes_) (*wakes_)->Rest(false);
    if (restAfterUpdate) Rest(true);
  }
  void Rest(bool resting) { SetUpdateResting(resting); }
  bool restAfterUpdate = false;

 private:
  std::vector<std::string>* log_;
  std::string label_;
  Sleeper** wakes_;
};

TEST_F(LifecycleTest, ARestingComponentMissesUpdatesAndWakesInItsOwnPlace) {
  Sleeper* toWake = nullptr;
  scene.CreateObject("a").AddComponent<Sleeper>(&log, "a", &toWake);
  auto& b = scene.CreateObject("b").AddComponent<Sleeper>(&log, "b");
  scene.CreateObject("c").AddComponent<Sleeper>(&log, "c");
  Step();
  EXPECT_EQ(log, (Log{"a", "b", "c"}));

  b.restAfterUpdate = true;
  log.clear();
  Step(3);
  EXPECT_EQ(log, (Log{"a", "b", "c", "a", "c", "a", "c"}));
  EXPECT_TRUE(b.updateResting());

  // Woken by an earlier component in the same frame, it runs in that frame, in its place.
  b.restAfterUpdate = false;
  toWake = &b;
  log.clear();
  Step();
  EXPECT_EQ(log, (Log{"a", "b", "c"}));
  toWake = nullptr;

  // Sent to rest as it is built: its first Update waits until it is woken.
  auto& d = scene.CreateObject("d").AddComponent<Sleeper>(&log, "d");
  d.Rest(true);
  log.clear();
  Step(2);
  EXPECT_EQ(log, (Log{"a", "b", "c", "a", "b", "c"}));
  d.Rest(false);
  log.clear();
  Step();
  EXPECT_EQ(log, (Log{"a", "b", "c", "d"}));
}

// The frame loop passes over a component that is switched off or whose object is inactive
// without looking at it, so every way back must bring it back into all three phases.
TEST_F(LifecycleTest, ASwitchedOffComponentMissesEveryPhaseAndComesBackEveryWay) {
  struct Way {
    const char* name;
    std::function<void(Recorder&, GameObject&parent, GameObject&outside)> off, on;
  };
  const Way ways[] = {
      {"disabled", [](Recorder& r, GameObject&, GameObject&) { r.SetEnabled(false); },
       [](Recorder& r, GameObject&, GameObject&) { r.SetEnabled(true); }},
      {"object deactivated",
       [](Recorder& r, GameObject&, GameObject&) { r.gameObject().SetActive(false); },
       [](Recorder& r, GameObject&, GameObject&) { r.gameObject().SetActive(true); }},
      {"parent deactivated", [](Recorder&, GameObject& p, GameObject&) { p.SetActive(false); },
       [](Recorder&, GameObject& p, GameObject&) { p.SetActive(true); }},
      {"moved under an inactive object",
       [](Recorder& r, GameObject&, GameObject& o) { r.transform().SetParent(&o.transform()); },
       [](Recorder& r, GameObject& p, GameObject&) { r.transform().SetParent(&p.transform()); }},
      {"disabled while inactive, activated, then enabled",
       [](Recorder& r, GameObject& p, GameObject&) {
         p.SetActive(false);
         r.SetEnabled(false);
       },
       [](Recorder& r, GameObject& p, GameObject&) {
         p.SetActive(true);
         r.SetEnabled(true);
       }},
  };
  for (const Way& way : ways) {
    GameObject& parent = scene.CreateObject("parent");
    GameObject& outside = scene.CreateObject("outside");
    outside.SetActive(false);
    Recorder& r =
        scene.CreateObject("r", &parent.transform()).AddComponent<Recorder>(&log, way.name);
    Step(3);
    ASSERT_GT(Count(log, r.label_ + ".Update"), 0) << way.name;
    way.off(r, parent, outside);
    log.clear();
    Step(6);
    EXPECT_EQ(Count(log, r.label_ + ".Update") + Count(log, r.label_ + ".LateUpdate") +
                  Count(log, r.label_ + ".FixedUpdate"),
              0)
        << way.name;
    way.on(r, parent, outside);
    log.clear();
    Step(6);
    EXPECT_EQ(Count(log, r.label_ + ".Update"), 6) << way.name;
    EXPECT_EQ(Count(log, r.label_ + ".LateUpdate"), 6) << way.name;
    EXPECT_GT(Count(log, r.label_ + ".FixedUpdate"), 0) << way.name;
    EXPECT_EQ(Count(log, r.label_ + ".Start"), 0) << way.name << ": started once already";
    log.clear();
  }
}

// Switched off and on again while resting, a component goes on resting until it is woken.
TEST_F(LifecycleTest, ARestingComponentSwitchedOffAndOnRestsOn) {
  auto& a = scene.CreateObject("a").AddComponent<Sleeper>(&log, "a");
  Step();
  a.Rest(true);
  a.SetEnabled(false);
  a.SetEnabled(true);
  log.clear();
  Step(2);
  EXPECT_TRUE(log.empty());
  a.Rest(false);
  Step();
  EXPECT_EQ(log, (Log{"a"}));
}

TEST_F(LifecycleTest, RestingFollowsItsComponentWhenTheUpdateListCloses) {
  // Enough components destroyed ahead of the sleepers that the list is closed up.
  std::vector<GameObject*> doomed;
  for (int i = 0; i < 8; ++i) {
    doomed.push_back(&scene.CreateObject("x"));
    doomed.back()->AddComponent<Sleeper>(&log2, "x");
  }
  auto& b = scene.CreateObject("b").AddComponent<Sleeper>(&log, "b");
  scene.CreateObject("c").AddComponent<Sleeper>(&log, "c");
  auto& d = scene.CreateObject("d").AddComponent<Sleeper>(&log, "d");
  Step();
  b.Rest(true);
  for (GameObject* g : doomed) scene.Destroy(*g);
  Step();  // destroyed and closed up at the end of this frame
  log.clear();
  Step();
  EXPECT_EQ(log, (Log{"c", "d"}));
  d.Rest(true);
  b.Rest(false);
  log.clear();
  Step();
  EXPECT_EQ(log, (Log{"b", "c"}));
}

// Per-frame callbacks reach every class that overrides them, however it declares them, and an
// inherited override counts as one; a class that overrides none is never called for them.
class PrivateTicker : public Component {
 public:
  int updates = 0, lates = 0, fixeds = 0;

 private:
  void Update() override { ++updates; }
  void LateUpdate() override { ++lates; }
  void FixedUpdate() override { ++fixeds; }
};
class InheritedTicker : public PrivateTicker {};

TEST(FramePhases, PrivateAndInheritedOverridesAreCalledEveryFrame) {
  Time::Reset();
  Time::SetFixedDeltaTime(1.0f / 60.0f);
  Scene scene(1);
  GameObject& g = scene.CreateObject("g");
  PrivateTicker& own = g.AddComponent<PrivateTicker>();
  PrivateTicker& inherited = g.AddComponent<InheritedTicker>();
  for (int i = 0; i < 5; ++i) {
    Time::BeginFrame(1.0f / 60.0f);
    scene.RunFrame();
  }
  for (PrivateTicker* t : {&own, &inherited}) {
    EXPECT_EQ(t->updates, 5);
    EXPECT_EQ(t->lates, 5);
    EXPECT_GE(t->fixeds, 4);
  }
  Time::Reset();
}

}  // namespace
