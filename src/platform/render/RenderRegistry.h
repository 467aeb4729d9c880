#pragma once
#include <vector>

// The live, enabled instances of one drawable kind (renderers, cameras, lights,
// particle systems). Components join in OnEnable and leave in OnDisable, so the
// renderer walks a short list instead of casting every component of the scene.
// Removal swaps with the last entry: each member stores its slot in registryIndex_.
template <class T>
class RenderRegistry {
 public:
  static void Add(T* item) {
    if (item->registryIndex_ >= 0) return;
    item->registryIndex_ = static_cast<int>(items_.size());
    items_.push_back(item);
  }
  static void Remove(T* item) {
    const int i = item->registryIndex_;
    if (i < 0 || i >= static_cast<int>(items_.size()) || items_[i] != item) return;
    items_[i] = items_.back();
    items_[i]->registryIndex_ = i;
    items_.pop_back();
    item->registryIndex_ = -1;
  }
  static const std::vector<T*>& Items() { return items_; }

 private:
  static inline std::vector<T*> items_;
};
