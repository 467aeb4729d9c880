#pragma once
#include "platform/render/ParticleSystem.h"

// Ready-made looks for the game's effects. Each sets every field it cares about
// on a fresh system (colours can be changed afterwards, e.g. for team colours);
// the emitter's +z is the main direction (cones open along it).
struct ParticlePresets {
  // What tells one glow from another; every other field of a glow is the same.
  struct GlowLook {
    float rate;    // particles a second
    float radius;  // of the sphere they start in
    ParticleSystem::Range speed, lifetime, size;
    Color colorMin, colorMax;
    float softness;
  };
  // A one-shot puff of bright bits in every direction (pickups, merges, pops).
  static void Burst(ParticleSystem& ps, Color color = Color::Hex(0xFFE066));
  // A looping, upward flame: additive, yellow to red, shrinking.
  static void Flames(ParticleSystem& ps);
  // Looping grey smoke rising slowly and growing.
  static void Smoke(ParticleSystem& ps);
  // A one-shot ring of dust kicked up along the ground (landings).
  static void Dust(ParticleSystem& ps);
  // A one-shot spray of red droplets falling under gravity (hits).
  static void Blood(ParticleSystem& ps);
  // A one-shot shower of fast, small, bright sparks (metal hits, muzzle flashes).
  static void Sparks(ParticleSystem& ps);
  // A one-shot fireball that grows and darkens (rockets, vehicles, mines).
  static void Explosion(ParticleSystem& ps);
  // A looping cloud of soft additive bits around a point that fade as they go (a stunned
  // enemy's stars, the wind around a soldier's weapon).
  static void Glow(ParticleSystem& ps, const GlowLook& look);
};
