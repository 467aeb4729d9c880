/*
 * Turns the gun toward the pointer and detects shots by comparing its bulletIndex with the value
 * last seen.
 */
#include "powerups/GunSightView.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "powerups/AdsController.h"
#include "powerups/AirArrow.h"

void GunSightView::OnEnable() {
  // Starting from the current index keeps shots fired while this view was off from setting off the
  // effects.
  if (gun) lastIndex_ = gun->bulletIndex;
}

void GunSightView::LateUpdate() {
  if (!gun) return;
  if (gun->cameraMain) {
    const Vector3 aim =
        AirArrow::AimPoint(*gun->cameraMain, Input::mousePosition(), gun->shootMask);
    const Vector3 d = aim - gun->transform().position();
    // An aim point within about 0.00001 of the gun gives no usable direction, so the old rotation
    // stays.
    if (d.sqrMagnitude() > 1e-10f) gun->transform().SetRotation(Quaternion::LookRotation(d));
  }
  if (gun->bulletIndex == lastIndex_) return;
  lastIndex_ = gun->bulletIndex;
  if (adsController) adsController->ApplyKickback();
  if (muzzleFlash) muzzleFlash->Play();
  if (audioSource && shotClip) audioSource->PlayOneShot(shotClip, 0.7f);
}
