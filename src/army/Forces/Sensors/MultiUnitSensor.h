#pragma once
#include <algorithm>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

// The volume several standing units share. It lists the enemies inside in the order they came
// in and points every unit at the earliest of them, so a group of units concentrates its fire.
// An enemy that dies inside loses its tag and so never "leaves": the first unit that sees it
// untagged reports it through CheckTargets.
template <class Unit>
class MultiUnitSensor : public Component {
 public:
  std::vector<Ref<Unit>> controllers;
  std::vector<Ref<Transform>> targets;

  // Room for a crowd of enemies in the volume, taken with the unit rather than in the fight:
  // a long-range unit of the largest battle sees dozens at once (the dead stay listed until a
  // unit reports them), and one of a horde's nearly all of its 1,200 on the field.
  static constexpr size_t kReservedTargets = 1280;
  MultiUnitSensor() { targets.reserve(kReservedTargets); }

  void OnTriggerEnter(Collider& other) override {
    if (!other.gameObject().CompareTag("Enemy")) return;
    Transform* enemy = &other.gameObject().transform();
    if (std::find(targets.begin(), targets.end(), Ref<Transform>(enemy)) == targets.end())
      targets.emplace_back(enemy);
    UpdateControllers();
  }

  void OnTriggerExit(Collider& other) override {
    if (!other.gameObject().CompareTag("Enemy")) return;
    Remove(&other.gameObject().transform());
    UpdateControllers();
  }

  void CheckTargets(Transform* theTarget) {
    if (Remove(theTarget)) UpdateControllers();
  }

  void UpdateControllers() {
    Transform* first = targets.empty() ? nullptr : targets.front().get();
    for (const Ref<Unit>& unit : controllers)
      if (Unit* u = unit.get()) u->AttackingState(!targets.empty(), first);
  }

 private:
  bool Remove(Transform* t) {
    auto it = std::find(targets.begin(), targets.end(), Ref<Transform>(t));
    if (it == targets.end()) return false;
    targets.erase(it);
    return true;
  }
};
