/*
 * Runs a timed barrage from a pool of rockets used in turn. OnEnable resets the clock, Update
 * counts it down and launches a rocket whenever firing is requested and the cooldown has run out,
 * and ShootingState only sets the request. The pool is filled by FillPool at once or by
 * CreateObjects over many frames; both stop at totalBullets.
 */
#include "powerups/PlayerRocket.h"

#include <string>

#include "effects/ProjectileNeeds.h"
#include "launch/CamCam.h"
#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraShake.h"
#include "platform/ui/Text.h"

namespace {

CamCam* CamCamOf(const Ref<Camera>& camera) {
  return camera ? camera->GetComponent<CamCam>() : nullptr;
}

}  // namespace

void PlayerRocket::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void PlayerRocket::OnEnable() {
  remainTime = kOnTime;
  if (remainTimeText) remainTimeText->SetText("10s");
  if (CamCam* cam = CamCamOf(cameraMain)) cam->playerRocketIsOn = true;
  // Switched off before its pool was full: the pool goes on filling.
  if (started() && static_cast<int>(bullets.size()) < totalBullets) StartCoroutine(CreateObjects());
}

void PlayerRocket::Start() {
  // The first OnEnable runs before Start, while started() is still false, so the first filling
  // begins here and only later activations resume it there.
  StartCoroutine(CreateObjects());
}

void PlayerRocket::FillPool() {
  // A negative totalBullets would become a huge size when cast, so it is clamped to 0.
  bullets.reserve(static_cast<size_t>(totalBullets > 0 ? totalBullets : 0));
  while (static_cast<int>(bullets.size()) < totalBullets && theObject)
    bullets.push_back(Ref<GameObject>(scene().Instantiate(theObject)));
}

Routine PlayerRocket::CreateObjects() {
  bullets.reserve(static_cast<size_t>(totalBullets > 0 ? totalBullets : 0));
  // The size is read again after every frame's wait, so rockets added meanwhile by FillPool count
  // and the pool never passes totalBullets.
  while (static_cast<int>(bullets.size()) < totalBullets && theObject) {
    GameObject& rocket = scene().Instantiate(theObject);
    bullets.push_back(Ref<GameObject>(rocket));
    co_await NextFrame{};
  }
}

void PlayerRocket::ShootingState(bool state) {
  isShooting = state;
}

void PlayerRocket::Update() {
  remainTime -= Time::deltaTime();
  if (remainTimeText) {
    // The cast drops the fraction, so 9.97 shows as 9s.
    std::string text = std::to_string(static_cast<int>(remainTime)) + "s";
    if (remainTimeText->text() != text) remainTimeText->SetText(std::move(text));
  }
  if (remainTime < 0.1f) {
    isShooting = false;
    if (CamCam* cam = CamCamOf(cameraMain)) cam->playerRocketIsOn = false;
  }
  if (shootDelta > 0) {
    // The frame that uses up the cooldown does not fire: with 0.125 s frames, 0.3 falls to 0.175,
    // 0.05 and -0.075, and the next rocket leaves on the fourth frame.
    shootDelta -= Time::deltaTime();
  } else if (isShooting) {
    Shoot();
    shootDelta = shootTime;
  }
}

void PlayerRocket::Shoot() {
  if (bulletIndex < static_cast<int>(bullets.size()))
    if (GameObject* rocket = bullets[bulletIndex].get()) {
      rocket->transform().SetPosition(transform().position());
      rocket->transform().SetRotation(Quaternion::LookRotation(transform().forward()));
      rocket->SetActive(true);
      if (auto* carrier = rocket->GetComponent<ProjectileNeeds>()) carrier->damage = damage;
    }
  bulletIndex += 1;
  if (bulletIndex > totalBullets - 1) bulletIndex = 0;
  if (cameraMain)
    if (auto* shake = cameraMain->GetComponent<CameraShake>()) shake->AddTrauma(kShake);
}
