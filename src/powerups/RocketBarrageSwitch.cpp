/*
 * BarrageBtn starts a barrage and Update runs it. They share sweepTime_ and the battery's own
 * active flag, which serves as the running state: while it is set, another press is ignored and
 * Update aims; once it is cleared, Update does nothing.
 */
#include "powerups/RocketBarrageSwitch.h"

#include <cmath>

#include "match/GameManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "powerups/PlayerRocket.h"

namespace {

// The middle of the living enemies, or nothing when none stands.
bool EnemyMiddle(const GameManager& gm, Vector3& middle) {
  Vector3 sum;
  int n = 0;
  for (const Ref<GameObject>& e : gm.currentEnemies)
    if (e && e->activeInHierarchy() && e->CompareTag("Enemy")) {
      sum += e->transform().position();
      ++n;
    }
  // With nothing to average, `middle` stays untouched and Update leaves the battery's rotation as
  // it was.
  if (n == 0) return false;
  middle = sum / static_cast<float>(n);
  return true;
}

}  // namespace

void RocketBarrageSwitch::BarrageBtn() {
  if (gameManager && gameManager->gameIsPaused) return;
  if (!battery || battery->gameObject().activeSelf()) return;
  sweepTime_ = 0;
  battery->gameObject().SetActive(true);
  battery->ShootingState(true);
  if (label) label->SetActive(true);
  // One barrage per level.
  if (button) button->SetActive(false);
}

void RocketBarrageSwitch::Update() {
  if (!battery || !battery->gameObject().activeSelf()) return;
  if (battery->remainTime < 0.1f) {
    battery->gameObject().SetActive(false);
    if (label) label->SetActive(false);
    return;
  }
  Vector3 middle;
  if (!gameManager || !EnemyMiddle(*gameManager, middle)) return;
  sweepTime_ += Time::deltaTime();
  Transform& t = battery->transform();
  Vector3 d = middle - t.position();
  const Quaternion aim = Quaternion::LookRotation(d);
  // The swing starts centred and first peaks at 7 degrees when sweepTime_ * 2.5 reaches pi/2,
  // after about 0.63 seconds.
  const float yaw = kSweep * Mathf::Sin(sweepTime_ * kSweepRate);
  t.SetRotation(Quaternion::Euler(0, yaw, 0) * aim);
}
