/*
 * Shared base for the physics tests: it gives each test a fresh scene and short helpers that build
 * objects with colliders and bodies. A test places its objects, calls Step to run fixed steps, and
 * then reads transforms, queries or the log that an EventRecorder filled during the frames. Time
 * and the layer collision table are static and outlive a scene, so SetUp resets both before the
 * scene is made.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

// Writes "<self>:<Event>(<other>)" for every physics event its object receives; with
// `withTag` the other's tag as read during the call is added: "(<other>/<tag>)".
class EventRecorder : public Component {
 public:
  // The log is borrowed and must outlive the recorder; several recorders can share one, which then
  // shows the order of events across objects.
  explicit EventRecorder(std::vector<std::string>* log, bool withTag = false)
      : log_(log), withTag_(withTag) {}
  void OnTriggerEnter(Collider& c) override { Write("Enter", c); }
  void OnTriggerStay(Collider& c) override { Write("Stay", c); }
  void OnTriggerExit(Collider& c) override { Write("Exit", c); }
  void OnCollisionEnter(Collision& c) override {
    Write("Hit", *c.collider);
    // Keeps a copy, so a test can look at the contact after the callback has returned.
    collisions.push_back(c);
  }
  std::vector<Collision> collisions;

 private:
  void Write(const char* kind, Collider& other) {
    std::string s = gameObject().name() + ":" + kind + "(" + other.gameObject().name();
    if (withTag_) s += "/" + other.gameObject().tag();
    log_->push_back(s + ")");
  }
  std::vector<std::string>* log_;
  bool withTag_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Physics::ResetLayerCollisions();
    scene = std::make_unique<Scene>();
  }
  void TearDown() override {
    scene.reset();
    Physics::ResetLayerCollisions();
  }

  // One frame of 0.02 s: exactly one fixed step.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      // The clock has to advance before the scene runs, since the frame works from the time set
      // here.
      Time::BeginFrame(0.02f);
      scene->RunFrame();
    }
  }

  // Looked up on every call, so a test that replaces its scene gets the world of the new one.
  PhysicsWorld& world() { return PhysicsWorld::Of(*scene); }

  GameObject& Make(const std::string& name, Vector3 position, Transform* parent = nullptr) {
    GameObject& g = scene->CreateObject(name, parent);
    // Set after parenting and in world space: a child made at {0, 0, 10} under a parent at {0, 0,
    // 10} stays there and does not land at z = 20.
    g.transform().SetPosition(position);
    return g;
  }
  BoxCollider& AddBox(GameObject& g, Vector3 size, bool trigger = false) {
    auto& c = g.AddComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
  }
  SphereCollider& AddSphere(GameObject& g, float radius, bool trigger = false) {
    auto& c = g.AddComponent<SphereCollider>();
    c.radius = radius;
    c.isTrigger = trigger;
    return c;
  }
  Rigidbody& AddBody(GameObject& g, bool kinematic, float mass = 1.0f) {
    auto& rb = g.AddComponent<Rigidbody>();
    rb.isKinematic = kinematic;
    rb.mass = mass;
    return rb;
  }
  // A 200 × 10 × 200 slab whose top face is y = 0.
  GameObject& Ground(float thickness = 10.0f) {
    // The centre lies half the thickness below zero, which keeps the top at y = 0 for other
    // thicknesses too.
    GameObject& g = Make("Ground", {0, -thickness * 0.5f, 0});
    g.SetTag("Ground");
    AddBox(g, {200, thickness, 200});
    return g;
  }

  std::unique_ptr<Scene> scene;
};
