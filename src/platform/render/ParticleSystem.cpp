#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/InPlaceSort.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderRegistry.h"

namespace {
// Effects draw their randomness from their own generators, so adding an effect
// never shifts the game's random sequence; each new system gets the next seed.
uint64_t NextSeed() {
  static uint64_t counter = 0x9E3779B97F4A7C15ull;
  counter += 0x9E3779B97F4A7C15ull;
  return counter;
}

template <class Key, class Value, class Get>
Value Evaluate(const std::vector<Key>& keys, float t, Value fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().t) return get(keys.front());
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].t) {
      const float span = keys[i].t - keys[i - 1].t;
      const float f = span > 1e-6f ? (t - keys[i - 1].t) / span : 1.0f;
      return get(keys[i - 1]) * (1.0f - f) + get(keys[i]) * f;
    }
  return get(keys.back());
}
}  // namespace

ParticleSystem::ParticleSystem() : random_(NextSeed()) {
  // Nothing to step until the first Play or Emit: a pooled or hidden effect (every enemy's
  // stun stars) is passed over by the frame loop from the start.
  SetUpdateResting(true);
}

ParticleSystem::~ParticleSystem() {
  RenderRegistry<ParticleSystem>::Remove(this);
}

void ParticleSystem::OnEnable() {
  RenderRegistry<ParticleSystem>::Add(this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  RenderRegistry<ParticleSystem>::Remove(this);
  // A deactivated effect starts afresh when it comes back, like a pooled object should.
  Stop(true);
}

void ParticleSystem::Reserve() {
  if (particles_.capacity() != 0) return;
  // Room for what can be alive at once, taken at once rather than doubling as it fills. A
  // burst comes again no sooner than a cycle later (a loop, or a Play once the last one is
  // done), so the bursts of as many cycles as a lifetime spans may still be in the air when
  // the next one fires: a soldier's flame slash lives longer than its cycle.
  const float lifetime = std::max(startLifetime.min, startLifetime.max);
  float expected = rateOverTime * lifetime + 1;
  const float cycles = std::floor(lifetime / std::max(duration, 1e-3f)) + 1;
  for (const Burst& b : bursts) expected += static_cast<float>(std::max(b.count, 0)) * cycles;
  particles_.reserve(static_cast<size_t>(
      std::clamp(expected, 1.0f, static_cast<float>(std::max(maxParticles, 1)))));
}

void ParticleSystem::Play() {
  Reserve();
  InPlaceStableSort(bursts.begin(), bursts.end(),
                    [](const Burst& a, const Burst& b) { return a.time < b.time; });
  if (!emitting_) {
    time_ = 0;
    nextBurst_ = 0;
    emitCarry_ = 0;
  }
  playing_ = true;
  emitting_ = true;
  SetUpdateResting(false);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  emitting_ = false;
  if (clear) Clear();
  RestIfIdle();
}

void ParticleSystem::Clear() {
  particles_.clear();
  RestIfIdle();
}

void ParticleSystem::Emit(int n) {
  for (int i = 0; i < n; ++i) EmitOne();
  if (!particles_.empty()) SetUpdateResting(false);
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  Vector3 pos, dir;
  switch (shape) {
    case ParticleShape::Sphere: {
      // Uniform direction, then a point inside the ball along it.
      const float z = random_.Range(-1.0f, 1.0f), a = random_.Range(0.0f, 2.0f * Mathf::kPi);
      const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      pos = dir * (radius * std::cbrt(random_.Value()));
      break;
    }
    case ParticleShape::Cone: {
      // Leaves the base disc, heading out within the half-angle.
      const float a = random_.Range(0.0f, 2.0f * Mathf::kPi);
      const float rr = radius * std::sqrt(random_.Value());
      pos = {rr * std::cos(a), rr * std::sin(a), 0};
      const float tilt = angle * Mathf::kDeg2Rad * std::sqrt(random_.Value());
      const float b = random_.Range(0.0f, 2.0f * Mathf::kPi);
      dir = {std::sin(tilt) * std::cos(b), std::sin(tilt) * std::sin(b), std::cos(tilt)};
      break;
    }
    case ParticleShape::Box: {
      pos = {random_.Range(-0.5f, 0.5f) * boxSize.x, random_.Range(-0.5f, 0.5f) * boxSize.y,
             random_.Range(-0.5f, 0.5f) * boxSize.z};
      dir = Vector3::forward();
      break;
    }
  }
  p.velocity = dir * Pick(startSpeed);
  p.position = pos;
  if (simulationSpace == ParticleSpace::World && gameObject().alive()) {
    const Transform& t = transform();
    p.position = t.TransformPoint(pos);
    p.velocity = t.TransformDirection(p.velocity);
  }
  p.lifetime = std::max(0.01f, Pick(startLifetime));
  p.size = Pick(startSize);
  p.rotation = Pick(startRotation);
  p.spin = Pick(spin);
  p.color = Color::Lerp(startColorMin, startColorMax, random_.Value());
  particles_.push_back(p);
}

void ParticleSystem::Update() {
  Step(Time::deltaTime(), true);
  RestIfIdle();
}

void ParticleSystem::RestIfIdle() {
  // Nothing alive and nothing to emit: every later step would change nothing until Play or
  // Emit wakes the system, so an army's unplayed effects cost no frame time.
  if (!playing_ && !emitting_ && particles_.empty()) SetUpdateResting(true);
}

void ParticleSystem::Simulate(float dt) {
  Step(dt, false);
}

void ParticleSystem::Step(float dt, bool emit) {
  if (dt < 0) dt = 0;
  // Age and move what is alive.
  Vector3 g = Vector3{0, -9.81f, 0} * gravityModifier;
  if (simulationSpace == ParticleSpace::Local && gravityModifier != 0)
    g = transform().InverseTransformDirection(g);
  const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emit && emitting_) {
    const float cycle = std::max(duration, 1e-3f);
    float remaining = dt;
    // Walk the cycle in pieces so bursts at the cycle's end and loops both fire.
    while (remaining > 0 && emitting_) {
      const float step = std::min(remaining, cycle - time_);
      const float t1 = time_ + step;
      while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= t1)
        Emit(bursts[nextBurst_++].count);
      emitCarry_ += rateOverTime * step;
      const int n = static_cast<int>(emitCarry_);
      emitCarry_ -= n;
      Emit(n);
      time_ = t1;
      remaining -= step;
      if (time_ >= cycle - 1e-6f) {
        if (looping) {
          time_ = 0;
          nextBurst_ = 0;
        } else {
          emitting_ = false;
        }
      }
      if (step <= 0) break;
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::ColorAt(const Particle& p) const {
  const float t = p.lifetime > 0 ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
  const Color k =
      Evaluate(colorOverLifetime, t, Color::white(), [](const ColorKey& key) { return key.c; });
  return p.color * k;
}

float ParticleSystem::SizeAt(const Particle& p) const {
  const float t = p.lifetime > 0 ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
  return p.size * Evaluate(sizeOverLifetime, t, 1.0f, [](const SizeKey& k) { return k.size; });
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == ParticleSpace::World ? p.position
                                                 : transform().TransformPoint(p.position);
}
