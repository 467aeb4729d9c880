#pragma once
#include <memory>
#include <type_traits>

#include "platform/core/Object.h"

// Weak handle to a scene object or component. Reads empty (null) once its target
// is destroyed; every reference from one object to another is a Ref.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) handle_ = static_cast<const Object*>(target)->handle();
  }
  Ref(T& target) : handle_(static_cast<const Object&>(target).handle()) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (!handle_ || !handle_->target) return nullptr;
    return static_cast<T*>(handle_->target);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void Reset() { handle_.reset(); }

 private:
  std::shared_ptr<Object::Handle> handle_;
};
