// The physics step on a battle's bodies: soldiers flying from the catapult, kinematic units
// walking over a 100 × 100 field, sphere sensors growing up to radius 15 (unit sensors and
// blast volumes, the volumes DESIGN warns about), and the rays units and bullets cast.
//
// One iteration is one frame of 0.02 s, which is exactly one fixed step: the FixedUpdate of
// every walker, sensor and gunner, the Bullet step, and the delivery of every trigger event.
// Counters: trigger pairs overlapping and solid pairs touching after the step (averaged over
// the iterations), and rays that hit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {

constexpr int kGroundLayer = 8;
constexpr int kSoldierLayer = 9;
constexpr int kEnemyLayer = 10;
constexpr int kSensorLayer = 11;
constexpr float kHalfField = 50.0f;

// Walks straight on, turning back at the edge of the field.
class Walker : public Component {
 public:
  Vector3 heading;
  void FixedUpdate() override {
    Vector3 p = transform().position() + heading * (3.0f * Time::deltaTime());
    if (std::fabs(p.x) > kHalfField) heading.x = -heading.x;
    if (std::fabs(p.z) > kHalfField) heading.z = -heading.z;
    transform().SetPosition(p);
  }
};

// Grows from nothing to its full radius over a second and a half, then starts again.
class Grower : public Component {
 public:
  float phase = 0;
  int stays = 0;
  void FixedUpdate() override {
    phase += Time::deltaTime() / 1.5f;
    if (phase > 1) phase -= 1;
    transform().SetLocalScale(Vector3::one() * (0.2f + 14.8f * phase));
  }
  void OnTriggerStay(Collider&) override { ++stays; }
};

// Thrown again whenever it has come down.
class Flyer : public Component {
 public:
  std::mt19937* rng = nullptr;
  void FixedUpdate() override {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (transform().position().y > 1.5f || rb->velocity().y > 0.5f) return;
    std::uniform_real_distribution<float> u(-1, 1);
    transform().SetPosition({u(*rng) * 20, 2, u(*rng) * 20 - 30});
    rb->SetVelocity({u(*rng) * 5, 15 + 5 * u(*rng), 25 + 5 * u(*rng)});
  }
};

// Casts its share of rays every step: half straight down (landing and ground checks), half
// level at body height towards enemies (aiming and bullets).
class Gunner : public Component {
 public:
  std::mt19937* rng = nullptr;
  int rays = 0;
  int hits = 0;
  void FixedUpdate() override {
    std::uniform_real_distribution<float> u(-kHalfField, kHalfField);
    std::uniform_real_distribution<float> a(0, 6.2831853f);
    RaycastHit hit;
    for (int i = 0; i < rays; ++i) {
      bool got;
      if (i % 2 == 0) {
        got = Physics::Raycast({u(*rng), 30, u(*rng)}, Vector3::down(), 40,
                               (1u << kGroundLayer) | (1u << kEnemyLayer), hit);
      } else {
        const float angle = a(*rng);
        got = Physics::Raycast({u(*rng), 1, u(*rng)}, {std::cos(angle), 0, std::sin(angle)}, 30,
                               1u << kEnemyLayer, hit);
      }
      hits += got;
    }
  }
};

struct Battle {
  std::unique_ptr<Scene> scene;
  Gunner* gunner = nullptr;
  std::mt19937 rng{7};

  Battle(int flyers, int walkers, int sensors, int rays) {
    Time::Reset();
    Physics::ResetLayerCollisions();
    for (int l = 0; l < Physics::kLayerCount; ++l) Physics::IgnoreLayerCollision(kSensorLayer, l);
    Physics::IgnoreLayerCollision(kSensorLayer, kSoldierLayer, false);
    Physics::IgnoreLayerCollision(kSensorLayer, kEnemyLayer, false);
    scene = std::make_unique<Scene>(7);
    std::uniform_real_distribution<float> u(-kHalfField, kHalfField);
    std::uniform_real_distribution<float> unit(0, 1);

    GameObject& ground = scene->CreateObject("Ground");
    ground.SetLayer(kGroundLayer);
    ground.transform().SetPosition({0, -5, 0});
    ground.AddComponent<BoxCollider>().size = {2 * kHalfField + 20, 10, 2 * kHalfField + 20};

    for (int i = 0; i < flyers; ++i) {
      GameObject& g = scene->CreateObject("Flyer");
      g.SetLayer(kSoldierLayer);
      g.transform().SetPosition({u(rng) * 0.4f, 1.0f, u(rng) * 0.4f});
      auto& rb = g.AddComponent<Rigidbody>();
      rb.mass = 2;
      rb.constraints =
          RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
      g.AddComponent<CapsuleCollider>();
      g.AddComponent<Flyer>().rng = &rng;
    }
    for (int i = 0; i < walkers; ++i) {
      GameObject& g = scene->CreateObject("Walker");
      g.SetLayer(kEnemyLayer);
      g.transform().SetPosition({u(rng), 1.0f, u(rng)});
      g.AddComponent<Rigidbody>().isKinematic = true;
      g.AddComponent<CapsuleCollider>();
      const float angle = unit(rng) * 6.2831853f;
      g.AddComponent<Walker>().heading = {std::cos(angle), 0, std::sin(angle)};
    }
    for (int i = 0; i < sensors; ++i) {
      GameObject& g = scene->CreateObject("Sensor");
      g.SetLayer(kSensorLayer);
      g.transform().SetPosition({u(rng), 1.0f, u(rng)});
      auto& s = g.AddComponent<SphereCollider>();
      s.radius = 1.0f;
      s.isTrigger = true;
      g.AddComponent<Grower>().phase = unit(rng);
    }
    GameObject& g = scene->CreateObject("Gunner");
    gunner = &g.AddComponent<Gunner>();
    gunner->rng = &rng;
    gunner->rays = rays;
    // Let the sensors spread over their growth and the flyers get going.
    for (int i = 0; i < 100; ++i) Frame();
    gunner->hits = 0;
  }
  ~Battle() { Physics::ResetLayerCollisions(); }

  void Frame() {
    Time::BeginFrame(0.02f);
    scene->RunFrame();
  }
};

void BM_BattlePhysicsStep(benchmark::State& state) {
  Battle battle(25, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                static_cast<int>(state.range(2)));
  PhysicsWorld& world = PhysicsWorld::Of(*battle.scene);
  double triggerPairs = 0, contactPairs = 0;
  for (auto _ : state) {
    battle.Frame();
    triggerPairs += world.triggerPairCount();
    contactPairs += world.contactPairCount();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["triggerPairs"] = triggerPairs / n;
  state.counters["contactPairs"] = contactPairs / n;
  state.counters["rayHits"] = battle.gunner->hits / n;
  state.SetLabel("25 flying, " + std::to_string(state.range(0)) + " walking, " +
                 std::to_string(state.range(1)) + " sensors, " + std::to_string(state.range(2)) +
                 " rays");
}

}  // namespace

// The battle the budget is set for; the same without rays (their share); without sensors, with
// and without rays (what the big volumes cost); and a third of it (how the cost grows).
BENCHMARK(BM_BattlePhysicsStep)
    ->Args({300, 300, 500})
    ->Args({300, 300, 0})
    ->Args({300, 0, 500})
    ->Args({300, 0, 0})
    ->Args({100, 100, 500})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
