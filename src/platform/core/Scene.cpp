#include "platform/core/Scene.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Debug.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Time.h"

Scene::Scene(uint64_t seed, int buildIndex) : buildIndex_(buildIndex), random_(seed) {
  active_ = this;
  // Lists that fill and empty all through a battle (objects waiting to be destroyed, finished
  // routine tasks kept for reuse): their room is taken up front, not in a frame that sets a
  // new peak.
  destroys_.reserve(kReservedPending);
  dueDestroys_.reserve(kReservedPending);
  // Delayed calls as well: one blast flashes every enemy it reaches, each with its own call,
  // and a horde's melee puts one on the field for most of its 1,200 enemies at once.
  calls_.reserve(kReservedCalls);
  // Routine tasks too: a battle's peak of running routines (marches, sinking ragdolls, flashes)
  // starts from ready tasks, and the spare list has room for every task ever made.
  tasks_.reserve(kReservedRoutines);
  spareTasks_.reserve(kReservedRoutines);
  for (size_t i = 0; i < kReadyRoutines; ++i)
    spareTasks_.push_back(std::make_unique<RoutineTask>());
}

Scene::~Scene() {
  // From here FinishTask frees task records instead of stocking them for reuse.
  tearingDown_ = true;
  Scene* previous = active_;
  // OnDisable and OnDestroy handlers run below and must find the scene they belong to through
  // Active(). The former active scene is put back at the end, or null if it was this one.
  active_ = this;
  // Roots first; each takes its subtree along.
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* g = objects_[i].get();
    if (g && !g->transform().parent()) DestroyNow(*g);
  }
  // Picks up whatever the walk over roots left, such as an object a handler created under a parent
  // that was already gone. Both loops read the size afresh each turn because handlers may append
  // objects.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]) DestroyNow(*objects_[i]);
  // Systems go after the objects, so a component being torn down can still reach them through
  // GetSystem.
  tasks_.clear();
  objects_.clear();
  systems_.clear();
  active_ = previous == this ? nullptr : previous;
}

// ---------------------------------------------------------------- objects

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* g = obj.get();
  g->sceneIndex_ = objects_.size();
  objects_.push_back(std::move(obj));
  // A transform has no per-frame work. Marking all phases unused before Register keeps it out of
  // the phase lists, while lookups by type still find it in components_.
  g->transform_->phasesUnused_ =
      Component::kUpdatePhase | Component::kLatePhase | Component::kFixedPhase;
  Register(g->transform_);
  // Inside a construction scope the object does not become active yet; EndConstruction decides
  // that once the whole group is built and parented.
  if (constructionDepth_ > 0) {
    g->pendingActivation_ = true;
    constructed_.push_back(g);
  }
  if (parent) {
    g->transform_->parent_ = parent;
    parent->children_.push_back(g->transform_);
    // The links are set directly here, so the hierarchy stamp has to be advanced by hand.
    ++Transform::hierarchyStamp_;
  }
  if (constructionDepth_ == 0) {
    g->activeInHierarchy_ = parent ? parent->gameObject().activeInHierarchy_ : true;
  }
  return *g;
}

void Scene::EndConstruction() {
  if (--constructionDepth_ > 0) return;
  std::vector<GameObject*> built;
  built.swap(constructed_);
  // The roots of what was just built are the objects whose parent is not pending with them;
  // the flag answers that in one step where a search of the list would make a large scene's
  // construction quadratic.
  std::vector<GameObject*> roots;
  for (GameObject* g : built) {
    if (g->destroyed_) continue;
    const Transform* p = g->transform_->parent_;
    if (!p || !p->gameObject().pendingActivation_) roots.push_back(g);
  }
  for (GameObject* g : built) g->pendingActivation_ = false;
  // Wake the subtrees whose roots lie outside what was just built.
  for (GameObject* g : roots) {
    if (g->destroyed_) continue;
    Transform* p = g->transform_->parent_;
    bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
    if (g->activeSelf_ && parentActive) g->ApplyHierarchyActive(true);
  }
}

GameObject& Scene::Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                               Transform* parent) {
  // Parent and pose are set inside the scope, so components wake at their final place. Parenting
  // comes first because the world pose set afterwards must be the one that holds.
  BeginConstruction();
  GameObject& g = t.build(*this);
  if (parent) g.transform().SetParent(parent, false);
  g.transform().SetPositionAndRotation(position, rotation);
  EndConstruction();
  return g;
}

GameObject& Scene::Instantiate(const Template& t, Transform* parent) {
  BeginConstruction();
  GameObject& g = t.build(*this);
  if (parent) g.transform().SetParent(parent, false);
  EndConstruction();
  return g;
}

void Scene::Register(GameObject*) {}

void Scene::Register(Component* c) {
  c->sceneIndex_ = components_.size();
  components_.push_back(c);
  static constexpr uint8_t kBits[3] = {Component::kUpdatePhase, Component::kLatePhase,
                                       Component::kFixedPhase};
  for (int p = 0; p < 3; ++p) {
    if (c->phasesUnused_ & kBits[p]) {
      c->phaseIndex_[p] = SIZE_MAX;  // in no list
      continue;
    }
    c->phaseIndex_[p] = phases_[p].size();
    phases_[p].push_back(c);
    phaseResting_[p].push_back(p == 0 && c->updateResting_ ? kResting : 0);
  }
  NoteRunnable(*c);
}

void Scene::SetUpdateResting(Component& c, bool resting) {
  const size_t i = c.phaseIndex_[0];
  if (i < phases_[0].size() && phases_[0][i] == &c) {
    uint8_t& flags = phaseResting_[0][i];
    flags = resting ? (flags | kResting) : (flags & ~kResting);
  }
}

void Scene::NoteRunnable(Component& c) {
  const bool runnable =
      c.started_ && c.enabled_ && c.gameObject_ && c.gameObject_->activeInHierarchy_;
  for (int p = 0; p < 3; ++p) {
    const size_t i = c.phaseIndex_[p];
    if (i >= phases_[p].size() || phases_[p][i] != &c) continue;
    uint8_t& flags = phaseResting_[p][i];
    flags = runnable ? (flags & ~kAsleep) : (flags | kAsleep);
  }
}

template <class Call>
void Scene::RunPhase(int phase, uint8_t bit, Call call) {
  std::vector<Component*>& list = phases_[phase];
  const std::vector<uint8_t>& resting = phaseResting_[phase];
  const size_t n = list.size();  // components added meanwhile wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    // Read live, so a component put to rest earlier in this same walk is already passed over.
    // Holes left by ForgetComponent have flag 0 and are caught by the null test below.
    if (resting[i]) continue;
    Component* c = list[i];
    if (!c || !c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
    call(*c);
    if (c->phasesUnused_ & bit) {
      // Only the base version ran: this class has nothing to do in this phase.
      // The component may have been destroyed meanwhile only at the end of a frame,
      // so the slot still holds it here.
      if (i < list.size() && list[i] == c) {
        list[i] = nullptr;
        ++phaseHoles_[phase];
      }
    }
  }
}

void Scene::Destroy(GameObject& obj, float delay) {
  if (obj.destroyed_) return;
  // Nothing is destroyed yet. At time 10 a delay of 2 gives due time 12, and delay 0 is due at the
  // end of this frame. The target is held weakly, so duplicate requests are harmless: once the
  // first has been served, the others read null.
  destroys_.push_back({Ref<Object>(static_cast<Object*>(&obj)), false, Time::time() + delay});
}

void Scene::Destroy(Component& c, float delay) {
  if (c.destroyed_) return;
  destroys_.push_back({Ref<Object>(static_cast<Object*>(&c)), true, Time::time() + delay});
}

// Cuts every tie the scene has to a component about to be freed: routines, delayed calls, list
// slots and a queued Start. Slots are nulled rather than erased so that the other components'
// stored indexes stay right.
void Scene::ForgetComponent(Component& c) {
  StopRoutines(c);
  CancelCalls(c);
  if (c.sceneIndex_ < components_.size() && components_[c.sceneIndex_] == &c) {
    components_[c.sceneIndex_] = nullptr;
    ++componentHoles_;
  }
  for (int p = 0; p < 3; ++p) {
    auto& list = phases_[p];
    if (c.phaseIndex_[p] < list.size() && list[c.phaseIndex_[p]] == &c) {
      list[c.phaseIndex_[p]] = nullptr;
      phaseResting_[p][c.phaseIndex_[p]] = 0;
      ++phaseHoles_[p];
    }
  }
  if (c.startQueued_) {
    auto it = std::find(startQueue_.begin(), startQueue_.end(), &c);
    if (it != startQueue_.end()) *it = nullptr;
  }
}

void Scene::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  if (dynamic_cast<Transform*>(&c)) return;  // a transform goes with its object
  GameObject& g = c.gameObject();
  // A component that never woke gets neither callback. One that did gets OnDisable first, and only
  // if it was effectively enabled.
  if (g.activeInHierarchy_ && c.enabled_ && c.awoken_) c.OnDisable();
  if (c.awoken_) c.OnDestroy();
  c.destroyed_ = true;
  ForgetComponent(c);
  auto& list = g.components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &c) {
      // Erasing the owning entry ends the component's life, so ForgetComponent has to come before
      // it and c must not be used after it.
      list.erase(it);
      break;
    }
}

void Scene::DestroyNow(GameObject& obj) {
  if (obj.destroyed_) return;
  // Children first, so every subtree unwinds from its leaves.
  // (Each child leaves the list as it goes; walked in place, so no copy is made.)
  std::vector<Transform*>& kids = obj.transform_->children_;
  // With children A and B, destroying A removes it from the list and B slides into slot 0, so i
  // stays put. It advances only past a child that did not leave.
  for (size_t i = 0; i < kids.size();) {
    Transform* k = kids[i];
    DestroyNow(k->gameObject());
    if (i < kids.size() && kids[i] == k) ++i;  // it stayed: it was gone already
  }
  // Every component of the object is disabled before any receives OnDestroy, so no OnDestroy runs
  // while a sibling still awaits its OnDisable. The transform is left out of both.
  for (auto& c : obj.components_) {
    if (c->destroyed_) continue;
    if (obj.activeInHierarchy_ && c->enabled_ && c->awoken_ && c.get() != obj.transform_)
      c->OnDisable();
  }
  for (auto& c : obj.components_)
    if (c->awoken_ && !c->destroyed_ && c.get() != obj.transform_) c->OnDestroy();
  obj.activeInHierarchy_ = false;
  obj.destroyed_ = true;
  for (auto& c : obj.components_) {
    c->destroyed_ = true;
    ForgetComponent(*c);
  }
  // Leaves the parent's child list, which the parent's own loop above relies on.
  obj.transform_->Detach();
  size_t idx = obj.sceneIndex_;
  if (idx < objects_.size() && objects_[idx].get() == &obj) {
    // Frees the object; obj is dangling from here on.
    objects_[idx].reset();
    ++objectHoles_;
  }
}

void Scene::RunDestructions() {
  if (destroys_.empty()) return;
  const double now = Time::time();
  // Due entries move to a second list because OnDestroy handlers may call Destroy, which appends
  // to destroys_. Such requests wait for the next frame's run.
  std::vector<PendingDestroy>& due = dueDestroys_;
  due.clear();
  // Split in order, by hand: std::stable_partition would take a buffer from the heap.
  size_t kept = 0;
  // At time 5, entries due at 5, 9 and 4 split into 5 and 4 in the due list, in request order,
  // while 9 moves down to slot 0 and kept becomes 1.
  for (size_t i = 0; i < destroys_.size(); ++i) {
    if (destroys_[i].due > now) {
      if (kept != i) destroys_[kept] = std::move(destroys_[i]);
      ++kept;
    } else {
      due.push_back(std::move(destroys_[i]));
    }
  }
  destroys_.resize(kept);
  for (auto& d : due) {
    Object* o = d.target.get();
    // Already gone, for instance along with a parent destroyed earlier in this batch.
    if (!o) continue;
    if (d.isComponent)
      DestroyComponentNow(*static_cast<Component*>(o));
    else
      DestroyNow(*static_cast<GameObject*>(o));
  }
  due.clear();
}

namespace {
// A list is closed up once a quarter of it is holes: every walk skips holes anyway, and
// closing up on every death would walk all of a big battle's objects each frame.
bool WorthCompacting(size_t holes, size_t size) {
  // For 100 slots, 25 holes give 100 >= 100 and the list is closed up; 24 give 96 and it waits.
  return holes > 0 && holes * 4 >= size;
}
}  // namespace

// Moves entries and rewrites their stored indexes, so it must not run while one of these lists is
// being walked. Order is kept throughout: RunStarts, the phases and the lookups depend on it.
void Scene::Compact() {
  if (WorthCompacting(objectHoles_, objects_.size())) {
    objectHoles_ = 0;
    size_t n = 0;
    for (size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i]) {
        // The index is written before the move, which empties objects_[i].
        objects_[i]->sceneIndex_ = n;
        if (n != i) objects_[n] = std::move(objects_[i]);
        ++n;
      }
    objects_.resize(n);
  }
  if (WorthCompacting(componentHoles_, components_.size())) {
    componentHoles_ = 0;
    size_t n = 0;
    for (size_t i = 0; i < components_.size(); ++i)
      if (components_[i]) {
        components_[i]->sceneIndex_ = n;
        components_[n++] = components_[i];
      }
    components_.resize(n);
  }
  for (int p = 0; p < 3; ++p) {
    auto& list = phases_[p];
    auto& resting = phaseResting_[p];
    if (!WorthCompacting(phaseHoles_[p], list.size())) continue;
    phaseHoles_[p] = 0;
    size_t n = 0;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]) {
        list[i]->phaseIndex_[p] = n;
        resting[n] = resting[i];
        list[n++] = list[i];
      }
    list.resize(n);
    resting.resize(n);
  }
  std::erase(startQueue_, nullptr);
  if (WorthCompacting(taskHoles_, tasks_.size())) {
    taskHoles_ = 0;
    // Only the owning pointers shift. The task records stay where they are, so the task pointers
    // held by coroutine promises remain valid.
    std::erase_if(tasks_, [](const std::unique_ptr<RoutineTask>& t) { return !t; });
  }
}

size_t Scene::objectCount() const {
  size_t n = 0;
  for (auto& o : objects_)
    if (o && !o->destroyed_) ++n;
  return n;
}

// A linear walk in creation order: among objects of the same name the oldest active one wins. An
// object waiting in the destroy queue is still found until the frame ends.
GameObject* Scene::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

// ---------------------------------------------------------------- frame

void Scene::QueueStart(Component& c) {
  // The flag keeps a component that is enabled repeatedly before its Start from being queued
  // twice.
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

void Scene::RunStarts() {
  if (startQueue_.empty()) return;
  // Ping-pong between two member buffers so a steady game never allocates here.
  std::vector<Component*>& due = startRunning_;
  due.clear();
  due.swap(startQueue_);
  // Creation order.
  std::sort(due.begin(), due.end(), [](Component* a, Component* b) {
    if (!a || !b) return b != nullptr && a == nullptr;
    return a->sceneIndex_ < b->sceneIndex_;
  });
  for (Component* c : due) {
    if (!c) continue;
    c->startQueued_ = false;
    if (c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again at its next OnEnable
    c->started_ = true;
    NoteRunnable(*c);
    c->Start();
  }
}

void Scene::RunFixedSteps() {
  const float fdt = Time::fixedDeltaTime();
  if (fdt <= 0) return;
  while (Time::fixedTime() + fdt <= Time::time() + 1e-9) {
    Time::AdvanceFixedTime();
    Time::SetInFixedStep(true);
    RunPhase(2, Component::kFixedPhase, [](Component& c) { c.FixedUpdate(); });
    // By index: a system may be added from inside another's step (a figure made in a
    // physics event adds the scene's first ragdoll budget).
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(fdt);
    ResumeRoutines(WaitKind::FixedStep, fixedPass_);
    Time::SetInFixedStep(false);
  }
}

void Scene::RunFrame(const std::function<void()>& draw) {
  active_ = this;
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame();
  RunStarts();
  RunFixedSteps();
  RunPhase(0, Component::kUpdatePhase, [](Component& c) { c.Update(); });
  ResumeRoutines(WaitKind::NextFrame, framePass_);
  RunDelayedCalls();
  RunPhase(1, Component::kLatePhase, [](Component& c) { c.LateUpdate(); });
  if (draw) {
    const double renderStart = FrameStats::Now();
    draw();
    FrameStats::AddRender(FrameStats::Now() - renderStart);
  }
  ResumeRoutines(WaitKind::EndOfFrame, endPass_);
  RunDestructions();
  Compact();
}

// ---------------------------------------------------------------- routines

RoutineId Scene::StartRoutine(Component& owner, Routine routine) {
  if (!routine.handle()) return 0;
  std::unique_ptr<RoutineTask> task;
  if (spareTasks_.empty()) {
    task = std::make_unique<RoutineTask>();
  } else {
    task = std::move(spareTasks_.back());
    spareTasks_.pop_back();
    *task = RoutineTask{};
  }
  RoutineTask& t = *task;
  t.id = nextRoutineId_++;
  t.scene = this;
  t.owner = &owner;
  t.root = std::move(routine);
  t.leaf = t.root.handle();
  // Waits reach the scheduler through this pointer, and child routines copy it from their parent's
  // promise, so it must be set before the first resume.
  t.root.handle().promise().task = &t;
  tasks_.push_back(std::move(task));
  // Copied out first: a routine that ends without waiting has its record recycled within Resume,
  // and that record may already carry another routine's id.
  const RoutineId id = t.id;
  Resume(t);
  return id;
}

void Scene::Resume(RoutineTask& task) {
  // While this is set, stopping the routine only marks it. Its frame is executing and may not be
  // destroyed until control is back here, where the mark is honoured.
  task.running = true;
  task.kind = WaitKind::None;
  // Continues the innermost routine of the chain, which runs until a wait calls OnWait or the root
  // ends and sets done.
  task.leaf.resume();
  task.running = false;
  if (task.done || task.stopped) FinishTask(task);
}

void Scene::FinishTask(RoutineTask& task) {
  // Each parent frame holds its awaited child in a ChildAwaiter, whose destructor destroys the
  // child's frame in turn.
  task.root.Reset();  // destroys every frame of the chain, locals included
  task.owner = nullptr;
  for (auto& t : tasks_)
    if (t.get() == &task) {
      if (tearingDown_) {
        t.reset();
      } else {
        // The slot is left null and counted as a hole, since callers walk tasks_ by index. The
        // record now belongs to the spare list and may be reused at the next start.
        spareTasks_.push_back(std::move(t));
      }
      ++taskHoles_;
      break;
    }
}

void Scene::OnWait(RoutineTask& task, WaitKind kind, float seconds) {
  task.kind = kind;
  switch (kind) {
    case WaitKind::Seconds:
      task.wakeTime = Time::time() + seconds;
      break;
    case WaitKind::RealSeconds:
      task.wakeTime = Time::unscaledTime() + seconds;
      break;
    default:
      break;
  }
  switch (kind) {
    case WaitKind::FixedStep:
      task.pass = fixedPass_;
      break;
    case WaitKind::EndOfFrame:
      task.pass = endPass_;
      break;
    default:
      // Timed waits are polled by the NextFrame pass, so they are stamped with its counter.
      task.pass = framePass_;
      break;
  }
}

void Scene::ResumeRoutines(WaitKind kind, uint64_t& passCounter) {
  // Raised before the walk so that earlier waits compare as older. A routine that waits again
  // while resumed in pass 8 is stamped 8, fails 8 < 8, and is considered again in pass 9; without
  // this a wait of zero seconds could be served twice in one pass.
  ++passCounter;
  // Resumed routines may start others, which are appended beyond n and left for a later pass.
  // Indexing, unlike iterators, survives the list growing.
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask* t = tasks_[i].get();
    if (!t || t->running || t->stopped || t->done) continue;
    bool due = false;
    const bool earlier = t->pass < passCounter;
    if (kind == WaitKind::NextFrame) {
      if (t->kind == WaitKind::NextFrame)
        due = earlier;
      else if (t->kind == WaitKind::Seconds)
        due = earlier && Time::time() >= t->wakeTime;
      else if (t->kind == WaitKind::RealSeconds)
        due = earlier && Time::unscaledTime() >= t->wakeTime;
    } else if (t->kind == kind) {
      due = earlier;
    }
    if (due) Resume(*t);
  }
}

void Scene::StopRoutine(Component& owner, RoutineId id) {
  // The owner must match as well, so an id passed by another component stops nothing; neither does
  // the id of a finished routine.
  for (auto& t : tasks_)
    if (t && t->id == id && t->owner == &owner) {
      if (t->running)
        t->stopped = true;
      else
        FinishTask(*t);
      return;
    }
}

void Scene::StopRoutines(Component& owner) {
  for (size_t i = 0; i < tasks_.size(); ++i) {
    RoutineTask* t = tasks_[i].get();
    if (!t || t->owner != &owner) continue;
    if (t->running)
      t->stopped = true;
    else
      FinishTask(*t);
  }
}

size_t Scene::routineCount() const {
  size_t n = 0;
  for (auto& t : tasks_)
    if (t && !t->done && !t->stopped) ++n;
  return n;
}

// ---------------------------------------------------------------- delayed calls

void Scene::ScheduleCall(Component& owner, const Callable& fn, float delay) {
  // Both pointers are kept as they are: fn must stay alive while the call is pending, and
  // ForgetComponent cancels the owner's calls before it goes.
  calls_.push_back({&owner, &fn, Time::time() + delay, callSeq_++});
}

void Scene::CancelCalls(Component& owner, std::string_view name) {
  // Cancelling clears the owner and leaves the entry in place, so a firing call may cancel others
  // in the batch; RunDelayedCalls sweeps them out afterwards.
  for (auto& c : calls_)
    if (c.owner == &owner && (name.empty() || name == c.fn->name)) c.owner = nullptr;
}

bool Scene::HasCall(const Component& owner, std::string_view name) const {
  for (auto& c : calls_)
    if (c.owner == &owner && name == c.fn->name) return true;
  return false;
}

void Scene::RunDelayedCalls() {
  if (calls_.empty()) return;
  const double now = Time::time();
  // (due, seq) orders every pair, so the in-place sort needs no stability (nor a buffer).
  std::sort(calls_.begin(), calls_.end(), [](const PendingCall& a, const PendingCall& b) {
    // Two calls due at 3.0 with sequence numbers 4 and 5 fire in the order they were scheduled.
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  // Due calls form a prefix; calls added while firing wait for a later frame.
  const size_t n = calls_.size();
  for (size_t i = 0; i < n && calls_[i].due <= now; ++i) {
    Component* owner = calls_[i].owner;
    if (!owner) continue;  // cancelled, perhaps by a call earlier in this batch
    // Cleared before firing, so HasCall no longer counts this call and the callback can schedule
    // itself again without the new entry being mistaken for the old. Entries are reached by index
    // because that may reallocate calls_.
    calls_[i].owner = nullptr;
    calls_[i].fn->fn(*owner);
  }
  std::erase_if(calls_, [](const PendingCall& c) { return !c.owner; });
}
