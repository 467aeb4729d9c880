#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UiTree.h"

class GameObject;

// Routes the primary pointer to the interface, once per frame in its Update.
// A press goes to the top-most raycast target under it (the last drawn: canvas
// sortingOrder first, then hierarchy order) and from there up the hierarchy to
// the nearest component with the matching handler interface: down, up and
// click to the press or click handler, drags to the drag handler. A click is a
// release on the same handler that got the press; sliding off cancels it, and
// so does a drag taken over by another object (a scroll view around a button).
// A press also selects the control under it, or clears the selection.
// One per scene: the enabled one is EventSystem::current(). Updates run in
// creation order, so create it before the game's components: then they read a
// selection and hits that already include this frame's press.
class EventSystem : public Component {
 public:
  ~EventSystem() override;
  static EventSystem* current() { return current_; }

  // Pixels a press moves before it counts as a drag.
  float dragThreshold = 10;

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* go) { selected_ = go; }
  // Whether the pointer is over a raycast target of the interface now, so that
  // game code can leave presses on the interface alone.
  bool IsPointerOverGameObject();
  // The top-most raycast target at a screen point, laid out as of this frame.
  GameObject* RaycastAt(Vector2 screenPoint);
  const PointerEventData& pointerData() const { return data_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // One frame of routing (Update runs it).
  void Process();

 private:
  UiTree& FreshTree();
  void Press(GameObject* hit);
  void Drag();
  void Release(GameObject* hit);
  void Reset();

  static inline EventSystem* current_ = nullptr;
  UiTree tree_;
  int treeFrame_ = -1;
  PointerEventData data_;
  Vector2 lastPosition_;
  bool hasLast_ = false;
  Ref<GameObject> selected_;
};
