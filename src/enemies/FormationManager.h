#pragma once
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/math/Vector3.h"

class Collider;
class GameManager;
class ScreamManager;
class SoldierController;

// The enemy ring: at the first landing of a wave it gathers enemies around the landing spot,
// hands each a place on a circle, and releases them into the fight a few at a time, topping
// the ring up from the living enemies and the level's reserve as places fall free.
class FormationManager : public Component {
 public:
  float radius = 5;
  Ref<GameObject> sphere;
  Ref<GameManager> gameManager;
  // The gathering volume; on only for the short moment a ring is being gathered.
  Ref<Collider> thisCollider;
  // Ring members in ring order; index 0 is the next to be called.
  std::vector<Ref<GameObject>> formEnemies;
  Vector3 currentCenter;
  // Below this size the ring is topped up.
  int minCircle = 10;
  // Ring places left by called enemies, oldest first.
  std::vector<Vector3> freeFormedPoints;
  bool rearranging = false;
  // The war cry given at the ring's centre when it sends its first fighters out.
  Ref<ScreamManager> shouts;

  static constexpr float kGatherTime = 0.1f;
  static constexpr float kFormingTime = 3.0f;
  // Seconds a wave may stand with soldiers on the field and nobody fighting or searching before
  // the ring sends out another enemy. Kills by the gun, the stone or a mine call nobody, and
  // without this a wave could stand still for good.
  static constexpr float kQuietCallTime = 4.0f;
  float quietTime = 0;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

  // The horde forms no ring: once a launch has landed, the whole army charges. Each frame this
  // many enemies without a soldier pick the nearest one that has room for another attacker;
  // with every soldier taken they wait their turn where they stand. The crowd spreads over the
  // launch, and the soldiers last fall to a ring of attackers, not to a heap of them.
  static constexpr size_t kChargeSlice = 48;
  static constexpr int kMostAttackers = 6;
  void HordeCharge();

  Routine ArrangeCircle(Vector3 center);
  void CallAnEnemy();
  Routine RearrangeTheCircle();

  // Forward Fisher-Yates, in place; j may equal i.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
      const int j = Random::Range(i, count);
      std::swap(list[i], list[j]);
    }
  }

  // The ring's places: n points evenly around the centre, point 0 on its +x side and point i
  // turned by 2*pi*i/n from there towards +z.
  static std::vector<Vector3> RingPoints(Vector3 center, float radius, int n);
  // Index of the point nearest to `from`; on a tie the earlier point wins. -1 when empty.
  static int NearestPoint(const std::vector<Vector3>& points, Vector3 from);

  bool IsMember(const GameObject* enemy) const;

 private:
  // Whether an enemy is fighting a soldier, or no soldier has landed to fight.
  bool FightGoingOn() const;
  mutable size_t lastFighter_ = 0;  // where FightGoingOn last found a fighter
  size_t chargeCursor_ = 0;         // where HordeCharge goes on next frame
  // Per soldier of the game manager's list, attackers it still has room for this frame.
  std::vector<int> room_;
  // The landed soldier nearest to `from` with room for another attacker, and its index.
  SoldierController* ChargeTarget(Vector3 from, size_t& index) const;
  SoldierController* NearestLandedSoldier(Vector3 from) const;
  // Releases formEnemies[0] into the fight (which takes it off the ring).
  void CallFirst();
  void CallSome();
};
