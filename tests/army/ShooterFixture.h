/*
 * Builds enemies, hit markers, explosions and bullet pools for tests of shooting units. A test
 * usually makes an effect pool first, hands it to BulletPool, adds enemies, steps once and then
 * fires. Damage travels in the ProjectileNeeds that rounds and effects both carry, and Lost reads
 * the result from the enemy. The pools are filled by hand, so their object lists and counts have
 * to agree.
 */
#pragma once
#include <string>
#include <vector>

#include "army/AreaDamager.h"
#include "army/BulletControllerMG.h"
#include "army/BulletControllerPlayer.h"
#include "army/BulletManagerSoldier.h"
#include "effects/Enabler.h"
#include "effects/ProjectileNeeds.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidControllers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/BattleFixture.h"

// Targets, bullet pools and hit pools for the standing units and their rounds.
class ShooterFixture : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    gm->cardDamages = {10, 25, 30, 40, 50, 20, 70, 80, 90};
    gm->gameIsRunning = true;
    gm->totalEnemiesCount = 100;
  }

  // An enemy body: tagged, kinematic, a solid box two units tall with its origin at the middle.
  HealthControllerEnemy& Enemy(Vector3 at, float health = 10000) {
    // Components are added before their fields can be set, so the bracket spans both: health,
    // stars and animator are in place by the time construction ends.
    scene->BeginConstruction();
    GameObject& e = Make("Enemy", at);
    e.SetTag("Enemy");
    auto& rb = e.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    rb.useGravity = false;
    // An enemy made at (0, 1, 10) therefore covers y from 0 to 2 and z from 9.5 to 10.5, the
    // numbers the hit checks rely on.
    e.AddComponent<BoxCollider>().size = {1, 2, 1};
    auto& h = e.AddComponent<HealthControllerEnemy>();
    h.maxHealth = health;
    h.stunParticle = &Make("Stars", {}, &e.transform());
    h.stunParticle->SetActive(false);
    h.thisAnimator = &e.AddComponent<Animator>(HumanoidControllers::Enemy("Enemy", nullptr));
    scene->EndConstruction();
    // Also enters the enemy in the game manager's list of current enemies.
    gm->currentEnemies.emplace_back(e);
    return h;
  }
  // Right only if currentHealth began at maxHealth.
  static float Lost(const HealthControllerEnemy& h) { return h.maxHealth - h.currentHealth; }

  // A pool of plain markers that remember nothing: where the hit effects show.
  Enabler& MarkerPool(int n, const std::string& name = "Hits") {
    GameObject& root = Make(name);
    auto& pool = root.AddComponent<Enabler>();
    for (int i = 0; i < n; ++i) {
      // Parked far away at x = 500 and switched off, so a copy seen near the action was put there
      // by the pool.
      GameObject& copy = Make(name + std::to_string(i), {500, 0, 0}, &root.transform());
      copy.SetActive(false);
      copy.AddComponent<ProjectileNeeds>();
      pool.objects.emplace_back(copy);
    }
    // The count is kept apart from the list and has to match its length.
    pool.totalObject = n;
    return pool;
  }

  // Explosions: each copy a trigger sphere of `radius` with the damage window.
  Enabler& ExplosionPool(int n, float radius) {
    GameObject& root = Make("Explosions");
    auto& pool = root.AddComponent<Enabler>();
    for (int i = 0; i < n; ++i) {
      GameObject& copy = Make("Explosion", {500, 0, 0}, &root.transform());
      // Switched off before its parts are added, so no half-built trigger sphere is live in the
      // scene.
      copy.SetActive(false);
      auto& carrier = copy.AddComponent<ProjectileNeeds>();
      auto& sphere = copy.AddComponent<SphereCollider>();
      sphere.isTrigger = true;
      sphere.radius = radius;
      // The damager reads its damage from the carrier on the same copy, so two blasts can hold
      // different amounts.
      copy.AddComponent<AreaDamager>().projectileNeeds = &carrier;
      pool.objects.emplace_back(copy);
    }
    pool.totalObject = n;
    return pool;
  }

  // A designer-filled bullet pool of `n` rounds of speed `speed`.
  template <class Round = BulletControllerPlayer>
  BulletManagerSoldier& BulletPool(int n, Enabler* hits, float speed = 60, float offset = 0) {
    scene->BeginConstruction();
    GameObject& root = Make("Bullets");
    auto& pool = root.AddComponent<BulletManagerSoldier>();
    pool.offset = offset;
    for (int i = 0; i < n; ++i) {
      GameObject& b = Make("Bullet" + std::to_string(i), {}, &root.transform());
      b.SetActive(false);
      b.AddComponent<ProjectileNeeds>();
      // A round type used here has to offer bulletspeed, rayDis and hitEnabler.
      auto& round = b.AddComponent<Round>();
      round.bulletspeed = speed;
      // At speed 60 a round covers 1.2 units in 0.02 s, so a ray of 1.5 reaches past that stretch.
      round.rayDis = 1.5f;
      // May be null, for tests that need no hit effect.
      round.hitEnabler = hits;
      pool.bullets.emplace_back(b);
    }
    scene->EndConstruction();
    return pool;
  }
};
