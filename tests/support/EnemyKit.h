/*
 * Builds a minimal enemy directly in a test's scene, or wraps the same build in a Template for
 * code that spawns from recipes. Build creates the root and its components, links them by raw
 * pointers and closes the construction scope before returning the controller. The animator
 * controller is created once and shared by all enemies built here.
 */
#pragma once
#include <memory>
#include <string>

#include "enemies/EnemyController.h"
#include "enemies/EnemySensor.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

// A bare-bones enemy foot soldier for unit tests: tagged body on a kinematic body, health, an
// animator whose parameters stay readable (no transitions consume the triggers), and the
// search sensor child, inactive as in the real template.
struct EnemyKit {
  static std::shared_ptr<AnimatorController> Controller() {
    // Built on the first call and kept for the whole process, so a change made to it in one test
    // would show in later ones.
    static std::shared_ptr<AnimatorController> set = [] {
      auto c = std::make_shared<AnimatorController>("TestEnemy");
      c->AddBool("isRunning")
          .AddBool("isAttacking")
          .AddTrigger("idle")
          .AddTrigger("cheer")
          .AddTrigger("stun");
      c->AddState("Idle", nullptr);
      return c;
    }();
    return set;
  }

  static EnemyController& Build(Scene& scene, Vector3 position, Transform* parent = nullptr,
                                std::string name = "Enemy") {
    // The scope stays open until the pointers between components are set; returning early without
    // EndConstruction would leave it open.
    scene.BeginConstruction();
    GameObject& root = scene.CreateObject(std::move(name));
    root.transform().SetPosition(position);
    root.SetTag("Enemy");
    auto& rb = root.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    rb.useGravity = false;
    rb.mass = 1;
    auto& body = root.AddComponent<CapsuleCollider>();
    body.radius = 0.4f;
    body.height = 2.0f;
    auto& health = root.AddComponent<HealthControllerEnemy>();
    health.maxHealth = 1000;
    auto& animator = root.AddComponent<Animator>(Controller());
    health.thisAnimator = &animator;
    auto& enemy = root.AddComponent<EnemyController>();
    enemy.thisAnimator = &animator;
    enemy.turnSpeed = 5;
    GameObject& sensorObject = scene.CreateObject("Sensor", &root.transform());
    // Switched off before the collider and sensor are added, so neither is ever on an active
    // object during the build.
    sensorObject.SetActive(false);
    auto& sphere = sensorObject.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 0.5f;
    auto& sensor = sensorObject.AddComponent<EnemySensor>();
    // Sensor and controller point at each other, so both directions must be set.
    sensor.controller = &enemy;
    sensor.thisCollider = &sphere;
    enemy.sensor = &sensor;
    if (parent) root.transform().SetParent(parent, true);
    scene.EndConstruction();
    return enemy;
  }

  // `chaseSpeed` tells copies of different recipes apart.
  static Template Recipe(std::string name = "TestEnemy", float chaseSpeed = 5) {
    // Name and speed are captured by value, so the recipe stays usable after this call returns. A
    // run builds an enemy at the zero position without a parent, and sets the speed once Build has
    // closed its construction scope.
    return Template(name, [name, chaseSpeed](Scene& s) -> GameObject& {
      EnemyController& e = Build(s, {}, nullptr, name);
      e.moveSpeed1 = chaseSpeed;
      return e.gameObject();
    });
  }
};
