#include "platform/anim/HumanoidClips.h"

#include <memory>

#include "platform/anim/HumanoidRig.h"

namespace {

// Short names keep the poses on one line each.
constexpr std::string_view Pelvis = HumanoidRig::kPelvis;
constexpr std::string_view Chest = HumanoidRig::kChest;
constexpr std::string_view Head = HumanoidRig::kHead;
constexpr std::string_view RUA = HumanoidRig::kRightUpperArm;
constexpr std::string_view RLA = HumanoidRig::kRightLowerArm;
constexpr std::string_view RFist = HumanoidRig::kRightFist;
constexpr std::string_view LUA = HumanoidRig::kLeftUpperArm;
constexpr std::string_view LLA = HumanoidRig::kLeftLowerArm;
constexpr std::string_view LFist = HumanoidRig::kLeftFist;
constexpr std::string_view RUL = HumanoidRig::kRightUpperLeg;
constexpr std::string_view RLL = HumanoidRig::kRightLowerLeg;
constexpr std::string_view RFoot = HumanoidRig::kRightFoot;
constexpr std::string_view LUL = HumanoidRig::kLeftUpperLeg;
constexpr std::string_view LLL = HumanoidRig::kLeftLowerLeg;
constexpr std::string_view LFoot = HumanoidRig::kLeftFoot;

// The left side mirrors the right: the same swing forward, the opposite twist and raise.
Vector3 Mirror(Vector3 e) {
  return {e.x, -e.y, -e.z};
}

// Knees that bend by `a` with the thigh forward by `a` and the foot back by `a`
// keep the sole flat while the hips sink.
void Crouch(AnimationClip& c, float time, float a, Ease ease = Ease::InOut) {
  c.Pose(time,
         {{RUL, {-a, 0, 0}},
          {RLL, {2 * a, 0, 0}},
          {RFoot, {-a, 0, 0}},
          {LUL, {-a, 0, 0}},
          {LLL, {2 * a, 0, 0}},
          {LFoot, {-a, 0, 0}}},
         ease);
}

// Both arms at once, the left one mirrored.
void Arms(AnimationClip& c, float time, Vector3 upper, float elbow, Ease ease = Ease::InOut) {
  c.Pose(time, {{RUA, upper}, {LUA, Mirror(upper)}, {RLA, {elbow, 0, 0}}, {LLA, {elbow, 0, 0}}},
         ease);
}

// The relaxed stance every one-shot clip starts from and settles back into.
void RestPose(AnimationClip& c, float time, Ease ease = Ease::InOut) {
  Arms(c, time, {2, 0, 6}, -14, ease);
  c.Pose(time, {{Chest, {0, 0, 0}}, {Head, {0, 0, 0}}, {Pelvis, {0, 0, 0}}}, ease);
  c.Move(Pelvis, time, {0, 0, 0}, ease);
  Crouch(c, time, 0, ease);
}

void AddStrike(AnimationClip& c, const StrikeEvents& e, float start, float impact, float end) {
  for (const std::string& n : e.swingStart) c.AddEvent(start, n);
  for (const std::string& n : e.impact) c.AddEvent(impact, n);
  for (const std::string& n : e.swingEnd) c.AddEvent(end, n);
}

std::shared_ptr<AnimationClip> Make(const char* name, float length, bool loop) {
  return std::make_shared<AnimationClip>(name, length, loop);
}

// A fighting stance: right foot forward, knees soft.
void Stance(AnimationClip& c, float time, Ease ease = Ease::InOut) {
  c.Pose(time,
         {{RUL, {-15, 0, 0}},
          {RLL, {18, 0, 0}},
          {RFoot, {-4, 0, 0}},
          {LUL, {12, 0, 0}},
          {LLL, {12, 0, 0}},
          {LFoot, {-12, 0, 0}}},
         ease);
  c.Move(Pelvis, time, {0, -0.03f, 0}, ease);
}

// A lunge onto the right foot, driving the hips forward into the blow.
void Lunge(AnimationClip& c, float time, float depth, Ease ease) {
  c.Pose(time,
         {{RUL, {-42, 0, 0}},
          {RLL, {48, 0, 0}},
          {RFoot, {-6, 0, 0}},
          {LUL, {24, 0, 0}},
          {LLL, {18, 0, 0}},
          {LFoot, {-20, 0, 0}}},
         ease);
  c.Move(Pelvis, time, {0, -depth, depth * 1.2f}, ease);
}

ClipPtr BuildIdle() {
  auto c = Make("Idle", 2.4f, true);
  // Breathe in to 1.2 s, out across the wrap; shoulders rise with the chest.
  Arms(*c, 0, {2, 0, 6}, -14);
  Arms(*c, 1.2f, {-1, 0, 9}, -19);
  c->Pose(0, {{Chest, {0, 0, 0}}, {Head, {0, 0, 0}}});
  c->Pose(1.2f, {{Chest, {-3.5f, 0, 0}}, {Head, {1.5f, 0, 0}}});
  c->Pose(1.8f, {{Head, {0, 6, 0}}});  // a glance to the side on the way out
  c->Move(RUA, 0, {0, 0, 0}).Move(RUA, 1.2f, {0, 0.012f, 0});
  c->Move(LUA, 0, {0, 0, 0}).Move(LUA, 1.2f, {0, 0.012f, 0});
  // A lazy weight shift from foot to foot.
  c->Pose(0.6f, {{Pelvis, {0, 0, 1.5f}}}).Pose(1.8f, {{Pelvis, {0, 0, -1.5f}}});
  return c;
}

ClipPtr BuildRun() {
  auto c = Make("Run", 0.6f, true);
  // Right leg: strike ahead, pass under, push off behind, swing through with a high knee.
  c->Pose(0.0f, {{RUL, {-40, 0, 0}}, {RLL, {10, 0, 0}}, {RFoot, {-10, 0, 0}}});
  c->Pose(0.15f, {{RUL, {-5, 0, 0}}, {RLL, {20, 0, 0}}, {RFoot, {0, 0, 0}}});
  c->Pose(0.3f, {{RUL, {30, 0, 0}}, {RLL, {45, 0, 0}}, {RFoot, {30, 0, 0}}});
  c->Pose(0.45f, {{RUL, {-35, 0, 0}}, {RLL, {90, 0, 0}}, {RFoot, {10, 0, 0}}});
  // Left leg: the same cycle half a stride later.
  c->Pose(0.0f, {{LUL, {30, 0, 0}}, {LLL, {45, 0, 0}}, {LFoot, {30, 0, 0}}});
  c->Pose(0.15f, {{LUL, {-35, 0, 0}}, {LLL, {90, 0, 0}}, {LFoot, {10, 0, 0}}});
  c->Pose(0.3f, {{LUL, {-40, 0, 0}}, {LLL, {10, 0, 0}}, {LFoot, {-10, 0, 0}}});
  c->Pose(0.45f, {{LUL, {-5, 0, 0}}, {LLL, {20, 0, 0}}, {LFoot, {0, 0, 0}}});
  // Bounce: low at each foot strike, high in between.
  c->Move(Pelvis, 0.0f, {0, -0.03f, 0}).Move(Pelvis, 0.15f, {0, 0.05f, 0});
  c->Move(Pelvis, 0.3f, {0, -0.03f, 0}).Move(Pelvis, 0.45f, {0, 0.05f, 0});
  // Hips turn with the forward leg, shoulders against them, head steady on the target.
  c->Pose(0.0f, {{Pelvis, {0, -6, 0}}, {Chest, {14, 8, 0}}, {Head, {-10, -6, 0}}});
  c->Pose(0.3f, {{Pelvis, {0, 6, 0}}, {Chest, {14, -8, 0}}, {Head, {-10, 6, 0}}});
  // Arms pump opposite the legs, the forward one bent tighter.
  c->Pose(0.0f, {{RUA, {35, 0, 8}}, {RLA, {-55, 0, 0}}, {LUA, {-50, 0, -8}}, {LLA, {-85, 0, 0}}});
  c->Pose(0.3f, {{RUA, {-50, 0, 8}}, {RLA, {-85, 0, 0}}, {LUA, {35, 0, -8}}, {LLA, {-55, 0, 0}}});
  return c;
}

ClipPtr BuildGrab() {
  auto c = Make("Grab", 0.9f, false);
  RestPose(*c, 0);
  // Anticipation: a little rock back before reaching in.
  c->Pose(0.18f, {{Chest, {-8, 0, 0}}, {Head, {-6, 0, 0}}});
  Arms(*c, 0.18f, {20, 0, 10}, -25);
  c->Move(Pelvis, 0.18f, {0, 0.02f, 0});
  Crouch(*c, 0.18f, 0);
  // Reach down and forward with both hands, knees giving.
  c->Pose(0.42f,
          {{Chest, {28, 0, 0}}, {Head, {10, 0, 0}}, {RFist, {-20, 0, 0}}, {LFist, {-20, 0, 0}}});
  c->Pose(0.42f, {{RUA, {-80, 0, 4}}, {LUA, {-70, 0, -4}}, {RLA, {-10, 0, 0}}, {LLA, {-10, 0, 0}}});
  c->Move(Pelvis, 0.42f, {0, -0.06f, -0.04f});
  Crouch(*c, 0.42f, 22);
  // Pull it in to the chest and stand tall.
  c->Pose(0.62f, {{Chest, {-4, 0, 0}}, {Head, {-4, 0, 0}}, {RFist, {0, 0, 0}}, {LFist, {0, 0, 0}}},
          Ease::Out);
  c->Pose(0.62f, {{RUA, {-35, 0, 8}}, {RLA, {-95, 0, 0}}, {LUA, {-25, 0, -8}}, {LLA, {-85, 0, 0}}},
          Ease::Out);
  c->Move(Pelvis, 0.62f, {0, 0.01f, 0}, Ease::Out);
  Crouch(*c, 0.62f, 0, Ease::Out);
  RestPose(*c, 0.9f);
  c->Pose(0.9f, {{RFist, {0, 0, 0}}, {LFist, {0, 0, 0}}});
  return c;
}

ClipPtr BuildLand() {
  auto c = Make("Land", 0.6f, false);
  // Touch down already giving at the knees, arms out for balance.
  Crouch(*c, 0, 20);
  c->Move(Pelvis, 0, {0, -0.06f, 0});
  c->Pose(0, {{Chest, {12, 0, 0}}, {Head, {-5, 0, 0}}, {Pelvis, {0, 0, 0}}});
  Arms(*c, 0, {-20, 0, 45}, -20);
  // Deepest point: sink fast, decelerating.
  Crouch(*c, 0.1f, 45, Ease::Out);
  c->Move(Pelvis, 0.1f, {0, -0.21f, 0}, Ease::Out);
  c->Pose(0.1f, {{Chest, {30, 0, 0}}, {Head, {-18, 0, 0}}}, Ease::Out);
  Arms(*c, 0.1f, {-35, 0, 30}, -40, Ease::Out);
  // Spring up, chest popping past upright.
  Crouch(*c, 0.32f, 8);
  c->Move(Pelvis, 0.32f, {0, -0.02f, 0});
  c->Pose(0.32f, {{Chest, {-6, 0, 0}}, {Head, {-4, 0, 0}}});
  Arms(*c, 0.32f, {-5, 0, 20}, -20);
  RestPose(*c, 0.6f);
  return c;
}

ClipPtr BuildInAir() {
  auto c = Make("InAir", 0.5f, true);
  // Two out-of-step flails: arms windmill high, legs kick in turn.
  c->Pose(0.0f, {{RUA, {-30, 0, 125}},
                 {LUA, {10, 0, -140}},
                 {RLA, {-35, 0, 0}},
                 {LLA, {-15, 0, 0}},
                 {RUL, {-35, 0, 0}},
                 {RLL, {50, 0, 0}},
                 {LUL, {15, 0, 0}},
                 {LLL, {25, 0, 0}},
                 {RFoot, {20, 0, 0}},
                 {LFoot, {25, 0, 0}},
                 {Chest, {-12, 0, -3}},
                 {Head, {-15, 0, 4}}});
  c->Pose(0.25f, {{RUA, {15, 0, 145}},
                  {LUA, {-30, 0, -120}},
                  {RLA, {-15, 0, 0}},
                  {LLA, {-40, 0, 0}},
                  {RUL, {15, 0, 0}},
                  {RLL, {25, 0, 0}},
                  {LUL, {-35, 0, 0}},
                  {LLL, {50, 0, 0}},
                  {RFoot, {25, 0, 0}},
                  {LFoot, {20, 0, 0}},
                  {Chest, {-8, 0, 4}},
                  {Head, {-12, 0, -5}}});
  return c;
}

ClipPtr BuildCheer() {
  auto c = Make("Cheer", 0.8f, true);
  // Crouch, jump with the fists punched up, land soft, again.
  Crouch(*c, 0, 25);
  c->Move(Pelvis, 0, {0, -0.08f, 0});
  c->Pose(0, {{Chest, {10, 0, 0}}, {Head, {0, -8, 0}}});
  Arms(*c, 0, {-10, 0, 148}, -35);
  c->Pose(0.22f,
          {{RUL, {-5, 0, 0}},
           {RLL, {10, 0, 0}},
           {RFoot, {25, 0, 0}},
           {LUL, {-5, 0, 0}},
           {LLL, {10, 0, 0}},
           {LFoot, {25, 0, 0}}},
          Ease::Out);
  c->Move(Pelvis, 0.22f, {0, 0.28f, 0}, Ease::Out);
  c->Pose(0.22f, {{Chest, {-10, 0, 0}}, {Head, {-18, 8, 0}}}, Ease::Out);
  Arms(*c, 0.22f, {-5, 0, 172}, -5, Ease::Out);
  Crouch(*c, 0.45f, 10, Ease::In);
  c->Move(Pelvis, 0.45f, {0, -0.02f, 0}, Ease::In);
  c->Pose(0.45f, {{Chest, {5, 0, 0}}, {Head, {-6, 0, 0}}}, Ease::In);
  Arms(*c, 0.45f, {-10, 0, 140}, -40, Ease::In);
  return c;
}

ClipPtr BuildStun() {
  auto c = Make("Stun", 1.2f, true);
  // The head circles, the chest sways after it, loose arms swing the other way.
  Crouch(*c, 0, 10);
  c->Move(Pelvis, 0, {0, -0.05f, 0});
  c->Pose(0.0f, {{Chest, {6, 0, 9}},
                 {Head, {12, 12, 14}},
                 {Pelvis, {0, 0, -3}},
                 {RUA, {0, 0, 18}},
                 {LUA, {0, 0, -4}},
                 {RLA, {-5, 0, 0}},
                 {LLA, {-5, 0, 0}}});
  c->Pose(0.3f, {{Chest, {12, 6, 0}}, {Head, {18, 0, 0}}, {RUA, {8, 0, 10}}, {LUA, {8, 0, -10}}});
  c->Pose(0.6f, {{Chest, {6, 0, -9}},
                 {Head, {12, -12, -14}},
                 {Pelvis, {0, 0, 3}},
                 {RUA, {0, 0, 4}},
                 {LUA, {0, 0, -18}}});
  c->Pose(0.9f, {{Chest, {2, -6, 0}}, {Head, {6, 0, 0}}, {RUA, {-8, 0, 10}}, {LUA, {-8, 0, -10}}});
  return c;
}

}  // namespace

ClipPtr HumanoidClips::Idle() {
  static const ClipPtr clip = BuildIdle();
  return clip;
}
ClipPtr HumanoidClips::Run() {
  static const ClipPtr clip = BuildRun();
  return clip;
}
ClipPtr HumanoidClips::Grab() {
  static const ClipPtr clip = BuildGrab();
  return clip;
}
ClipPtr HumanoidClips::Land() {
  static const ClipPtr clip = BuildLand();
  return clip;
}
ClipPtr HumanoidClips::InAir() {
  static const ClipPtr clip = BuildInAir();
  return clip;
}
ClipPtr HumanoidClips::Cheer() {
  static const ClipPtr clip = BuildCheer();
  return clip;
}
ClipPtr HumanoidClips::Stun() {
  static const ClipPtr clip = BuildStun();
  return clip;
}

ClipPtr HumanoidClips::SwordSlash(const StrikeEvents& events) {
  auto c = Make("SwordSlash", 1.0f, true);
  // Guard: blade up in front, shield arm out.
  auto guard = [&](float t) {
    c->Pose(t, {{RUA, {-25, 0, 12}},
                {RLA, {-55, 0, 0}},
                {RFist, {0, 0, 0}},
                {LUA, {-15, 0, -20}},
                {LLA, {-40, 0, 0}},
                {Chest, {4, 0, 0}},
                {Head, {0, 0, 0}}});
    Stance(*c, t);
  };
  guard(0);
  // Wind-up: sword high over the right shoulder, body coiled to the right.
  c->Pose(0.34f, {{RUA, {-160, 0, 30}},
                  {RLA, {-70, 0, 0}},
                  {RFist, {-10, 0, 0}},
                  {LUA, {-50, 0, -35}},
                  {LLA, {-40, 0, 0}},
                  {Chest, {-10, 35, 0}},
                  {Head, {0, -25, 0}}});
  c->Move(Pelvis, 0.34f, {0, 0.01f, -0.03f});
  // Strike: uncoil, accelerating into the blow, lunging onto the front foot.
  c->Pose(0.46f,
          {{RUA, {-95, 0, -5}},
           {RLA, {-15, 0, 0}},
           {RFist, {25, 0, 0}},
           {LUA, {-5, 0, -30}},
           {Chest, {18, -15, 0}},
           {Head, {5, 12, 0}}},
          Ease::In);
  Lunge(*c, 0.46f, 0.08f, Ease::In);
  // Follow-through across the body, settling.
  c->Pose(0.56f,
          {{RUA, {-40, 0, -40}},
           {RLA, {-20, 0, 0}},
           {RFist, {35, 0, 0}},
           {LUA, {10, 0, -35}},
           {Chest, {24, -35, 0}},
           {Head, {8, 25, 0}}},
          Ease::Out);
  Lunge(*c, 0.56f, 0.09f, Ease::Out);
  // Recover back to guard.
  c->Pose(0.8f, {{RUA, {-30, 0, 10}},
                 {RLA, {-50, 0, 0}},
                 {RFist, {5, 0, 0}},
                 {LUA, {-15, 0, -22}},
                 {Chest, {6, -5, 0}},
                 {Head, {0, 0, 0}}});
  Stance(*c, 0.8f);
  AddStrike(*c, events, 0.38f, 0.48f, 0.6f);
  return c;
}

ClipPtr HumanoidClips::SpearThrust(const StrikeEvents& events) {
  auto c = Make("SpearThrust", 1.0f, true);
  // Guard: spear level at the hip, the free arm up in front like a shield.
  auto guard = [&](float t) {
    c->Pose(t, {{RUA, {-20, 0, -25}},
                {RLA, {-30, 0, 0}},
                {RFist, {50, 0, 0}},
                {LUA, {-45, 0, -15}},
                {LLA, {-50, 0, 0}},
                {Chest, {5, 20, 0}},
                {Head, {0, -20, 0}},
                {RUL, {15, 0, 0}},
                {RLL, {10, 0, 0}},
                {LUL, {-20, 0, 0}},
                {LLL, {15, 0, 0}}});
    c->Move(Pelvis, t, {0, -0.02f, 0});
  };
  guard(0);
  // Draw back: weight on the back foot, spear cocked beside the ribs, free hand aiming.
  c->Pose(0.36f, {{RUA, {30, 0, -10}},
                  {RLA, {-90, 0, 0}},
                  {RFist, {70, 0, 0}},
                  {LUA, {-60, 0, -20}},
                  {LLA, {-40, 0, 0}},
                  {Chest, {-4, 35, 0}},
                  {Head, {0, -32, 0}}});
  c->Move(Pelvis, 0.36f, {0, 0, -0.08f});
  // Thrust: the arm drives straight out, the free arm pulls back, the hips follow.
  c->Pose(0.5f,
          {{RUA, {-85, 0, -10}},
           {RLA, {0, 0, 0}},
           {RFist, {65, 0, 0}},
           {LUA, {-10, 0, -40}},
           {LLA, {-30, 0, 0}},
           {Chest, {18, -10, 0}},
           {Head, {6, 8, 0}},
           {LUL, {-40, 0, 0}},
           {LLL, {45, 0, 0}},
           {RUL, {25, 0, 0}},
           {RLL, {15, 0, 0}}},
          Ease::In);
  c->Move(Pelvis, 0.5f, {0, -0.07f, 0.16f}, Ease::In);
  // Hold the reach a beat.
  c->Pose(0.62f, {{RUA, {-88, 0, -10}}, {Chest, {20, -12, 0}}}, Ease::Out);
  c->Move(Pelvis, 0.62f, {0, -0.08f, 0.18f}, Ease::Out);
  guard(0.86f);
  AddStrike(*c, events, 0.44f, 0.52f, 0.64f);
  return c;
}

ClipPtr HumanoidClips::HammerSmash(const StrikeEvents& events) {
  auto c = Make("HammerSmash", 1.3f, true);
  // Both fists stacked on the handle, the head up in front of the chest.
  auto ready = [&](float t) {
    c->Pose(t, {{RUA, {-15, 0, -40}},
                {RLA, {-65, 0, 0}},
                {RFist, {10, 0, 0}},
                {LUA, {-20, 0, 40}},
                {LLA, {-30, 0, 0}},
                {LFist, {-20, 0, 0}},
                {Chest, {5, 0, 0}},
                {Head, {0, 0, 0}}});
    c->Move(Pelvis, t, {0, -0.03f, 0});
    Crouch(*c, t, 12);
  };
  ready(0);
  // Heave it overhead, up on the toes, back arched: a slow, heavy wind-up with
  // the head hanging behind the shoulders.
  c->Pose(0.5f, {{RUA, {-160, 20, -35}},
                 {RLA, {-5, 0, 0}},
                 {RFist, {-20, 0, 0}},
                 {LUA, {-140, 0, 35}},
                 {LLA, {0, 0, 0}},
                 {LFist, {-35, 0, 0}},
                 {Chest, {-18, 0, 0}},
                 {Head, {-12, 0, 0}},
                 {RFoot, {12, 0, 0}},
                 {LFoot, {12, 0, 0}},
                 {RUL, {0, 0, 0}},
                 {LUL, {0, 0, 0}},
                 {RLL, {0, 0, 0}},
                 {LLL, {0, 0, 0}}});
  c->Move(Pelvis, 0.5f, {0, 0.05f, -0.03f});
  // The hang at the top.
  c->Pose(0.56f, {{RUA, {-164, 20, -35}}, {LUA, {-144, 0, 35}}, {Chest, {-20, 0, 0}}}, Ease::Out);
  // Smash: everything comes down at once, the knees taking the weight.
  c->Pose(0.65f,
          {{RUA, {-60, -10, -35}},
           {RLA, {-70, 0, 0}},
           {RFist, {90, 0, 0}},
           {LUA, {-60, 50, 10}},
           {LLA, {-55, 0, 0}},
           {LFist, {65, 0, 0}},
           {Chest, {38, 0, 0}},
           {Head, {10, 0, 0}}},
          Ease::In);
  c->Move(Pelvis, 0.65f, {0, -0.17f, 0.06f}, Ease::In);
  Crouch(*c, 0.65f, 40, Ease::In);
  // A small bounce off the ground, then back to ready.
  c->Pose(0.85f, {{Chest, {32, 0, 0}}, {RUA, {-55, -10, -35}}, {LUA, {-55, 50, 10}}}, Ease::Out);
  c->Move(Pelvis, 0.85f, {0, -0.14f, 0.05f}, Ease::Out);
  ready(1.15f);
  AddStrike(*c, events, 0.42f, 0.5f, 0.62f);
  return c;
}

ClipPtr HumanoidClips::AxeSwing(const StrikeEvents& events) {
  auto c = Make("AxeSwing", 0.9f, true);
  auto guard = [&](float t) {
    c->Pose(t, {{RUA, {-30, 0, 15}},
                {RLA, {-60, 0, 0}},
                {RFist, {0, 0, 0}},
                {LUA, {-20, 0, -20}},
                {LLA, {-45, 0, 0}},
                {Chest, {4, 0, 0}},
                {Head, {0, 0, 0}}});
    Stance(*c, t);
  };
  guard(0);
  // Wind-up: axe arm out wide to the right, torso twisted hard.
  c->Pose(0.3f, {{RUA, {-70, 0, 75}},
                 {RLA, {-50, 0, 0}},
                 {RFist, {-10, 0, 0}},
                 {LUA, {-45, 0, -10}},
                 {LLA, {-70, 0, 0}},
                 {Chest, {-4, 42, 0}},
                 {Head, {0, -30, 0}}});
  // Flat sweep through the front...
  c->Pose(0.42f,
          {{RUA, {-85, 0, 0}},
           {RLA, {-15, 0, 0}},
           {RFist, {70, 0, 0}},
           {Chest, {8, -5, 0}},
           {Head, {0, 5, 0}}},
          Ease::In);
  Lunge(*c, 0.42f, 0.06f, Ease::In);
  // ...and on round to the left.
  c->Pose(0.52f,
          {{RUA, {-75, 0, -55}},
           {RLA, {-25, 0, 0}},
           {RFist, {60, 0, 0}},
           {LUA, {-10, 0, -40}},
           {Chest, {12, -40, 0}},
           {Head, {0, 30, 0}}},
          Ease::Out);
  Lunge(*c, 0.52f, 0.07f, Ease::Out);
  guard(0.75f);
  AddStrike(*c, events, 0.36f, 0.47f, 0.6f);
  return c;
}

ClipPtr HumanoidClips::ClubSwing(const StrikeEvents& events) {
  auto c = Make("ClubSwing", 1.0f, true);
  auto guard = [&](float t) {
    c->Pose(t, {{RUA, {-20, 0, 15}},
                {RLA, {-70, 0, 0}},
                {RFist, {-10, 0, 0}},
                {LUA, {-10, 0, -15}},
                {LLA, {-30, 0, 0}},
                {Chest, {3, 0, 0}},
                {Head, {0, 0, 0}}});
    Stance(*c, t);
  };
  guard(0);
  // Wind-up: club cocked behind the right shoulder, rising onto the back foot.
  c->Pose(0.38f, {{RUA, {-150, 0, 55}},
                  {RLA, {-80, 0, 0}},
                  {RFist, {0, 0, 0}},
                  {LUA, {-40, 0, -25}},
                  {LLA, {-60, 0, 0}},
                  {Chest, {-12, 30, 0}},
                  {Head, {-5, -22, 0}},
                  {RUL, {10, 0, 0}},
                  {LUL, {-15, 0, 0}}});
  c->Move(Pelvis, 0.38f, {0, 0.03f, -0.04f});
  // Chop down and across.
  c->Pose(0.5f,
          {{RUA, {-70, 0, -15}},
           {RLA, {-10, 0, 0}},
           {RFist, {35, 0, 0}},
           {Chest, {25, -20, 0}},
           {Head, {8, 10, 0}}},
          Ease::In);
  Lunge(*c, 0.5f, 0.1f, Ease::In);
  c->Pose(0.6f,
          {{RUA, {-25, 0, -35}}, {RLA, {-15, 0, 0}}, {RFist, {40, 0, 0}}, {Chest, {30, -28, 0}}},
          Ease::Out);
  Lunge(*c, 0.6f, 0.11f, Ease::Out);
  guard(0.82f);
  AddStrike(*c, events, 0.42f, 0.5f, 0.62f);
  return c;
}

ClipPtr HumanoidClips::TorchSwing(const StrikeEvents& events) {
  auto c = Make("TorchSwing", 0.9f, true);
  auto guard = [&](float t) {
    c->Pose(t, {{RUA, {-55, 0, 20}},
                {RLA, {-60, 0, 0}},
                {RFist, {-20, 0, 0}},
                {LUA, {-15, 0, -20}},
                {LLA, {-40, 0, 0}},
                {Chest, {4, 10, 0}},
                {Head, {0, -5, 0}}});
    Stance(*c, t);
  };
  guard(0);
  // Raise the flame high on the right...
  c->Pose(0.28f, {{RUA, {-110, 0, 55}},
                  {RLA, {-40, 0, 0}},
                  {RFist, {-25, 0, 0}},
                  {Chest, {-5, 30, 0}},
                  {Head, {0, -20, 0}}});
  // ...and fan it through a wide arc in front.
  c->Pose(0.42f,
          {{RUA, {-85, 0, -10}},
           {RLA, {-10, 0, 0}},
           {RFist, {10, 0, 0}},
           {Chest, {10, -10, 0}},
           {Head, {0, 5, 0}}},
          Ease::In);
  c->Move(Pelvis, 0.42f, {0, -0.05f, 0.06f}, Ease::In);
  c->Pose(0.55f,
          {{RUA, {-70, 0, -45}}, {RLA, {-20, 0, 0}}, {RFist, {15, 0, 0}}, {Chest, {14, -30, 0}}},
          Ease::Out);
  c->Move(Pelvis, 0.55f, {0, -0.05f, 0.07f}, Ease::Out);
  guard(0.75f);
  AddStrike(*c, events, 0.3f, 0.45f, 0.6f);
  return c;
}

ClipPtr HumanoidClips::BowShoot(const ShotEvents& events) {
  auto c = Make("BowShoot", 1.4f, true);
  // Side-on to the target, eyes on it over the left shoulder. Ready: bow low in
  // the left hand, right hand at the string.
  auto ready = [&](float t) {
    c->Pose(t, {{Chest, {0, 35, 0}},
                {Head, {0, -35, 0}},
                {LUA, {-35, 0, -20}},
                {LLA, {-75, 0, 0}},
                {LFist, {25, 0, 0}},
                {RUA, {-80, -20, -40}},
                {RLA, {0, 0, 0}},
                {LUL, {-12, 0, 0}},
                {RUL, {10, 0, 0}},
                {LLL, {8, 0, 0}},
                {RLL, {8, 0, 0}}});
  };
  ready(0);
  // Draw: bow arm straight at the target, string hand pulled back to the chin.
  c->Pose(0.45f, {{Chest, {-2, 50, 0}},
                  {Head, {0, -50, 0}},
                  {LUA, {-100, 0, -35}},
                  {LLA, {-5, 0, 0}},
                  {LFist, {15, 0, 0}},
                  {RUA, {-75, -50, -35}},
                  {RLA, {-70, 0, 0}}});
  // Aim: a held breath, a last bit of pull.
  c->Pose(0.78f,
          {{LUA, {-105, 0, -35}}, {LLA, {0, 0, 0}}, {RUA, {-70, -50, -40}}, {RLA, {-80, 0, 0}}},
          Ease::Linear);
  // Release: the string hand springs back past the ear, the bow arm kicks.
  c->Pose(0.86f,
          {{Chest, {-4, 48, 0}},
           {LUA, {-95, 0, -35}},
           {LLA, {-15, 0, 0}},
           {LFist, {20, 0, 0}},
           {RUA, {-85, -50, -30}},
           {RLA, {-120, 0, 0}}},
          Ease::Out);
  ready(1.15f);
  for (const std::string& n : events.release) c->AddEvent(0.8f / 1.4f, n);
  return c;
}

ClipPtr HumanoidClips::GunShoot(const ShotEvents& events, bool loop) {
  auto c = Make("GunShoot", 0.5f, loop);
  // Aim: forearm (and barrel) level at the target, left hand cupping the right.
  auto aim = [&](float t, Ease ease) {
    c->Pose(t,
            {{RUA, {-35, -20, -20}},
             {RLA, {-70, 0, 0}},
             {RFist, {5, 0, 0}},
             {LUA, {-65, 10, 25}},
             {LLA, {-5, 0, 0}},
             {Chest, {2, 6, 0}},
             {Head, {6, 0, 0}}},
            ease);
    c->Move(Pelvis, t, {0, 0, 0}, ease);
    Stance(*c, t, ease);
  };
  aim(0, Ease::InOut);
  aim(0.05f, Ease::Linear);
  // Kick: barrel jumps up, shoulders rock back.
  c->Pose(0.11f,
          {{RUA, {-25, 0, -40}},
           {RLA, {-70, 0, 0}},
           {RFist, {-10, 0, 0}},
           {LUA, {-65, 0, 35}},
           {LLA, {0, 0, 0}},
           {Chest, {-9, 2, 0}},
           {Head, {-6, 0, 0}}},
          Ease::Out);
  c->Move(Pelvis, 0.11f, {0, 0, -0.05f}, Ease::Out);
  aim(0.5f, Ease::InOut);
  for (const std::string& n : events.release) c->AddEvent(0.1f, n);
  return c;
}

ClipPtr HumanoidClips::GunAim() {
  static const ClipPtr clip = [] {
    auto c = Make("GunAim", 2.0f, true);
    c->Pose(0, {{RUA, {-35, -20, -20}},
                {RLA, {-70, 0, 0}},
                {RFist, {5, 0, 0}},
                {LUA, {-65, 10, 25}},
                {LLA, {-5, 0, 0}},
                {Chest, {2, 6, 0}},
                {Head, {6, 0, 0}}});
    // Slow breathing sway over the sights.
    c->Pose(1.0f, {{RUA, {-37, -20, -20}},
                   {RLA, {-69, 0, 0}},
                   {LUA, {-66, 10, 25}},
                   {Chest, {0, 6, 0}},
                   {Head, {6, 1, 0}}});
    Stance(*c, 0);
    return ClipPtr(c);
  }();
  return clip;
}
