#include "powerups/AirArrow.h"

#include <string>

#include "effects/ProjectileNeeds.h"
#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraShake.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

void WriteSeconds(const Ref<Text>& label, float seconds) {
  // The whole part, rounded towards zero: 9s right after the switch-on. The text only changes
  // once a second, so it is only rebuilt then.
  if (!label) return;
  std::string text = std::to_string(static_cast<int>(seconds)) + "s";
  if (label->text() != text) label->SetText(std::move(text));
}

}  // namespace

void AirArrow::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void AirArrow::OnEnable() {
  remainTime = kOnTime;
  if (remainTimeText) remainTimeText->SetText("10s");
  // Switched off before its pool was full (a wave that ended at once): the pool goes on filling.
  if (started() && static_cast<int>(bullets.size()) < totalBullets) StartCoroutine(CreateObjects());
}

void AirArrow::Start() {
  StartCoroutine(CreateObjects());
}

void AirArrow::FillPool() {
  bullets.reserve(static_cast<size_t>(totalBullets > 0 ? totalBullets : 0));
  while (static_cast<int>(bullets.size()) < totalBullets && theObject)
    bullets.push_back(Ref<GameObject>(scene().Instantiate(theObject)));
}

Routine AirArrow::CreateObjects() {
  // The damage is fixed for the level: the upgrades were applied when it was prepared.
  if (gameManager && forceType >= 1 &&
      forceType <= static_cast<int>(gameManager->cardDamages.size()))
    theDamage = gameManager->cardDamages[forceType - 1];
  bullets.reserve(static_cast<size_t>(totalBullets > 0 ? totalBullets : 0));
  while (static_cast<int>(bullets.size()) < totalBullets && theObject) {
    GameObject& shot = scene().Instantiate(theObject);
    bullets.push_back(Ref<GameObject>(shot));
    co_await NextFrame{};
  }
}

void AirArrow::Update() {
  // Paused: the sight stays where it was and nothing is fired.
  if (gameManager && gameManager->gameIsPaused) return;
  remainTime -= Time::deltaTime();
  WriteSeconds(remainTimeText, remainTime);
  const Vector2 pointer = Input::mousePosition();
  if (crosshairRect) crosshairRect->transform().SetPosition(Vector3(pointer.x, pointer.y, 0));
  if (remainTime < 0.1f && gameManager) {
    gameManager->GunState(false);
    // Switched off: nothing more this frame.
    if (!gameObject().activeInHierarchy()) return;
  }
  if (shootDelta > 0) {
    shootDelta -= Time::deltaTime();
  } else if (Input::GetMouseButton(0)) {
    Shoot();
    shootDelta = shootTime;
  }
}

Vector3 AirArrow::AimPoint(const Camera& camera, Vector2 pointer, uint32_t mask) {
  const Ray ray = camera.ScreenPointToRay(pointer);
  RaycastHit hit;
  if (Physics::Raycast(ray, kAimDistance, mask, hit)) return hit.point;
  return ray.origin + ray.direction * kSkyDistance;
}

void AirArrow::Shoot() {
  if (!cameraMain) return;
  const Vector3 aim = AimPoint(*cameraMain, Input::mousePosition(), shootMask);
  const Vector3 from = transform().position();
  Vector3 dir = aim - from;
  dir = dir.magnitude() > 0.00001f ? dir.normalized() : Vector3::zero();
  // A shot asked for before the pool has made it is simply not fired.
  if (bulletIndex < static_cast<int>(bullets.size()))
    if (GameObject* shot = bullets[bulletIndex].get()) {
      shot->transform().SetPosition(from);
      shot->transform().SetRotation(Quaternion::LookRotation(dir));
      shot->SetActive(true);
      if (auto* carrier = shot->GetComponent<ProjectileNeeds>()) carrier->damage = theDamage;
    }
  bulletIndex += 1;
  if (bulletIndex > totalBullets - 1) bulletIndex = 0;
  if (auto* shake = cameraMain->GetComponent<CameraShake>()) shake->AddTrauma(kShake);
}
