#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A list of callbacks an interface element calls: a button's onClick, a
// slider's onValueChanged. Listeners run in the order they were added.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    listeners_.push_back({++lastId_, std::make_shared<const Listener>(std::move(listener))});
    return lastId_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) {
    if (listeners_.empty()) return;
    // A listener may add or remove listeners; this call runs the ones it started with.
    // The snapshot shares the callbacks rather than copying them (a copy of a std::function
    // allocates), and sits on the stack for the usual handful, so a click costs no allocation.
    constexpr size_t kInline = 8;
    std::shared_ptr<const Listener> inlineSnapshot[kInline];
    std::vector<std::shared_ptr<const Listener>> more;
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
      if (i < kInline)
        inlineSnapshot[i] = listeners_[i].fn;
      else
        more.push_back(listeners_[i].fn);
    }
    for (size_t i = 0; i < count && i < kInline; ++i)
      if (*inlineSnapshot[i]) (*inlineSnapshot[i])(args...);
    for (const auto& fn : more)
      if (*fn) (*fn)(args...);
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<const Listener> fn;  // never null
  };
  std::vector<Entry> listeners_;
  int lastId_ = 0;
};
