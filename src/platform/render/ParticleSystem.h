#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

template <class T>
class RenderRegistry;

enum class ParticleShape { Sphere, Cone, Box };
enum class ParticleSpace { Local, World };

// Camera-facing billboards emitted from a shape. Simulated in Update, so it runs
// the same headless: game code can rely on isPlaying() and particleCount().
class ParticleSystem : public Component {
 public:
  struct Range {
    float min = 1, max = 1;
    Range() = default;
    Range(float v) : min(v), max(v) {}
    Range(float a, float b) : min(a), max(b) {}
  };
  struct Burst {
    float time = 0;  // seconds into the cycle
    int count = 10;
  };
  // Piecewise-linear keys over normalised life (0 born, 1 dead).
  struct ColorKey {
    float t;
    Color c;
  };
  struct SizeKey {
    float t;
    float size;
  };
  struct Particle {
    Vector3 position, velocity;  // in the simulation space
    float age = 0, lifetime = 1;
    float size = 1, rotation = 0, spin = 0;
    Color color;
  };

  // Main
  float duration = 1.0f;
  bool looping = true;
  bool playOnAwake = true;  // plays whenever the object is activated
  Range startLifetime{1.0f};
  Range startSpeed{5.0f};
  Range startSize{0.5f};
  Range startRotation{0.0f};  // degrees
  Range spin{0.0f};           // degrees per second
  Color startColorMin = Color::white(), startColorMax = Color::white();
  float gravityModifier = 0;  // times 9.81 down
  float drag = 0;             // fraction of speed lost per second
  ParticleSpace simulationSpace = ParticleSpace::Local;
  int maxParticles = 500;
  // Emission
  float rateOverTime = 10;
  std::vector<Burst> bursts;
  // Shape: emitted from the volume, moving outwards (sphere, box) or along the cone.
  ParticleShape shape = ParticleShape::Cone;
  float radius = 0.5f;
  float angle = 25.0f;  // cone half-angle, degrees; the cone opens along +z
  Vector3 boxSize{1, 1, 1};
  // Over lifetime (empty: constant)
  std::vector<ColorKey> colorOverLifetime;  // multiplies the start colour
  std::vector<SizeKey> sizeOverLifetime;    // multiplies the start size
  // Drawing
  bool additive = false;  // light-like effects (flames, sparks) add up instead of covering
  float softness = 0.5f;  // 0: hard disc, 1: soft puff

  void Play();
  // Stops emitting; live particles fade out unless cleared.
  void Stop(bool clear = false);
  void Clear();
  // Emits n particles at once, playing or not.
  void Emit(int n);
  // Advances the simulation without emitting a frame's worth (tests, prewarm).
  void Simulate(float dt);

  // From Play() until Stop(), or for a non-looping system until its cycle is over
  // and the last particle has died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  Color ColorAt(const Particle& p) const;
  float SizeAt(const Particle& p) const;
  // World position of a particle, whatever the simulation space.
  Vector3 WorldPosition(const Particle& p) const;
  void SetSeed(uint64_t seed) { random_.Seed(seed); }

  // Takes the particle buffer now (Play does on first use): a game calls it for its pooled
  // effects once they are built, so that an effect's first play in a fight allocates nothing.
  void Reserve();

  ParticleSystem();
  ~ParticleSystem() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  friend class RenderRegistry<ParticleSystem>;
  void Step(float dt, bool emit);
  void RestIfIdle();
  void EmitOne();
  float Pick(const Range& r) { return random_.Range(r.min, r.max); }

  int registryIndex_ = -1;
  std::vector<Particle> particles_;
  RandomEngine random_;
  bool playing_ = false, emitting_ = false;
  float time_ = 0;       // into the current cycle
  float emitCarry_ = 0;  // fractional particles owed by the rate
  size_t nextBurst_ = 0;
};
