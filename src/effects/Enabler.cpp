#include "effects/Enabler.h"

#include "effects/ProjectileNeeds.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

void Enabler::Awake() {
  if (!selfCreation) {
    totalObject = static_cast<int>(objects.size());
    return;
  }
  StartCoroutine(CreateObjects());
}

Routine Enabler::CreateObjects() {
  co_await Seconds{creationDelay};
  objects.reserve(objects.size() + static_cast<size_t>(totalObject > 0 ? totalObject : 0));
  for (int n = 0; n < totalObject; ++n) {
    if (!theObject) co_return;
    // One copy per frame keeps the start of a level free of a long stall.
    GameObject& copy = scene().Instantiate(theObject);
    objects.push_back(Ref<GameObject>(copy));
    copy.transform().SetParent(&transform(), true);
    co_await NextFrame{};
  }
}

bool Enabler::ready() const {
  if (totalObject <= 0 || static_cast<int>(objects.size()) < totalObject) return false;
  return true;
}

void Enabler::EnableObject(Vector3 appearPlace, float damage) {
  if (!ready() || index < 0 || index >= totalObject) return;
  GameObject* copy = objects[index].get();
  if (copy) {
    // Activation first: a copy still showing from its last turn is only moved and re-armed,
    // so its activation behaviour (an explosion's damage window, a shot's sound) runs once.
    copy->SetActive(true);
    copy->transform().SetPosition(appearPlace + offset);
    if (damage > 0)
      if (auto* carrier = copy->GetComponentInChildren<ProjectileNeeds>(true))
        carrier->damage = damage;
  }
  index = index + 1;
  if (index > totalObject - 1) index = 0;
}
