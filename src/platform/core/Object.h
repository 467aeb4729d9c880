#pragma once
#include <memory>
#include <string>

// Base of everything that lives in a scene and can be referred to weakly.
// The handle outlives the object; destruction clears it, so every Ref reads empty.
class Object {
 public:
  struct Handle {
    Object* target = nullptr;
  };

  Object() : handle_(std::make_shared<Handle>(Handle{this})) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { handle_->target = nullptr; }

  const std::shared_ptr<Handle>& handle() const { return handle_; }
  // False once the object is destroyed (or its destruction is under way).
  bool alive() const { return handle_->target != nullptr; }

 protected:
  void Kill() { handle_->target = nullptr; }

 private:
  std::shared_ptr<Handle> handle_;
};
