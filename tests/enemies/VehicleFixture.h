#pragma once
#include <gtest/gtest.h>

#include "army/HealthController.h"
#include "army/SoldierController.h"
#include "effects/Enabler.h"
#include "enemies/BulletControllerEnemy.h"
#include "enemies/BulletManagerEnemy.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/HummerControllerEnemy.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "scene/GameData.h"
#include "scene/Layers.h"
#include "scene/VehicleTemplates.h"
#include "support/BattleFixture.h"
#include "support/SoldierKit.h"

// A battlefield for cars: the game's collision layers, a ground to land on, a running match
// and the real car recipe with the shipped values, its bullet pool and sparks.
class VehicleFixture : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    Layers::SetUpCollisions();
    gm->gameIsRunning = true;
    gm->totalEnemiesCount = 100;
    gm->cardDamages = {100, 100, 100, 100, 100, 100, 100, 100, 100};
    GameObject& ground = Make("Ground", {0, -1, 0});
    ground.SetTag("Ground");
    ground.AddComponent<BoxCollider>().size = {400, 2, 400};
    sparks = &VehicleTemplates::BuildSparks(*scene, 4);
    bullets = &VehicleTemplates::BuildBulletPool(*scene, Values(), 60, sparks);
  }
  static const VehicleData::Vehicle& Values() { return GameData::Current().vehicles.vehicle; }

  // A car standing at `at` facing -z, like those on the field, booked with the match.
  HummerControllerEnemy& Car(Vector3 at = {0, 1, 0}) {
    GameObject& car =
        VehicleTemplates::BuildVehicle(*scene, Values(), {nullptr, sparks, nullptr, bullets});
    car.transform().SetPosition(at);
    car.transform().SetEulerAngles({0, 180, 0});
    gm->currentEnemies.emplace_back(car);
    return *car.GetComponent<HummerControllerEnemy>();
  }
  // A soldier that has landed: tagged, on the landed layer, with full health.
  SoldierController& LandedSoldier(Vector3 at, int armyType = 1) {
    SoldierController& s = SoldierKit::Build(*scene, at);
    s.gameObject().SetTag("Soldier");
    s.gameObject().SetLayer(Layers::kLandedSoldier);
    s.landed = true;
    s.armyType = armyType;
    s.healthController->maxHealth = 1000;
    s.healthController->SetHealth(1);
    return s;
  }
  static HealthControllerEnemy& Health(HummerControllerEnemy& car) { return *car.healthController; }
  int ActiveBullets() const {
    int n = 0;
    for (const auto& b : bullets->bullets) n += b && b->activeSelf() ? 1 : 0;
    return n;
  }

  Enabler* sparks = nullptr;
  BulletManagerEnemy* bullets = nullptr;
};
