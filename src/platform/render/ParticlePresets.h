#pragma once
#include "platform/render/ParticleSystem.h"

// Ready-made looks for the game's effects. Each sets every field it cares about
// on a fresh system (colours can be changed afterwards, e.g. for team colours);
// the emitter's +z is the main direction (cones open along it).
struct ParticlePresets {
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
};
