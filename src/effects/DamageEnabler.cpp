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

bool DamageEnabler::View::SameAs(const View& o) const {
  // Exactly the same numbers: then every projection made through the old view still holds.
  const Camera::ScreenProjection &a = projection, &b = o.projection;
  return camera == o.camera && near == o.near && spacing == o.spacing && up.x == o.up.x &&
         up.y == o.up.y && up.z == o.up.z && a.pixels.x == b.pixels.x && a.pixels.y == b.pixels.y &&
         a.pixels.width == b.pixels.width && a.pixels.height == b.pixels.height &&
         a.toLocal.x == b.toLocal.x && a.toLocal.y == b.toLocal.y && a.toLocal.z == b.toLocal.z &&
         a.toLocal.w == b.toLocal.w && a.position.x == b.position.x &&
         a.position.y == b.position.y && a.position.z == b.position.z &&
         a.orthographic == b.orthographic && a.halfHeight == b.halfHeight && a.aspect == b.aspect;
}

Vector3 DamageEnabler::ClearPlace(Vector3 at, const GameObject* self) const {
  // Marks are read on the screen: two at different depths can still cover each other there.
  // With a camera the test is in its pixels, without one in the world. A label is about 2.2
  // spacings wide and one spacing tall, drawn facing the camera: its height on the screen is
  // that of a spacing along the camera's up, however steeply the camera looks down.
  View view;
  view.camera = Camera::main();
  view.spacing = spacing;
  if (view.camera) {
    view.projection = view.camera->Projection();
    view.up = view.camera->transform().up() * spacing;
    view.near = view.camera->nearClipPlane;
  }
  const bool sameView = view.SameAs(view_);
  view_ = view;
  const Camera* camera = view.camera;
  const Camera::ScreenProjection& project = view.projection;
  const Vector3 up = view.up;
  const float near = view.near;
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
  // Room for every mark, taken once: placing a number allocates nothing.
  const size_t marks = objects.size() + keepClearOf.size();
  seen_.reserve(marks);
  if (known_.size() != marks) known_.assign(marks, Known{});
  seen_.clear();
  auto gather = [&](const Ref<GameObject>& mark, Known& known) {
    if (!mark || mark.get() == self || !mark->activeInHierarchy()) return;
    if (known.mark.get() != mark.get()) {
      known.mark = mark;
      known.animator = mark->GetComponent<Animator>();
      known.valid = false;
    }
    const Transform& t = mark->transform();
    const Transform* label = t.childCount() > 0 ? t.GetChild(0) : nullptr;
    const Animator* animator = known.animator.get();
    const int state = animator ? animator->currentState() : -1;
    const float time = animator ? animator->normalizedTime() : 0;
    const uint64_t markVersion = t.version(), labelVersion = label ? label->version() : 0;
    if (!known.valid || !sameView || markVersion != known.markVersion ||
        labelVersion != known.labelVersion || state != known.state || time != known.time) {
      const Rise theirs(mark.get());
      const Vector3 d = DrawnAt(*mark);
      known.drawnY = d.y;
      known.left = theirs.left();
      for (int k = 0; k < kMoments; ++k) {
        known.at[k] = d + theirs.Ahead(known.left * (0.5f * static_cast<float>(k)));
        if (camera) {
          known.screen[k] = project(known.at[k]);
          known.tall[k] = known.screen[k].z <= near ? 0 : tall(known.at[k], known.screen[k]);
        }
      }
      known.valid = true;
      known.markVersion = markVersion;
      known.labelVersion = labelVersion;
      known.state = state;
      known.time = time;
    }
    Seen s;
    s.drawnY = known.drawnY;
    for (int k = 0; k < kMoments; ++k) {
      s.mine[k] = mine.Ahead(known.left * (0.5f * static_cast<float>(k)));
      s.theirs[k] = known.at[k];
      s.screen[k] = known.screen[k];
      s.tall[k] = known.tall[k];
    }
    seen_.push_back(s);
  };
  size_t slot = 0;
  for (const Ref<GameObject>& mark : objects) gather(mark, known_[slot++]);
  for (const Ref<GameObject>& mark : keepClearOf) gather(mark, known_[slot++]);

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
