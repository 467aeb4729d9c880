/*
 * Lays the interface out once a frame, finds the top-most graphic under the pointer and turns
 * button, movement and wheel into handler calls. Process runs Press, Drag and Release in that
 * order, so a press and release seen in one frame still make a whole click. The three share data_:
 * Press fills in who receives the later events, Drag may take the press away, and Reset clears it
 * all after the release. Queries from game code go through FreshTree, which reuses the frame's
 * layout.
 */
#include "platform/ui/EventSystem.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IInitializePotentialDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/IScrollHandler.h"
#include "platform/ui/Selectable.h"

namespace {

template <class H>
bool Handles(const GameObject& g) {
  // A dead or disabled handler does not count, so the search goes on to the parent.
  for (const auto& c : g.components())
    if (dynamic_cast<H*>(c.get()) && c->alive() && c->enabled()) return true;
  return false;
}

// The nearest object from `go` up that has an enabled H.
template <class H>
GameObject* FindHandler(GameObject* go) {
  // Checked here because the hit was found before this frame's handlers ran, and one of them may
  // have hidden it since.
  if (!go || !go->activeInHierarchy()) return nullptr;
  for (Transform* t = &go->transform(); t; t = t->parent())
    if (Handles<H>(t->gameObject())) return &t->gameObject();
  return nullptr;
}

// Sends the event to every enabled H of the object.
template <class H, class Fn>
bool Execute(GameObject* go, Fn fn) {
  if (!go || !go->activeInHierarchy()) return false;
  // Gathered before any runs, as a handler may add or remove components. An object has a
  // handful of handlers: they go on the stack, so a tap costs no allocation; the rare object
  // with more spills the rest into a list.
  constexpr size_t kInline = 8;
  H* inlineHandlers[kInline];
  std::vector<H*> more;
  size_t count = 0;
  // The alive and enabled checks are made only while gathering: a handler disabled by an earlier
  // one still gets this event.
  for (const auto& c : go->components())
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->alive() && c->enabled()) {
      if (count < kInline)
        inlineHandlers[count] = h;
      else
        more.push_back(h);
      ++count;
    }
  for (size_t i = 0; i < count && i < kInline; ++i) fn(*inlineHandlers[i]);
  for (H* h : more) fn(*h);
  return count > 0;
}

}  // namespace

EventSystem::~EventSystem() {
  // Only the current system clears the pointer; another one may have taken over since.
  if (current_ == this) current_ = nullptr;
}

void EventSystem::OnEnable() {
  current_ = this;
}

void EventSystem::OnDisable() {
  // A press or drag under way is dropped here with no up or end-drag event.
  Reset();
  if (current_ == this) current_ = nullptr;
}

void EventSystem::Update() {
  // With two enabled systems only the last enabled routes, or each press would be delivered twice.
  if (current_ != this) return;
  Process();
}

UiTree& EventSystem::FreshTree() {
  // At most one layout a frame for queries, so changes made after it show up in the next frame.
  if (treeFrame_ != Time::frameCount()) {
    tree_.Build(scene(), true);
    treeFrame_ = Time::frameCount();
  }
  return tree_;
}

GameObject* EventSystem::RaycastAt(Vector2 screenPoint) {
  const UiElement* e = FreshTree().Raycast(screenPoint);
  return e ? &e->graphic->gameObject() : nullptr;
}

bool EventSystem::IsPointerOverGameObject() {
  return RaycastAt(Input::mousePosition()) != nullptr;
}

void EventSystem::Reset() {
  data_.pointerPress.Reset();
  data_.rawPointerPress.Reset();
  data_.pointerDrag.Reset();
  data_.dragging = false;
  data_.eligibleForClick = false;
}

void EventSystem::Process() {
  // Lay out afresh: earlier updates of this frame may have moved or shown things.
  tree_.Build(scene(), true);
  treeFrame_ = Time::frameCount();

  const Vector2 pos = Input::mousePosition();
  // The first frame has no earlier position; a delta measured from zero would pass for a movement.
  data_.delta = hasLast_ ? pos - lastPosition_ : Vector2{};
  lastPosition_ = pos;
  hasLast_ = true;
  data_.position = pos;
  data_.scrollDelta = Input::mouseScrollDelta();

  const UiElement* top = tree_.Raycast(pos);
  GameObject* hit = top ? &top->graphic->gameObject() : nullptr;
  data_.pointerCurrentRaycast = hit;

  if (Input::GetMouseButtonDown(0)) Press(hit);
  // The release frame is included so that its last movement reaches the drag before Release ends
  // it.
  if (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0)) Drag();
  if (Input::GetMouseButtonUp(0)) Release(hit);

  if (data_.scrollDelta != Vector2{}) {
    Execute<IScrollHandler>(FindHandler<IScrollHandler>(hit),
                            [&](IScrollHandler& h) { h.OnScroll(data_); });
  }
}

void EventSystem::Press(GameObject* hit) {
  // Clears what is left of a press whose release never arrived.
  Reset();
  // The way the pointer came to the press point is not part of the drag.
  data_.delta = {};
  data_.pressPosition = data_.position;
  data_.eligibleForClick = true;
  // Set before any handler runs, so that one clearing it in its down or potential-drag event has
  // the last word.
  data_.useDragThreshold = true;
  data_.rawPointerPress = hit;

  Selectable* selectable = hit ? hit->GetComponentInParent<Selectable>() : nullptr;
  SetSelectedGameObject(selectable && selectable->IsInteractable() ? &selectable->gameObject()
                                                                   : nullptr);

  GameObject* press = FindHandler<IPointerDownHandler>(hit);
  if (press) {
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
  } else {
    // With no down handler the click handler stands in, so Release has an object to match the
    // click against.
    press = FindHandler<IPointerClickHandler>(hit);
  }
  data_.pointerPress = press;
  GameObject* drag = FindHandler<IDragHandler>(hit);
  data_.pointerDrag = drag;
  if (drag) {
    Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data_); });
  }
}

void EventSystem::Drag() {
  GameObject* drag = data_.pointerDrag.get();
  if (!drag) return;
  const bool moved = data_.delta != Vector2{};
  if (!data_.dragging) {
    const float threshold = dragThreshold;
    // Measured from the press point, not per frame: with a threshold of 10, a move of (6, 8) gives
    // 36 + 64 = 100 and just starts the drag.
    const bool past =
        (data_.position - data_.pressPosition).sqrMagnitude() >= threshold * threshold;
    if (data_.useDragThreshold && !past) return;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
    data_.dragging = true;
    // Another object's drag takes the press away: no click at the release.
    GameObject* press = data_.pointerPress.get();
    // An object that gets both the press and the drag keeps its press, and can still be clicked
    // after dragging.
    if (press && press != drag) {
      // The up event goes out now; with pointerPress cleared, Release sends no second one.
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
      data_.eligibleForClick = false;
      data_.pointerPress.Reset();
      data_.rawPointerPress.Reset();
    }
    // The movement that crossed the threshold belongs to the drag.
    if (!past && !moved) return;
  } else if (!moved) {
    return;
  }
  Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release(GameObject* hit) {
  if (GameObject* press = data_.pointerPress.get()) {
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    // The handler is looked up again from what is under the pointer now, so releasing over another
    // child of the same button still clicks, and releasing over nothing does not.
    if (data_.eligibleForClick && FindHandler<IPointerClickHandler>(hit) == press) {
      Execute<IPointerClickHandler>(press,
                                    [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
  }
  if (data_.dragging) {
    if (GameObject* drag = data_.pointerDrag.get())
      Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
  }
  // Cleared last, as the up, click and end-drag handlers still read data_.
  Reset();
}
