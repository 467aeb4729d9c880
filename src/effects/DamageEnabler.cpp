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
  Camera::ScreenProjection project;
  Vector3 up;
  float near = 0;
  if (camera) {
    project = camera->Projection();
    up = camera->transform().up() * spacing;
    near = camera->nearClipPlane;
  }
  auto tall = [&](Vector3 p, Vector3 s) {
    const Vector3 top = project(p + up);
    return Vector2(top.x - s.x, top.y - s.y).magnitude();
  };
  // Both labels rise while the other still shows, the new one the faster (the rise slows as a
  // life ends): one that starts clear just below an older one catches it up. So the two are
  // compared now, halfway and as the older one goes. Where the other mark is at those moments,
  // and where on the screen, does not hang on the place being tried: it is worked out once
  // for every mark showing, and each try projects only its own place.
  const Rise mine(self);
  // The new mark's label keeps its height inside the mark: none for one starting its life.
  const Vector3 lift = self ? DrawnAt(*self) - self->transform().position() : Vector3{};
  seen_.clear();
  auto gather = [&](const Ref<GameObject>& mark) {
    if (!mark || mark.get() == self || !mark->activeInHierarchy()) return;
    Seen s;
    const Rise theirs(mark.get());
    const Vector3 d = DrawnAt(*mark);
    s.drawnY = d.y;
    for (int k = 0; k < kMoments; ++k) {
      const float t = theirs.left() * (0.5f * static_cast<float>(k));
      s.mine[k] = mine.Ahead(t);
      s.theirs[k] = d + theirs.Ahead(t);
      if (camera) {
        s.screen[k] = project(s.theirs[k]);
        s.tall[k] = s.screen[k].z <= near ? 0 : tall(s.theirs[k], s.screen[k]);
      }
    }
    seen_.push_back(s);
  };
  for (const Ref<GameObject>& mark : objects) gather(mark);
  for (const Ref<GameObject>& mark : keepClearOf) gather(mark);

  Vector3 placeOnScreen;
  float placeTall = 0;
  bool placeSeen = false;
  auto meets = [&](const Seen& s, int k) {
    const Vector3 mineAt = at + lift + s.mine[k];
    const Vector3 theirs = s.theirs[k];
    if (!camera)
      return std::fabs(theirs.x - mineAt.x) < spacing * 1.5f &&
             std::fabs(theirs.z - mineAt.z) < spacing * 1.5f &&
             std::fabs(theirs.y - mineAt.y) < spacing * 0.99f;
    const Vector3 b = s.screen[k];
    if (b.z <= near) return false;
    // Compared now (and against marks whose time is up) the new label has not risen: its
    // place on the screen is the same for every mark of the pass, projected once.
    const Vector3 rise = s.mine[k];
    const bool risen = rise.x != 0 || rise.y != 0 || rise.z != 0;
    if (!risen && !placeSeen) {
      placeOnScreen = project(mineAt);
      placeTall = placeOnScreen.z <= near ? 0 : tall(mineAt, placeOnScreen);
      placeSeen = true;
    }
    const Vector3 a = risen ? project(mineAt) : placeOnScreen;
    if (a.z <= near) return false;
    const float h = ((risen ? tall(mineAt, a) : placeTall) + s.tall[k]) * 0.5f;
    return std::fabs(a.x - b.x) < h * 2.2f && std::fabs(a.y - b.y) < h * 0.99f;
  };
  // Each pass lifts the place over the first mark it meets. Seen from steeply above a lift
  // shows shorter than a label, so a mark may take a few.
  const size_t passes = 4 * (objects.size() + keepClearOf.size());
  for (size_t pass = 0; pass < passes; ++pass) {
    bool moved = false;
    placeSeen = false;
    for (const Seen& s : seen_) {
      for (int k = 0; k < kMoments && !moved; ++k) moved = meets(s, k);
      if (moved) {
        at.y = std::max(at.y, s.drawnY) + spacing;
        break;
      }
    }
    if (!moved) break;
  }
  return at;
}

void DamageEnabler::EnableObject(const Transform& appearPlace, float damage, Vector3 offset) {
  const int count = static_cast<int>(objects.size());
  if (count == 0) return;
  // Room for every mark to keep clear of, taken once: placing a number allocates nothing.
  seen_.reserve(objects.size() + keepClearOf.size());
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
