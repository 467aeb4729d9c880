/*
 * Switches its own object off through a method listed in a callable table.
 */
#include "effects/DisableIt.h"

#include "platform/core/GameObject.h"

void DisableIt::DisableThis() {
  gameObject().SetActive(false);
}

std::span<const Callable> DisableIt::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(DisableIt, DisableThis)};
  return table;
}
