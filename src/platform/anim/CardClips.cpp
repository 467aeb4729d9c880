/*
 * Defines the card's pop clip and the small controller that plays it on a trigger.
 */
#include "platform/anim/CardClips.h"

ClipPtr CardClips::Scale() {
  // Built on first use, then shared by every controller.
  static const ClipPtr clip = [] {
    auto c = std::make_shared<AnimationClip>("Scale", 0.3f, false);
    // Snap up fast, settle slower: the card lands with a little weight.
    c->Scale("", 0.0f, {1, 1, 1});
    c->Scale("", 0.09f, {1.15f, 1.15f, 1.15f}, Ease::Out);
    c->Scale("", 0.3f, {1, 1, 1}, Ease::InOut);
    return ClipPtr(c);
  }();
  return clip;
}

std::shared_ptr<AnimatorController> CardClips::Controller() {
  auto c = std::make_shared<AnimatorController>("Card");
  c->AddTrigger("scale");
  c->AddState("Idle", nullptr).AddState("Scale", Scale());
  // The default 0.1 s cross-fade would outlast the 0.09 s rise, so blending is off.
  c->AddTransition(AnimatorController::kAnyState, "Scale").OnTrigger("scale").Blend(0);
  c->AddTransition("Scale", "Idle").ExitTime(1.0f).Blend(0);
  return c;
}
