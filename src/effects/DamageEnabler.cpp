#include "effects/DamageEnabler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"

namespace {

// Where a floating mark is drawn now: its label rises inside it.
Vector3 DrawnAt(const GameObject& mark) {
  const Transform& t = mark.transform();
  return t.childCount() > 0 ? t.GetChild(0)->position() : t.position();
}

}  // namespace

Vector3 DamageEnabler::ClearPlace(Vector3 at, const GameObject* self) const {
  // Marks are read on the screen: two at different depths can still cover each other there.
  // With a camera the test is in its pixels (a label is about 2.2 spacings wide and one
  // spacing tall), without one in the world.
  const Camera* camera = Camera::main();
  auto meets = [&](Vector3 d) {
    if (!camera)
      return std::fabs(d.x - at.x) < spacing * 1.5f && std::fabs(d.z - at.z) < spacing * 1.5f &&
             std::fabs(d.y - at.y) < spacing * 0.99f;
    const Vector3 a = camera->WorldToScreenPoint(at);
    const Vector3 b = camera->WorldToScreenPoint(d);
    if (a.z <= 0 || b.z <= 0) return false;
    const float tall = std::fabs(camera->WorldToScreenPoint(at + Vector3(0, spacing, 0)).y - a.y);
    return std::fabs(a.x - b.x) < tall * 2.2f && std::fabs(a.y - b.y) < tall * 0.99f;
  };
  // Each pass lifts the place over one mark it meets; as many passes as there are marks.
  const size_t passes = objects.size() + keepClearOf.size();
  for (size_t pass = 0; pass < passes; ++pass) {
    bool moved = false;
    auto clear = [&](const Ref<GameObject>& mark) {
      if (moved || !mark || mark.get() == self || !mark->activeInHierarchy()) return;
      const Vector3 d = DrawnAt(*mark);
      if (meets(d)) {
        at.y = std::max(at.y, d.y) + spacing;
        moved = true;
      }
    };
    for (const Ref<GameObject>& mark : objects) clear(mark);
    for (const Ref<GameObject>& mark : keepClearOf) clear(mark);
    if (!moved) break;
  }
  return at;
}

void DamageEnabler::EnableObject(const Transform& appearPlace, float damage, Vector3 offset) {
  const int count = static_cast<int>(objects.size());
  if (count == 0) return;
  if (index < 0 || index >= count) index = 0;
  if (GameObject* number = objects[index].get()) {
    // The reused number is put away first, so it does not push itself.
    number->SetActive(false);
    number->transform().SetPosition(ClearPlace(appearPlace.position() + offset, number));
    number->SetActive(true);
  }
  // Halves go to the even neighbour: 12.5 shows 12, 13.5 shows 14.
  if (index < static_cast<int>(damageTexts.size()) && damageTexts[index])
    damageTexts[index]->SetText(std::to_string(Mathf::RoundToInt(damage)));
  index = index + 1;
  if (index == count) index = 0;
}
