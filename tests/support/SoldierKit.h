/*
 * Builds a minimal soldier with weapons, mount points and a sensor, either directly in a scene or
 * through a Template. Build wires the parts by pointers inside one construction scope and returns
 * the soldier's controller. The animation sets come from two lazily filled static stores, so
 * soldiers built in the same process share them.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "army/HealthController.h"
#include "army/SoldierController.h"
#include "army/SoldierSensor.h"
#include "effects/Enabler.h"
#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidControllers.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

// A bare-bones soldier for unit tests: the body, collider, health, animation and mount points
// the soldier components need, without the art. One held weapon model per card type.
struct SoldierKit {
  // Sizes both the list of armed animation sets and the weapon loop in Build, which keeps the two
  // in step.
  static constexpr int kTypes = 9;

  static ControllerPtr Unarmed() {
    static ControllerPtr set = HumanoidControllers::Soldier("Unarmed", nullptr);
    return set;
  }
  // Types count from 1 to kTypes while the vector counts from 0: Armed(1) returns sets[0], named
  // Type1, and Armed(9) returns sets[8]. The index is not checked, so 0 or 10 would read outside
  // the vector.
  static ControllerPtr Armed(int type) {
    static std::vector<ControllerPtr> sets = [] {
      std::vector<ControllerPtr> v;
      for (int t = 1; t <= kTypes; ++t)
        v.push_back(HumanoidControllers::Soldier("Type" + std::to_string(t), nullptr));
      return v;
    }();
    return sets[type - 1];
  }

  // Builds a soldier in a construction scope, so its components wake up fully wired.
  static SoldierController& Build(Scene& scene, Vector3 position, std::string name = "Soldier") {
    scene.BeginConstruction();
    GameObject& root = scene.CreateObject(std::move(name));
    root.transform().SetPosition(position);
    auto& rb = root.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    rb.mass = 1;
    auto& capsule = root.AddComponent<CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 2.0f;
    root.AddComponent<HealthController>();
    auto& animator = root.AddComponent<Animator>(Unarmed());
    auto& soldier = root.AddComponent<SoldierController>();
    soldier.thisAnimator = &animator;
    GameObject& hand = scene.CreateObject("RightHand", &root.transform());
    // The offset is relative to the root: an unrotated, unscaled soldier at (10, 0, 0) has its
    // hand at (10.5, 0, 0.3).
    hand.transform().SetLocalPosition({0.5f, 0, 0.3f});
    GameObject& back = scene.CreateObject("Back", &root.transform());
    back.transform().SetLocalPosition({0, 0.5f, -0.3f});
    // The order matters to code that picks a mount by index: hand is 0, back is 1.
    soldier.weaponParents = {&hand.transform(), &back.transform()};
    // Weapon and animation set are appended together, so one index fits both lists: Weapon4 and
    // Type4 sit at index 3. The models start inactive, matching the Unarmed set the animator
    // begins with.
    for (int t = 1; t <= kTypes; ++t) {
      GameObject& held = scene.CreateObject("Weapon" + std::to_string(t), &hand.transform());
      held.SetActive(false);
      soldier.weapons.emplace_back(held);
      soldier.soldierAnimatorControllers.push_back(Armed(t));
    }
    GameObject& extra = scene.CreateObject("Shield", &back.transform());
    extra.SetActive(false);
    soldier.extraWeapons = {&extra};
    GameObject& sensorObject = scene.CreateObject("Sensor", &root.transform());
    // Inactive before its components are added; a test that needs the sensor has to get it
    // switched on.
    sensorObject.SetActive(false);
    auto& sphere = sensorObject.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 0.1f;
    auto& sensor = sensorObject.AddComponent<SoldierSensor>();
    sensor.soldierController = &soldier;
    soldier.sensor = &sensor;
    scene.EndConstruction();
    return soldier;
  }

  static Template Recipe() {
    // Captures nothing, so runs differ only in the scene they are given, and the soldier starts at
    // the zero position under the default name.
    return Template("TestSoldier",
                    [](Scene& s) -> GameObject& { return Build(s, {}).gameObject(); });
  }
};
