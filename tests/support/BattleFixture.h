#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "match/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

// A small battle scene: a fresh clock, a scene stepped at a fixed frame time and an inert
// match controller (its start, which would begin a match, is switched off) that the game's
// components find when they are created. Tests set the match state they need by hand.
class BattleFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    Time::Reset();
    Physics::ResetLayerCollisions();
    scene = std::make_unique<Scene>(11);
    GameObject& g = scene->CreateObject("GameManager");
    gm = &g.AddComponent<GameManager>();
    gm->SetEnabled(false);
    gm->currentLevel = 1;
    gm->shadowLevel = 1;
    gm->reduceHealthFactor = 1;
  }
  void TearDown() override {
    scene.reset();
    Physics::ResetLayerCollisions();
    Time::Reset();
  }

  void Step(int frames = 1, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) {
      Time::BeginFrame(dt);
      scene->RunFrame();
    }
  }
  // Steps whole frames until at least `seconds` of game time have passed.
  void StepFor(float seconds, float dt = kFrame) {
    const double end = Time::time() + seconds - 1e-6;
    while (Time::time() < end) Step(1, dt);
  }

  GameObject& Make(const std::string& name, Vector3 position = {}, Transform* parent = nullptr) {
    GameObject& g = scene->CreateObject(name, parent);
    g.transform().SetPosition(position);
    return g;
  }
  MeshRenderer& AddRenderer(GameObject& g, const std::shared_ptr<Material>& m) {
    return g.AddComponent<MeshRenderer>(Mesh::Box(), m);
  }

  std::unique_ptr<Scene> scene;
  GameManager* gm = nullptr;
  std::shared_ptr<Material> normalMat =
      Material::Create(Color::Hex(0x2F6FE0), Color::black(), "normal");
  std::shared_ptr<Material> whiteMat = Material::Create(Color::white(), Color::black(), "white");
  std::shared_ptr<Material> deadMat =
      Material::Create(Color::Hex(0x555555), Color::black(), "dead");
};
