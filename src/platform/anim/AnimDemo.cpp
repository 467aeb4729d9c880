/*
 * Builds a row of animated humanoid figures that run through a fixed list of clips without any
 * input. BuildRow makes one controller and hands it to each figure's Animator, which keeps its own
 * state and clock, so figures sharing the controller can show different clips. The figure's index
 * picks both its look and its starting state. The scene creates the objects, and the caller gets
 * plain pointers to them.
 */
#include "platform/anim/AnimDemo.h"

#include <iterator>
#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidClips.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace {

struct DemoClip {
  const char* state;
  ClipPtr clip;
  float exitTime;  // loops play a few cycles, one-shots once
};

std::shared_ptr<AnimatorController> DemoController() {
  const DemoClip clips[] = {
      {"Idle", HumanoidClips::Idle(), 1},
      {"Run", HumanoidClips::Run(), 4},
      {"Grab", HumanoidClips::Grab(), 1},
      {"InAir", HumanoidClips::InAir(), 4},
      {"Land", HumanoidClips::Land(), 1},
      {"Sword", HumanoidClips::SwordSlash(), 2},
      {"Spear", HumanoidClips::SpearThrust(), 2},
      {"Hammer", HumanoidClips::HammerSmash(), 2},
      {"Axe", HumanoidClips::AxeSwing(), 2},
      {"Club", HumanoidClips::ClubSwing(), 2},
      {"Torch", HumanoidClips::TorchSwing(), 2},
      {"Bow", HumanoidClips::BowShoot(), 2},
      {"Gun", HumanoidClips::GunShoot({}, true), 3},
      {"Cheer", HumanoidClips::Cheer(), 3},
      {"Stun", HumanoidClips::Stun(), 2},
  };
  auto c = std::make_shared<AnimatorController>("AnimDemo");
  for (const DemoClip& d : clips) c->AddState(d.state, d.clip);
  const int n = static_cast<int>(std::size(clips));
  // The modulo closes the chain into a ring: the last entry, Stun, leads back to Idle. Exit times
  // count clip lengths, not seconds, so Run with 4 leaves after four cycles. There are no
  // conditions, so the clock alone moves a figure on.
  for (int i = 0; i < n; ++i)
    c->AddTransition(clips[i].state, clips[(i + 1) % n].state)
        .ExitTime(clips[i].exitTime)
        .Blend(0.25f);
  return c;
}

HumanoidRig::Style DemoStyle(int i) {
  HumanoidRig::Style s;
  // Looks repeat after five figures: index 7 gives 7 % 5 = 2, the slim one. Fields a case does not
  // set keep the Style defaults.
  switch (i % 5) {
    case 0:
      s.helmet = HumanoidRig::Helmet::Cap;
      break;
    case 1:
      s.body = HumanoidRig::kEnemyRed;
      s.physique = HumanoidRig::Physique::Brute;
      s.helmet = HumanoidRig::Helmet::Horned;
      s.scale = 1.2f;
      break;
    case 2:
      s.physique = HumanoidRig::Physique::Slim;
      s.skin = Color::Hex(0xC68B5E);
      break;
    case 3:
      s.body = HumanoidRig::kEnemyDarkRed;
      s.helmet = HumanoidRig::Helmet::Spiked;
      break;
    default:
      s.helmet = HumanoidRig::Helmet::Dome;
      break;
  }
  return s;
}

// A plain sword, so the grip mount can be judged in every clip.
void AddSword(Scene& scene, Transform& mount) {
  auto steel = Material::Create(Color::Hex(0xD9DEE6));
  auto wood = Material::Create(Color::Hex(0x7A4B28));
  GameObject& blade = scene.CreateObject("DemoBlade", &mount);
  // Position and scale are local to the mount, so the sword follows whatever the clips do to the
  // hand.
  blade.transform().SetLocalPosition({0, 0.38f, 0});
  blade.transform().SetLocalScale({0.06f, 0.62f, 0.02f});
  blade.AddComponent<MeshRenderer>(Mesh::Box(), steel);
  GameObject& guard = scene.CreateObject("DemoGuard", &mount);
  guard.transform().SetLocalPosition({0, 0.06f, 0});
  guard.transform().SetLocalScale({0.2f, 0.03f, 0.05f});
  guard.AddComponent<MeshRenderer>(Mesh::Box(), wood);
}

}  // namespace

std::vector<GameObject*> AnimDemo::BuildRow(Scene& scene, Vector3 start, int count, float spacing,
                                            float yawDegrees) {
  std::vector<GameObject*> row;
  if (count <= 0) return row;
  auto controller = DemoController();
  const int states = static_cast<int>(controller->states().size());
  for (int i = 0; i < count; ++i) {
    // Begin and end pair up once per figure, so an early exit added between them would leave the
    // construction open.
    scene.BeginConstruction();
    GameObject& figure = scene.CreateObject("AnimDemo" + std::to_string(i));
    figure.transform().SetPosition(start + Vector3{spacing * static_cast<float>(i), 0, 0});
    figure.transform().SetEulerAngles({0, yawDegrees, 0});
    HumanoidRig& rig = HumanoidRig::Create(figure.transform(), DemoStyle(i));
    AddSword(scene, *rig.Part(HumanoidRig::kRightHandMount));
    Animator& animator = figure.AddComponent<Animator>(controller);
    // Playing before the first Update is fine: it just sets the state, and the animator looks up
    // its parts and records their rest poses later, when it first updates.
    animator.Play(controller->states()[i % states].name);
    scene.EndConstruction();
    row.push_back(&figure);
  }
  return row;
}
