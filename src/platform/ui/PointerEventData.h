#pragma once
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

class GameObject;

// What the event system knows about the primary pointer while it routes one
// press: positions in screen pixels, origin bottom-left.
struct PointerEventData {
  Vector2 position;
  Vector2 delta;  // since the last frame
  Vector2 pressPosition;
  Vector2 scrollDelta;
  // The top-most raycast target under the pointer now.
  Ref<GameObject> pointerCurrentRaycast;
  // The raycast target hit by the press.
  Ref<GameObject> rawPointerPress;
  // Receives up and click: the nearest press or click handler above the hit.
  Ref<GameObject> pointerPress;
  // Receives the drag events: the nearest drag handler above the hit.
  Ref<GameObject> pointerDrag;
  bool dragging = false;
  // A press stays a click candidate until a drag of another object takes over.
  bool eligibleForClick = false;
  // Handlers that want every movement at once (sliders) clear this on press.
  bool useDragThreshold = true;
};
