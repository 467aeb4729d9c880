#pragma once

// A designer field of a body or collider. It reads and assigns like the plain value it holds;
// an assignment that changes the value tells the owner, so that the physics world re-reads
// only the components whose fields moved instead of every field of every component at every
// step (a battle holds thousands of parked ragdoll bodies that nobody touches for minutes).
//
// Owner::SettingChanged() is called after the new value is in place.
template <class T, class Owner>
class PhysicsSetting {
 public:
  PhysicsSetting(Owner* owner, T value) : value_(value), owner_(owner) {}
  PhysicsSetting(const PhysicsSetting&) = delete;

  PhysicsSetting& operator=(T value) {
    if (!(value == value_)) {
      value_ = value;
      owner_->SettingChanged();
    }
    return *this;
  }
  PhysicsSetting& operator=(const PhysicsSetting& other) { return *this = other.value_; }

  operator T() const { return value_; }
  const T& get() const { return value_; }

  template <class U>
  PhysicsSetting& operator+=(U delta) {
    return *this = static_cast<T>(value_ + delta);
  }
  template <class U>
  PhysicsSetting& operator-=(U delta) {
    return *this = static_cast<T>(value_ - delta);
  }
  template <class U>
  PhysicsSetting& operator*=(U factor) {
    return *this = static_cast<T>(value_ * factor);
  }

 private:
  T value_;
  Owner* owner_;
};
