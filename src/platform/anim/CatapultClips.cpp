/*
 * Builds the arm's throw clip and a two-state controller driven by one flag.
 */
#include "platform/anim/CatapultClips.h"

ClipPtr CatapultClips::ArmSwing(std::string_view armPart, Vector3 swing, float seconds) {
  auto c = std::make_shared<AnimationClip>("ArmSwing", seconds, false);
  // A hard throw: accelerate all the way, overshoot a touch, settle at the stop.
  c->Rotate(armPart, 0, Vector3::zero());
  // With swing.x 90 and 0.35 s, the arm reaches 97.2 degrees at 0.245 s, then settles to 90.
  c->Rotate(armPart, seconds * 0.7f, swing * 1.08f, Ease::In);
  c->Rotate(armPart, seconds, swing, Ease::Out);
  return c;
}

std::shared_ptr<AnimatorController> CatapultClips::ArmController(std::string_view armPart,
                                                                 Vector3 swing, float seconds) {
  auto c = std::make_shared<AnimatorController>("Catapult");
  c->AddBool("Active");
  c->AddState("Rest", nullptr).AddState("Active", ArmSwing(armPart, swing, seconds));
  // No blend, so the clip's own easing shapes the throw from its first moment.
  c->AddTransition("Rest", "Active").WhenTrue("Active").Blend(0);
  c->AddTransition("Active", "Rest").WhenFalse("Active").Blend(0.4f);
  return c;
}
