/*
 * Builds two animation state machines, one for player soldiers and one for enemy infantry:
 * parameters are declared first, then states with their clips, then the transitions between them.
 * Callers pass in the clips that differ by unit type and HumanoidClips supplies the rest. The
 * returned controller then depends on its flags and triggers being set from outside. Where two
 * transitions out of one state can hold at once, the one meant to win is added first.
 */
#include "platform/anim/HumanoidControllers.h"

#include "platform/anim/HumanoidClips.h"

namespace {
constexpr std::string_view kAny = AnimatorController::kAnyState;
}

// Idle is the hub: Grab, Land, Shoot and Shooting lead back only to it, apart from the any-state
// interrupts. A soldier still flagged as running therefore passes through Idle before Run.
std::shared_ptr<AnimatorController> HumanoidControllers::Soldier(std::string name, ClipPtr attack,
                                                                 ClipPtr shoot, ClipPtr shooting) {
  auto c = std::make_shared<AnimatorController>(std::move(name));
  c->AddTrigger("grab").AddTrigger("idle").AddTrigger("land").AddTrigger("shoot");
  c->AddBool("isRunning").AddBool("isAttacking").AddBool("inAir").AddBool("isShooting");
  c->AddState("Idle", HumanoidClips::Idle())
      .AddState("Run", HumanoidClips::Run())
      .AddState("Grab", HumanoidClips::Grab())
      .AddState("InAir", HumanoidClips::InAir())
      .AddState("Land", HumanoidClips::Land())
      .AddState("Attack", std::move(attack))
      .AddState("Shoot", shoot ? std::move(shoot) : HumanoidClips::GunShoot())
      .AddState("Shooting", shooting ? std::move(shooting) : HumanoidClips::GunAim());

  // Flight and the arming moments interrupt anything.
  c->AddTransition(kAny, "InAir").WhenTrue("inAir").Blend(0.2f);
  c->AddTransition(kAny, "Grab").OnTrigger("grab").Blend(0.1f);
  c->AddTransition(kAny, "Idle").OnTrigger("idle").Blend(0.2f);

  // Added before the inAir exit so that a landing wins when "land" is set and inAir cleared
  // together. Clearing inAir earlier goes to Idle without the crouch.
  c->AddTransition("InAir", "Land").OnTrigger("land").Blend(0.05f);
  c->AddTransition("InAir", "Idle").WhenFalse("inAir").Blend(0.2f);
  c->AddTransition("Land", "Idle").ExitTime(1.0f).Blend(0.15f);
  c->AddTransition("Grab", "Idle").ExitTime(1.0f).Blend(0.2f);

  // Attacking wins over running: a soldier closing in strikes as soon as it may.
  c->AddTransition("Idle", "Attack").WhenTrue("isAttacking").Blend(0.1f);
  c->AddTransition("Run", "Attack").WhenTrue("isAttacking").Blend(0.1f);
  c->AddTransition("Attack", "Run").WhenFalse("isAttacking").WhenTrue("isRunning").Blend(0.15f);
  // This condition also holds whenever the one for Run does, so it has to come second.
  c->AddTransition("Attack", "Idle").WhenFalse("isAttacking").Blend(0.2f);
  c->AddTransition("Idle", "Run").WhenTrue("isRunning").Blend(0.15f);
  c->AddTransition("Run", "Idle").WhenFalse("isRunning").Blend(0.15f);

  c->AddTransition("Idle", "Shoot").OnTrigger("shoot").Blend(0.05f);
  c->AddTransition("Run", "Shoot").OnTrigger("shoot").Blend(0.05f);
  c->AddTransition("Shoot", "Idle").ExitTime(1.0f).Blend(0.1f);
  // Continuous fire starts from Idle alone, so a runner must stop first.
  c->AddTransition("Idle", "Shooting").WhenTrue("isShooting").Blend(0.15f);
  c->AddTransition("Shooting", "Idle").WhenFalse("isShooting").Blend(0.15f);
  return c;
}

// Stun has no exit of its own, so the flags cannot break it; only "idle" leads out.
std::shared_ptr<AnimatorController> HumanoidControllers::Enemy(std::string name, ClipPtr attack) {
  auto c = std::make_shared<AnimatorController>(std::move(name));
  c->AddBool("isRunning").AddBool("isAttacking");
  c->AddTrigger("idle").AddTrigger("cheer").AddTrigger("stun");
  c->AddState("Idle", HumanoidClips::Idle())
      .AddState("Run", HumanoidClips::Run())
      .AddState("Attack", std::move(attack))
      .AddState("Cheer", HumanoidClips::Cheer())
      .AddState("Stun", HumanoidClips::Stun());

  // A stun holds until the "idle" that ends it; a second stun starts it afresh.
  c->AddTransition(kAny, "Stun").OnTrigger("stun").Blend(0.1f);
  c->AddTransition(kAny, "Idle").OnTrigger("idle").Blend(0.2f);

  for (const char* from : {"Idle", "Run", "Cheer"})
    c->AddTransition(from, "Attack").WhenTrue("isAttacking").Blend(0.1f);
  c->AddTransition("Attack", "Run").WhenFalse("isAttacking").WhenTrue("isRunning").Blend(0.15f);
  c->AddTransition("Attack", "Idle").WhenFalse("isAttacking").Blend(0.2f);
  c->AddTransition("Idle", "Run").WhenTrue("isRunning").Blend(0.15f);
  c->AddTransition("Cheer", "Run").WhenTrue("isRunning").Blend(0.15f);
  c->AddTransition("Run", "Idle").WhenFalse("isRunning").Blend(0.15f);
  // Cheer yields to isRunning and isAttacking, so both must be clear for it to last.
  c->AddTransition("Idle", "Cheer").OnTrigger("cheer").Blend(0.15f);
  c->AddTransition("Run", "Cheer").OnTrigger("cheer").Blend(0.15f);
  return c;
}
