/*
 * Builds the battle's effect objects once and hands back plain pointers to them. Build makes the
 * pools of self-hiding copies through Pool, which calls a maker for every copy; the makers use
 * SelfHidingParticles or FloatingLabel, and both attach a clip from LifeController whose closing
 * event switches the copy off. The event's name and the component that answers it are chosen as a
 * pair, so changing one means changing the other. The arrow pool is only configured here.
 */
#include "scene/BattleEffects.h"

#include <map>
#include <memory>
#include <vector>

#include "army/BulletManagerSoldier.h"
#include "effects/DamageCanvas.h"
#include "effects/DamageEnabler.h"
#include "effects/DisableIt.h"
#include "effects/Enabler.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/Layers.h"
#include "scene/UiFactory.h"

namespace {

// Canvas units per world unit of the floating labels.
constexpr float kLabelScale = 0.012f;

// A looping clip of `life` seconds whose end calls `event`: the copy switches itself off as a
// cycle ends, and its next activation starts the next cycle from the beginning. `rise` lifts
// the child "Label" over the cycle (canvas units), with a pop at the start.
ControllerPtr LifeController(float life, const std::string& event, float rise) {
  // One controller serves every copy with the same event, life and rise; the landing dust, for
  // example, is filed under "DisableThis/1.200000/0.000000". The map lives as long as the program,
  // and a reference to its slot stays valid while other keys are added.
  static std::map<std::string, ControllerPtr> cache;
  const std::string key = event + "/" + std::to_string(life) + "/" + std::to_string(rise);
  ControllerPtr& slot = cache[key];
  if (slot) return slot;
  auto clip = std::make_shared<AnimationClip>("Life", life, true);
  if (rise != 0) {
    clip->Move("Label", 0, {0, 0, 0});
    clip->Move("Label", life, {0, rise, 0}, Ease::Out);
    // For a life of 0.8 seconds the pop peaks at 0.16, settles to full size at 0.28 and shrinks
    // slightly towards 0.8.
    clip->Scale("Label", 0, {0.4f, 0.4f, 1});
    clip->Scale("Label", life * 0.2f, {1.15f, 1.15f, 1}, Ease::Out);
    clip->Scale("Label", life * 0.35f, {1, 1, 1});
    clip->Scale("Label", life, {0.9f, 0.9f, 1});
  }
  clip->AddEvent(1.0f, event);
  auto c = std::make_shared<AnimatorController>("Effect " + key);
  c->AddState("Life", clip);
  slot = c;
  return slot;
}

void LandingDust(ParticleSystem& ps) {
  // The preset fills the system first; the assignments after it replace whatever it set, so this
  // order must stay.
  ParticlePresets::Dust(ps);
  // Kicked out along the ground, not up: the emitter lies flat.
  ps.startSpeed = {2.5f, 4.5f};
  ps.bursts = {{0.0f, 14}};
}

void BigDust(ParticleSystem& ps) {
  ParticlePresets::Dust(ps);
  ps.radius = 1.5f;
  ps.startSpeed = {4.0f, 8.0f};
  ps.startSize = {1.2f, 2.2f};
  ps.startLifetime = {1.0f, 1.6f};
  ps.duration = 1.8f;
  // The last grains start at 0.15 and live up to 1.6 seconds, so they are gone by 1.75, before the
  // 2-second life that Build gives this effect.
  ps.bursts = {{0.0f, 40}, {0.15f, 20}};
}

void WeaponFlash(ParticleSystem& ps) {
  ParticlePresets::Burst(ps, Color::Hex(0xFFF3A0));
  ps.startSpeed = {1.5f, 3.5f};
  ps.startSize = {0.15f, 0.3f};
  ps.gravityModifier = 0;
  ps.additive = true;
  ps.bursts = {{0.0f, 18}};
}

}  // namespace

ParticleSystem& BattleEffects::SelfHidingParticles(
    Scene& scene, Transform* parent, const std::string& name,
    const std::function<void(ParticleSystem&)>& preset, float life) {
  GameObject& g = scene.CreateObject(name, parent);
  ParticleSystem& ps = g.AddComponent<ParticleSystem>();
  preset(ps);
  // Set after the preset, so that no preset can turn off play on activation or, below, world-space
  // simulation.
  ps.playOnAwake = true;
  // A copy may be placed again while it still plays: its bits stay where they were shown.
  ps.simulationSpace = ParticleSpace::World;
  g.AddComponent<DisableIt>();
  g.AddComponent<Animator>(LifeController(life, "DisableThis", 0));
  return ps;
}

GameObject& BattleEffects::FloatingLabel(Scene& scene, Transform* parent, const std::string& name,
                                         const std::string& text, Color color, float fontSize,
                                         bool damageNumber, Text*& label) {
  GameObject& g = scene.CreateObject(name, parent);
  g.SetLayer(Layers::kUi);
  g.transform().SetLocalScale({kLabelScale, kLabelScale, kLabelScale});
  Canvas& canvas = g.AddComponent<Canvas>();
  canvas.renderMode = RenderMode::WorldSpace;
  canvas.takesPresses = false;
  // 260 by 110 canvas units at 0.012 come to 3.12 by 1.32 world units.
  RectTransform::Of(g).SetSizeDelta({260, 110});
  label = &UiFactory::Label(scene, g.transform(), "Label", text, UiFactory::kCenter, {0, 0},
                            {260, 110}, fontSize, color);
  label->bestFit = false;
  if (damageNumber)
    g.AddComponent<DamageCanvas>();
  else
    g.AddComponent<DisableIt>();
  // DamageCanvas answers the event "DisableIt", while the DisableIt component answers
  // "DisableThis"; the names are easy to swap. The rise is 1.6 / 0.012, about 133 canvas units.
  g.AddComponent<Animator>(LifeController(kNumberLife, damageNumber ? "DisableIt" : "DisableThis",
                                          kNumberRise / kLabelScale));
  return g;
}

Enabler& BattleEffects::Pool(Scene& scene, Transform* parent, const std::string& name, int count,
                             const std::function<GameObject&(Transform&)>& make) {
  GameObject& pool = scene.CreateObject(name, parent);
  Enabler& enabler = pool.AddComponent<Enabler>();
  for (int i = 0; i < count; ++i) {
    GameObject& copy = make(pool.transform());
    copy.SetActive(false);
    enabler.objects.emplace_back(copy);
  }
  // Must match the number of copies in `objects`; both come from `count`.
  enabler.totalObject = count;
  return enabler;
}

BattleEffects::Pools BattleEffects::Build(Scene& scene) {
  // EndConstruction below closes this; an early return added in between would skip it.
  scene.BeginConstruction();
  Pools pools;
  GameObject& root = scene.CreateObject("BattleEffects");
  Transform& t = root.transform();

  // The makers spell out `GameObject&` because a deduced return type would drop the reference and
  // return by value.
  pools.landDust = &Pool(scene, &t, "LandDust", kLandDustCopies, [&](Transform& p) -> GameObject& {
    ParticleSystem& ps = SelfHidingParticles(scene, &p, "Dust", LandingDust, 1.2f);
    ps.transform().SetLocalEulerAngles({-90, 0, 0});
    return ps.gameObject();
  });
  pools.weaponAppear =
      &Pool(scene, &t, "WeaponAppear", kWeaponAppearCopies, [&](Transform& p) -> GameObject& {
        return SelfHidingParticles(scene, &p, "Flash", WeaponFlash, 0.7f).gameObject();
      });
  pools.blood = &Pool(scene, &t, "Blood", kBloodCopies, [&](Transform& p) -> GameObject& {
    ParticleSystem& ps = SelfHidingParticles(scene, &p, "Blood", ParticlePresets::Blood, 0.8f);
    ps.transform().SetLocalEulerAngles({-60, 0, 0});
    return ps.gameObject();
  });
  pools.dodgeMarks = &Pool(scene, &t, "DodgeMarks", kDodgeCopies, [&](Transform& p) -> GameObject& {
    Text* label = nullptr;
    return FloatingLabel(scene, &p, "Dodge", "DODGE!", Color::Hex(0x8FD3FF), 56, false, label);
  });
  // The dodge mark shows over the soldier's head.
  pools.dodgeMarks->offset = {0, 2.4f, 0};

  GameObject& numbers = scene.CreateObject("DamageNumbers", &t);
  DamageEnabler& damage = numbers.AddComponent<DamageEnabler>();
  for (int i = 0; i < kDamageNumberCopies; ++i) {
    Text* label = nullptr;
    GameObject& n = FloatingLabel(scene, &numbers.transform(), "Number", "0", Color::Hex(0xFFE14D),
                                  64, true, label);
    n.SetActive(false);
    // A copy and its text are added together, so one index finds both in the two lists.
    damage.objects.emplace_back(n);
    damage.damageTexts.emplace_back(label);
  }
  pools.damageNumbers = &damage;
  // The dodge pool must already be filled here, so it has to be built before the numbers.
  damage.keepClearOf = pools.dodgeMarks->objects;
  // A number's label is 110 canvas units tall.
  damage.spacing = 110 * kLabelScale;

  ParticleSystem& dirt = SelfHidingParticles(scene, &t, "DirtLand", BigDust, 2.0f);
  dirt.transform().SetLocalEulerAngles({-90, 0, 0});
  // Pool hides its copies itself; this single object is made without it and must be hidden here.
  dirt.gameObject().SetActive(false);
  pools.dirtLand = &dirt.gameObject();

  // The archers' arrows. The pool is ready for the arrow template; until the arrow itself
  // exists it holds no copies and a shot fires nothing.
  GameObject& arrows = scene.CreateObject("ArrowPool", &t);
  BulletManagerSoldier& arrowPool = arrows.AddComponent<BulletManagerSoldier>();
  arrowPool.singleObject = false;
  arrowPool.offset = 0.2f;
  pools.arrows = &arrowPool;
  scene.EndConstruction();
  return pools;
}
