#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"

class Animator;
class Text;
class Transform;

// The pool of floating damage numbers over enemies; used in turn like every effect pool. A new
// number starts clear of the ones still showing (and of the marks in `keepClearOf`, the
// "DODGE!" of a soldier close by): where one already floats it starts `spacing` world units
// above it, so quick hits read as a column of numbers instead of one smudge.
class DamageEnabler : public Component {
 public:
  std::vector<Ref<GameObject>> objects;
  int index = 0;
  std::vector<Ref<Text>> damageTexts;
  std::vector<Ref<GameObject>> keepClearOf;
  float spacing = 0.8f;

  // Shows the next number at the current place of appearPlace plus offset, or above the numbers
  // already floating there.
  void EnableObject(const Transform& appearPlace, float damage, Vector3 offset);
  // The first place at or above `at` clear of every showing mark but `self`.
  Vector3 ClearPlace(Vector3 at, const GameObject* self) const;

 private:
  // A showing mark as a new one is placed against it, at the moments the two are compared
  // (now, halfway through its life, as it goes): how far the new label has risen by then,
  // the mark's label in the world and on the screen with its height there.
  static constexpr int kMoments = 3;
  struct Seen {
    float drawnY = 0;
    Vector3 mine[kMoments], theirs[kMoments], screen[kMoments];
    float tall[kMoments] = {};
  };
  mutable std::vector<Seen> seen_;
  // Where each mark (by its place in `objects`, then in `keepClearOf`) was at those moments, in
  // the world and on the screen, kept with what it was worked out from: the mark's and its
  // label's transforms, its clip and time, and the camera. A frame's many hits mostly find it
  // all still standing.
  struct Known {
    Ref<GameObject> mark;
    Ref<Animator> animator;
    bool valid = false;
    uint64_t markVersion = 0, labelVersion = 0;
    int state = -1;
    float time = 0;
    float drawnY = 0, left = 0;
    Vector3 at[kMoments], screen[kMoments];
    float tall[kMoments] = {};
  };
  mutable std::vector<Known> known_;
  struct View {
    const Camera* camera = nullptr;
    Camera::ScreenProjection projection;
    Vector3 up;
    float near = 0, spacing = 0;
    bool SameAs(const View& o) const;
  };
  mutable View view_;
};
