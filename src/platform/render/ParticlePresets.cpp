/*
 * Fills a particle system's public fields with fixed looks and starts nothing itself; playing is
 * left to the caller. One-shot looks go through a shared helper first, which replaces the burst
 * list and turns the steady rate off, and then set shape, motion, colour and curves. Looping looks
 * set a rate instead. A field that a preset does not mention keeps the value the system already
 * had.
 */
#include "platform/render/ParticlePresets.h"

namespace {
// Everything comes out at time 0 of a single cycle. Assigning bursts replaces the whole list, so
// extra bursts have to be added after this call.
void OneShot(ParticleSystem& ps, float duration, int count) {
  ps.looping = false;
  ps.duration = duration;
  ps.rateOverTime = 0;
  ps.bursts = {{0.0f, count}};
}
}  // namespace

void ParticlePresets::Burst(ParticleSystem& ps, Color color) {
  OneShot(ps, 0.6f, 30);
  ps.shape = ParticleShape::Sphere;
  ps.radius = 0.2f;
  ps.startSpeed = {3.0f, 7.0f};
  ps.startLifetime = {0.4f, 0.8f};
  ps.startSize = {0.2f, 0.45f};
  ps.startColorMin = color;
  // Each particle picks a random mix of the two start colours, here between the given colour and
  // one 60% of the way to white.
  ps.startColorMax = Color::Lerp(color, Color::white(), 0.6f);
  ps.gravityModifier = 0.6f;
  ps.drag = 2.0f;
  ps.additive = false;
  ps.softness = 0.15f;
  // The keys multiply the start colour: unchanged until 70% of life, then alpha falls to 0 by
  // death.
  ps.colorOverLifetime = {{0, Color::white()}, {0.7f, Color::white()}, {1, Color(1, 1, 1, 0)}};
  ps.sizeOverLifetime = {{0, 1}, {1, 0.3f}};
}

void ParticlePresets::Flames(ParticleSystem& ps) {
  ps.looping = true;
  ps.duration = 1.0f;
  ps.rateOverTime = 40;
  // The rate alone feeds the flame, so bursts left from an earlier look must go.
  ps.bursts.clear();
  ps.shape = ParticleShape::Cone;
  ps.radius = 0.25f;
  ps.angle = 12.0f;
  ps.startSpeed = {1.5f, 3.0f};
  ps.startLifetime = {0.4f, 0.7f};
  ps.startSize = {0.5f, 0.9f};
  ps.startColorMin = Color::Hex(0xFFD040);
  ps.startColorMax = Color::Hex(0xFF9020);
  ps.gravityModifier = -0.1f;  // hot air rises
  ps.drag = 0.5f;
  ps.spin = {-90.0f, 90.0f};
  ps.additive = true;
  ps.softness = 0.8f;
  // Values between keys are linear: at a quarter of the life green is halfway from 1 to 0.55,
  // about 0.78.
  ps.colorOverLifetime = {{0, Color(1, 1, 1, 0.9f)},
                          {0.5f, Color(1, 0.55f, 0.3f, 0.7f)},
                          {1, Color(0.6f, 0.15f, 0.05f, 0)}};
  ps.sizeOverLifetime = {{0, 0.7f}, {0.3f, 1.0f}, {1, 0.2f}};
}

void ParticlePresets::Smoke(ParticleSystem& ps) {
  ps.looping = true;
  ps.duration = 2.0f;
  // With lives of 2 to 3 seconds, 8 a second settles at roughly 20 live puffs.
  ps.rateOverTime = 8;
  ps.bursts.clear();
  ps.shape = ParticleShape::Cone;
  ps.radius = 0.4f;
  ps.angle = 15.0f;
  ps.startSpeed = {0.8f, 1.6f};
  ps.startLifetime = {2.0f, 3.0f};
  ps.startSize = {0.8f, 1.3f};
  ps.startRotation = {0.0f, 360.0f};
  ps.spin = {-30.0f, 30.0f};
  ps.startColorMin = Color(0.35f, 0.35f, 0.38f, 0.7f);
  ps.startColorMax = Color(0.55f, 0.55f, 0.58f, 0.7f);
  ps.gravityModifier = -0.05f;
  ps.drag = 0.3f;
  ps.additive = false;
  ps.softness = 1.0f;
  // Alpha starts at 0 and is full at 15% of life, so new puffs fade in rather than pop.
  ps.colorOverLifetime = {{0, Color(1, 1, 1, 0)}, {0.15f, Color::white()}, {1, Color(1, 1, 1, 0)}};
  ps.sizeOverLifetime = {{0, 0.6f}, {1, 2.2f}};
}

void ParticlePresets::Dust(ParticleSystem& ps) {
  OneShot(ps, 1.2f, 18);
  ps.shape = ParticleShape::Sphere;
  ps.radius = 0.4f;
  ps.startSpeed = {1.5f, 3.5f};
  ps.startLifetime = {0.6f, 1.1f};
  ps.startSize = {0.5f, 0.9f};
  ps.startRotation = {0.0f, 360.0f};
  ps.startColorMin = Color(0.72f, 0.62f, 0.46f, 0.8f);
  ps.startColorMax = Color(0.85f, 0.78f, 0.62f, 0.8f);
  ps.gravityModifier = 0.15f;
  // Strong drag: a step of 1/60 s keeps 1 - 3/60 = 95% of the speed, so the dust bursts out and
  // soon hangs.
  ps.drag = 3.0f;
  ps.additive = false;
  ps.softness = 1.0f;
  ps.colorOverLifetime = {{0, Color::white()}, {1, Color(1, 1, 1, 0)}};
  ps.sizeOverLifetime = {{0, 0.6f}, {1, 1.8f}};
}

void ParticlePresets::Blood(ParticleSystem& ps) {
  OneShot(ps, 0.8f, 16);
  ps.shape = ParticleShape::Cone;
  ps.radius = 0.1f;
  ps.angle = 40.0f;
  ps.startSpeed = {2.0f, 5.0f};
  ps.startLifetime = {0.4f, 0.7f};
  ps.startSize = {0.12f, 0.25f};
  ps.startColorMin = Color::Hex(0xA00010);
  ps.startColorMax = Color::Hex(0xE0202A);
  ps.gravityModifier = 1.5f;
  ps.drag = 0.5f;
  ps.additive = false;
  ps.softness = 0.1f;
  ps.colorOverLifetime = {{0, Color::white()}, {0.8f, Color::white()}, {1, Color(1, 1, 1, 0)}};
  // An empty curve means a factor of 1, so droplets keep their start size.
  ps.sizeOverLifetime.clear();
}

void ParticlePresets::Sparks(ParticleSystem& ps) {
  OneShot(ps, 0.5f, 24);
  ps.shape = ParticleShape::Cone;
  ps.radius = 0.05f;
  ps.angle = 50.0f;
  ps.startSpeed = {5.0f, 11.0f};
  ps.startLifetime = {0.15f, 0.4f};
  ps.startSize = {0.08f, 0.16f};
  ps.startColorMin = Color::Hex(0xFFF2B0);
  ps.startColorMax = Color::Hex(0xFFB030);
  ps.gravityModifier = 1.0f;
  ps.drag = 1.0f;
  ps.additive = true;
  ps.softness = 0.3f;
  ps.colorOverLifetime = {{0, Color::white()}, {1, Color(1, 0.5f, 0.2f, 0)}};
  ps.sizeOverLifetime = {{0, 1}, {1, 0.4f}};
}

void ParticlePresets::Explosion(ParticleSystem& ps) {
  OneShot(ps, 1.5f, 40);
  // Must follow OneShot, which overwrites the list. The second burst brings the total to 55
  // particles.
  ps.bursts.push_back({0.05f, 15});
  ps.shape = ParticleShape::Sphere;
  ps.radius = 0.6f;
  ps.startSpeed = {2.0f, 6.0f};
  ps.startLifetime = {0.5f, 1.2f};
  ps.startSize = {1.0f, 2.0f};
  ps.startRotation = {0.0f, 360.0f};
  ps.spin = {-60.0f, 60.0f};
  ps.startColorMin = Color::Hex(0xFFE080);
  ps.startColorMax = Color::Hex(0xFF8A20);
  ps.gravityModifier = -0.1f;
  ps.drag = 3.0f;
  // Covering rather than adding is what lets the later, darker colour keys show as smoke.
  ps.additive = false;
  ps.softness = 0.7f;
  ps.colorOverLifetime = {{0, Color::white()},
                          {0.25f, Color(1, 0.6f, 0.3f, 1)},
                          {0.6f, Color(0.35f, 0.3f, 0.3f, 0.8f)},
                          {1, Color(0.2f, 0.2f, 0.2f, 0)}};
  ps.sizeOverLifetime = {{0, 0.5f}, {0.3f, 1.0f}, {1, 1.4f}};
}

// Leaves bursts, gravity, drag, spin and the size curve as they are, so on a reused system these
// carry over from the previous look.
void ParticlePresets::Glow(ParticleSystem& ps, const GlowLook& look) {
  ps.looping = true;
  ps.duration = 1.0f;
  ps.rateOverTime = look.rate;
  ps.shape = ParticleShape::Sphere;
  ps.radius = look.radius;
  ps.startSpeed = look.speed;
  ps.startLifetime = look.lifetime;
  ps.startSize = look.size;
  ps.startColorMin = look.colorMin;
  ps.startColorMax = look.colorMax;
  ps.additive = true;
  ps.softness = look.softness;
  ps.colorOverLifetime = {{0, Color::white()}, {1, Color(1, 1, 1, 0)}};
}
