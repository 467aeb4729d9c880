#pragma once
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

// Acting on the parts a scene builder wired into a component. Any of them may be missing (a
// builder that left it out, a list shorter than the index) or gone (destroyed with its object):
// then nothing happens, and the component goes on without it.

inline void Show(GameObject* o, bool state) {
  if (o) o->SetActive(state);
}
inline void Show(const Ref<GameObject>& o, bool state) {
  Show(o.get(), state);
}

// Whether the part is there and on screen.
inline bool Shown(const Ref<GameObject>& o) {
  return o && o->activeInHierarchy();
}

inline void Write(const Ref<Text>& label, const std::string& s) {
  if (label) label->SetText(s);
}
inline void Write(const Ref<Text>& label, int value) {
  if (label) label->SetText(std::to_string(value));
}

// The entry at `index`, or null when the list has none there.
template <class T>
const T* At(const std::vector<T>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return &list[index];
}
// A list of references gives the object itself: null also when it is gone.
template <class T>
T* At(const std::vector<Ref<T>>& list, int index) {
  const Ref<T>* r = At<Ref<T>>(list, index);
  return r ? r->get() : nullptr;
}
