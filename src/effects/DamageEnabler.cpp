#include "effects/DamageEnabler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vector2.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"

namespace {

// Where a floating mark is drawn now: its label rises inside it.
Vector3 DrawnAt(const GameObject& mark) {
  const Transform& t = mark.transform();
  return t.childCount() > 0 ? t.GetChild(0)->position() : t.position();
}

// How a mark's label travels over its life, read off the mark's own animation: a mark without
// one stays where it was put.
struct Rise {
  const GameObject* mark = nullptr;
  const AnimationClip* clip = nullptr;
  const AnimationClip::Curve* curve = nullptr;
  float age = 0;  // seconds into the life the mark is now

  explicit Rise(const GameObject* m) : mark(m) {
    if (!m || m->transform().childCount() == 0) return;
    const Animator* animator = m->GetComponent<Animator>();
    if (!animator || !animator->controller() || animator->currentState() < 0) return;
    const AnimatorState& state = animator->controller()->states()[animator->currentState()];
    if (!state.clip || state.clip->length() <= 0) return;
    curve = state.clip->FindCurve(m->transform().GetChild(0)->gameObject().name());
    if (!curve) return;
    clip = state.clip.get();
    // A number put away by its clip's end starts its next life at the clip's start; one taken
    // back from the pool while still floating goes on from where it was.
    const float n = animator->normalizedTime();
    age = (n - std::floor(n)) * clip->length();
  }
  float left() const { return clip ? clip->length() - age : 0; }
  // The world offset of the label `seconds` from now, from where it is drawn now.
  Vector3 Ahead(float seconds) const {
    if (!clip) return {};
    // The clip loops: its very end would sample as its start.
    const float end = clip->length() * 0.999f;
    const Vector3 from = clip->SamplePosition(*curve, std::min(age, end));
    const Vector3 to = clip->SamplePosition(*curve, std::min(age + seconds, end));
    return Vector3::Scale(to - from, mark->transform().lossyScale());
  }
};

}  // namespace

Vector3 DamageEnabler::ClearPlace(Vector3 at, const GameObject* self) const {
  // Marks are read on the screen: two at different depths can still cover each other there.
  // With a camera the test is in its pixels, without one in the world. A label is about 2.2
  // spacings wide and one spacing tall, drawn facing the camera: its height on the screen is
  // that of a spacing along the camera's up, however steeply the camera looks down.
  const Camera* camera = Camera::main();
  auto meets = [&](Vector3 mine, Vector3 theirs) {
    if (!camera)
      return std::fabs(theirs.x - mine.x) < spacing * 1.5f &&
             std::fabs(theirs.z - mine.z) < spacing * 1.5f &&
             std::fabs(theirs.y - mine.y) < spacing * 0.99f;
    const Vector3 up = camera->transform().up() * spacing;
    auto tall = [&](Vector3 p, Vector3 s) {
      const Vector3 top = camera->WorldToScreenPoint(p + up);
      return Vector2(top.x - s.x, top.y - s.y).magnitude();
    };
    const Vector3 a = camera->WorldToScreenPoint(mine);
    const Vector3 b = camera->WorldToScreenPoint(theirs);
    if (a.z <= camera->nearClipPlane || b.z <= camera->nearClipPlane) return false;
    const float h = (tall(mine, a) + tall(theirs, b)) * 0.5f;
    return std::fabs(a.x - b.x) < h * 2.2f && std::fabs(a.y - b.y) < h * 0.99f;
  };
  // Both labels rise while the other still shows, the new one the faster (the rise slows as a
  // life ends): one that starts clear just below an older one catches it up. So the two are
  // compared now, halfway and as the older one goes.
  const Rise mine(self);
  // The new mark's label keeps its height inside the mark: none for one starting its life.
  const Vector3 lift = self ? DrawnAt(*self) - self->transform().position() : Vector3{};
  auto meetsOverLife = [&](const GameObject& mark) {
    const Rise theirs(&mark);
    const Vector3 d = DrawnAt(mark);
    for (float share : {0.0f, 0.5f, 1.0f}) {
      const float t = theirs.left() * share;
      if (meets(at + lift + mine.Ahead(t), d + theirs.Ahead(t))) return true;
    }
    return false;
  };
  // Each pass lifts the place over one mark it meets. Seen from steeply above a lift shows
  // shorter than a label, so a mark may take a few.
  const size_t passes = 4 * (objects.size() + keepClearOf.size());
  for (size_t pass = 0; pass < passes; ++pass) {
    bool moved = false;
    auto clear = [&](const Ref<GameObject>& mark) {
      if (moved || !mark || mark.get() == self || !mark->activeInHierarchy()) return;
      if (meetsOverLife(*mark)) {
        at.y = std::max(at.y, DrawnAt(*mark).y) + spacing;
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
