#include "enemies/ScreamManager.h"

std::span<const Callable> ScreamManager::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(ScreamManager, EnableObject)};
  return table;
}

void ScreamManager::Start() {
  totalObjects = static_cast<int>(objects.size());
}

void ScreamManager::EnableObject() {
  // Before its first frame, or with nothing to show, there is nothing to switch on.
  if (totalObjects <= 0 || index >= static_cast<int>(objects.size())) return;
  if (objects[index]) objects[index]->SetActive(true);
  index = index >= totalObjects - 1 ? 0 : index + 1;
}
