/*
 * Moves the gun models and the card board a little each frame. Start records the rest poses, which
 * Update eases the recoiling gun back to and DisappearGun returns the board's height to. The two
 * routines run as coroutines beside Update, so they test their objects again after each wait.
 */
#include "powerups/AdsController.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"

void AdsController::Start() {
  if (cardsParent) cardParentFirstPos = cardsParent->transform().position();
  if (gunTransform) {
    originalPosition = gunTransform->transform().localPosition();
    originalRotation = gunTransform->transform().localRotation();
  }
}

void AdsController::Update() {
  if (Input::GetKeyDown(KeyCode::Alpha1)) StartCoroutine(AppearGun());
  if (Input::GetKeyDown(KeyCode::Alpha2)) StartCoroutine(DisappearGun());
  if (!gunTransform) return;
  Transform& g = gunTransform->transform();
  const float k = Time::deltaTime() * recoverySpeed;
  // Closes a share of the remaining gap: at 0.02 s and recoverySpeed 5, a tenth per frame.
  g.SetLocalPosition(Vector3::Lerp(g.localPosition(), originalPosition, Mathf::Clamp01(k)));
  g.SetLocalRotation(Quaternion::Lerp(g.localRotation(), originalRotation, k));
}

void AdsController::ApplyKickback() {
  if (!gunTransform) return;
  Transform& g = gunTransform->transform();
  // Kicks add to the current pose, so quick shots pile up until the recovery catches up.
  g.SetLocalPosition(g.localPosition() - g.forward() * kickbackDistance);
  const Vector3 e = g.localEulerAngles();
  g.SetLocalRotation(Quaternion::Euler({e.x - kickbackRotation, e.y, e.z}));
}

Routine AdsController::AppearGun() {
  if (!cardsParent) co_return;
  float h = cardsParent->transform().position().y;
  // h is a falling target that the board trails behind; the loop ends when h, not the board,
  // passes kShowDepth.
  while (h > kShowDepth) {
    h -= Time::deltaTime() * cardSpeed;
    if (!cardsParent) co_return;
    Transform& c = cardsParent->transform();
    const Vector3 p = c.position();
    c.SetPosition(Vector3::Lerp(p, {p.x, h, p.z}, Mathf::Clamp01(Time::deltaTime())));
    co_await NextFrame{};
  }
  float a = 0;
  do {
    // The max stops the tilt at exactly kTilt, which ends the loop.
    a = std::max(a - Time::deltaTime() * gunSpped, kTilt);
    if (adGun) adGun->transform().SetLocalRotation(Quaternion::Euler({a, 0, 0}));
    co_await NextFrame{};
  } while (a > kTilt);
}

Routine AdsController::DisappearGun() {
  float a = kTilt;
  do {
    a += Time::deltaTime() * gunSpped;
    if (adGun) adGun->transform().SetLocalRotation(Quaternion::Euler({a, 0, 0}));
    co_await NextFrame{};
  } while (a < 0);
  // Each step covers only part of the gap, so being within 2 units counts as arrived.
  while (cardsParent &&
         std::abs(cardsParent->transform().position().y - cardParentFirstPos.y) > 2) {
    Transform& c = cardsParent->transform();
    const Vector3 p = c.position();
    c.SetPosition(
        Vector3::Lerp(p, {p.x, cardParentFirstPos.y, p.z}, Mathf::Clamp01(Time::deltaTime() * 5)));
    co_await NextFrame{};
  }
}
