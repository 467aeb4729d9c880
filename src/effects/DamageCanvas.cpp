/*
 * Switches the number's object off, and lists that method in a callable table for lookup by name.
 */
#include "effects/DamageCanvas.h"

#include "platform/core/GameObject.h"

void DamageCanvas::DisableIt() {
  gameObject().SetActive(false);
}

std::span<const Callable> DamageCanvas::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(DamageCanvas, DisableIt)};
  return table;
}
