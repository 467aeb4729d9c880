#include "enemies/PieceController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

std::span<const Callable> PieceController::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(PieceController, FreezeIt)};
  return table;
}

void PieceController::OnCollisionEnter(Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("Ground")) return;
  // Later touches find the first freeze already on its way.
  if (IsInvoking("FreezeIt")) return;
  Invoke("FreezeIt", kFreezeDelay);
}

void PieceController::FreezeIt() {
  if (auto* rb = GetComponent<Rigidbody>()) {
    rb->isKinematic = true;
    // With no collider left it can touch nothing: out of the world altogether, so a field of
    // rubble costs the physics step nothing at all.
    rb->SetEnabled(false);
  }
  if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
  scene().Destroy(*this);
}
