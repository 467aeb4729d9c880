#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/math/PortableMath.h"

// The building blocks are few: partial-based tones with pitch curves (sines summed into bells,
// strings, brass), filtered noise with moving cutoffs (whooshes, blasts, flames), and envelopes.
// Effects render into one float track; the music into two, with every note wrapped around the
// loop so the end flows into the start exactly.
namespace {

constexpr float kRate = static_cast<float>(SoundSynth::kSampleRate);
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

using Curve = std::function<float(float)>;
using Track = std::vector<float>;

// Where a voice writes: one track, or two with pan gains.
struct Sink {
  Track* left;
  Track* right = nullptr;
  float leftGain = 1.0f;
  float rightGain = 0.0f;
  void Add(size_t i, float v) const {
    if (i < left->size()) (*left)[i] += v * leftGain;
    if (right && i < right->size()) (*right)[i] += v * rightGain;
  }
};

Sink Mono(Track& t) {
  return Sink{&t};
}

// Constant-power pan, -1 left to +1 right.
Sink Panned(Track& l, Track& r, float pan) {
  const float a = (pan + 1.0f) * 0.25f * kPi;
  return Sink{&l, &r, std::cos(a), std::sin(a)};
}

size_t Samples(float seconds) {
  return static_cast<size_t>(std::lround(seconds * kRate));
}

class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  // Uniform in [-1, 1).
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
  float Unit() { return (Next() + 1.0f) * 0.5f; }

 private:
  uint32_t state_;
};

// Seeds from the clip name plus a layer number, so layers differ and clips never share noise.
uint32_t Seed(std::string_view name, uint32_t layer) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return (h ^ (layer * 0x9e3779b9u)) | 1u;
}

// State-variable filter in the trapezoidal form: stays stable when its cutoff sweeps fast.
class Svf {
 public:
  enum Mode { Low, Band, High };
  float Run(float x, float cutoff, float q, Mode mode) {
    const float g = std::tan(kPi * std::clamp(cutoff, 10.0f, 0.45f * kRate) / kRate);
    const float k = 1.0f / std::max(q, 0.05f);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float v3 = x - ic2_;
    const float v1 = a1 * ic1_ + a2 * v3;
    const float v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    if (mode == Low) return v2;
    if (mode == Band) return v1;
    return x - k * v1 - v2;
  }

 private:
  float ic1_ = 0, ic2_ = 0;
};

// ----------------------------------------------------------------- curves

Curve Const(float v) {
  return [v](float) { return v; };
}

// Exponential glide from a to b over `time` seconds, then b.
Curve Glide(float a, float b, float time) {
  return [a, b, time](float t) {
    const float x = std::clamp(t / time, 0.0f, 1.0f);
    return a * std::pow(b / a, x);
  };
}

// Linear ramp up over `attack`, then exponential decay with time constant `tau`.
Curve Perc(float attack, float tau) {
  return [attack, tau](float t) {
    if (t < 0) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
  };
}

// Ramp up over `attack`, hold until `hold`, cosine fade to zero over `release`.
Curve Gate(float attack, float hold, float release) {
  return [attack, hold, release](float t) {
    if (t < 0) return 0.0f;
    float v = t < attack ? t / attack : 1.0f;
    if (t > hold) {
      const float x = (t - hold) / release;
      v *= x >= 1.0f ? 0.0f : 0.5f + 0.5f * std::cos(kPi * x);
    }
    return v;
  };
}

// sin² swell that peaks at `peak` and is back at zero at `length`.
Curve Swell(float peak, float length) {
  return [peak, length](float t) {
    if (t <= 0 || t >= length) return 0.0f;
    const float x = t < peak ? 0.5f * t / peak : 0.5f + 0.5f * (t - peak) / (length - peak);
    const float s = std::sin(kPi * x);
    return s * s;
  };
}

Curve Times(Curve a, Curve b) {
  return [a = std::move(a), b = std::move(b)](float t) { return a(t) * b(t); };
}

// Pitch with vibrato that fades in after `delay`.
Curve Vibrato(Curve pitch, float rate, float depth, float delay) {
  return [pitch = std::move(pitch), rate, depth, delay](float t) {
    const float d = t < delay ? 0.0f : depth * std::min(1.0f, (t - delay) / 0.2f);
    return pitch(t) * (1.0f + d * std::sin(kTwoPi * rate * t));
  };
}

// ----------------------------------------------------------------- voices

struct Partial {
  float ratio;
  float amp;
  float tau = 0;  // own extra decay, 0 for none
};

std::vector<Partial> Harmonics(int count, float rolloff, bool oddOnly = false) {
  std::vector<Partial> p;
  for (int k = 1, n = 0; n < count; ++k) {
    if (oddOnly && k % 2 == 0) continue;
    p.push_back({static_cast<float>(k), 1.0f / std::pow(static_cast<float>(k), rolloff)});
    ++n;
  }
  return p;
}

// A pitched voice: partials over a pitch curve, shaped by an envelope. Partials above 0.45 of the
// sample rate are left out, so sweeps never alias.
void AddTone(const Sink& out, float start, float length, const Curve& pitch, const Curve& env,
             const std::vector<Partial>& partials, float amp) {
  const size_t first = Samples(start);
  const size_t count = Samples(length);
  std::vector<float> phase(partials.size(), 0.0f);
  for (size_t n = 0; n < count; ++n) {
    const float t = static_cast<float>(n) / kRate;
    const float e = env(t) * amp;
    const float f = pitch(t);
    float v = 0;
    for (size_t p = 0; p < partials.size(); ++p) {
      const Partial& pa = partials[p];
      const float fp = f * pa.ratio;
      if (fp < 0.45f * kRate) {
        float a = pa.amp;
        if (pa.tau > 0) a *= std::exp(-t / pa.tau);
        v += a * std::sin(phase[p]);
      }
      phase[p] += kTwoPi * fp / kRate;
      if (phase[p] > kTwoPi) phase[p] -= kTwoPi;
    }
    out.Add(first + n, v * e);
  }
}

// Filtered noise with a moving cutoff; `poles` runs the filter twice for a steeper slope.
void AddNoise(const Sink& out, float start, float length, uint32_t seed, Svf::Mode mode,
              const Curve& cutoff, float q, const Curve& env, float amp, int poles = 1) {
  Noise noise(seed);
  Svf a, b;
  const size_t first = Samples(start);
  const size_t count = Samples(length);
  for (size_t n = 0; n < count; ++n) {
    const float t = static_cast<float>(n) / kRate;
    const float fc = cutoff(t);
    float v = a.Run(noise.Next(), fc, q, mode);
    if (poles > 1) v = b.Run(v, fc, q, mode);
    out.Add(first + n, v * env(t) * amp);
  }
}

// Sparse clicks through a resonant band: crackle of fire, splinters, grit.
void AddCrackle(const Sink& out, float start, float length, uint32_t seed, float density,
                const Curve& env, float centre, float q, float amp) {
  Noise noise(seed);
  Svf f;
  const size_t first = Samples(start);
  const size_t count = Samples(length);
  const float chance = density / kRate;
  for (size_t n = 0; n < count; ++n) {
    const float t = static_cast<float>(n) / kRate;
    const float kick = noise.Unit() < chance ? noise.Next() : 0.0f;
    out.Add(first + n, f.Run(kick * 8.0f, centre, q, Svf::Band) * env(t) * amp);
  }
}

// The snap that opens a blow or a shot: a short burst of high-passed noise, the clip's first
// noise layer, with a percussive envelope of its own.
void AddCrack(Track& t, std::string_view n, float length, float cutoff, float attack, float decay,
              float amp) {
  AddNoise(Mono(t), 0, length, Seed(n, 1), Svf::High, Const(cutoff), 0.7f, Perc(attack, decay),
           amp);
}

// The game's own power: a compiler turns pow(2, x) into the C library's exp2, whose last bit
// differs between machines (and which the browser build's optimised link cannot take in late).
float NoteHz(int midi) {
  return 440.0f * PortableMath::Pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

// ------------------------------------------------------------ finishing

// A short fade at the very end guarantees the last sample is silence: no click when a clip
// ends early or a pooled voice is reused.
void FadeEnd(Track& t, float seconds = 0.004f) {
  const size_t n = std::min(t.size(), Samples(seconds));
  for (size_t i = 0; i < n; ++i) {
    const float x = static_cast<float>(i + 1) / static_cast<float>(n);
    t[t.size() - n + i] *= 0.5f + 0.5f * std::cos(kPi * x);
  }
}

// Removes the slow drift a swept sine or low rumble leaves behind (one-pole high-pass at 20 Hz).
void RemoveDc(Track& t) {
  const float r = std::exp(-kTwoPi * 20.0f / kRate);
  float prevIn = 0, prevOut = 0;
  for (float& v : t) {
    const float y = v - prevIn + r * prevOut;
    prevIn = v;
    prevOut = y;
    v = y;
  }
}

std::vector<int16_t> Quantise(const std::vector<const Track*>& channels) {
  float peak = 0;
  for (const Track* t : channels)
    for (float v : *t) peak = std::max(peak, std::fabs(v));
  const float scale = peak > 0 ? SoundSynth::kPeak * 32767.0f / peak : 0.0f;
  const size_t frames = channels.front()->size();
  std::vector<int16_t> out(frames * channels.size());
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < channels.size(); ++c)
      out[i * channels.size() + c] = static_cast<int16_t>(std::lrint((*channels[c])[i] * scale));
  return out;
}

// --------------------------------------------------------------- effects
// Each effect is a few layers; lengths are chosen so every layer has died away before the end.

Track CardPick(std::string_view n) {
  Track t(Samples(0.14f));
  // A rising blip: the card lifts.
  AddTone(Mono(t), 0, 0.14f, Glide(520, 1040, 0.05f), Perc(0.003f, 0.03f), {{1, 1}, {2, 0.3f}},
          0.6f);
  // The flick of card stock.
  AddNoise(Mono(t), 0, 0.08f, Seed(n, 1), Svf::Band, Const(3500), 1.5f, Perc(0.001f, 0.01f), 0.7f);
  return t;
}

Track CardDrop(std::string_view n) {
  Track t(Samples(0.22f));
  AddTone(Mono(t), 0, 0.22f, Glide(240, 150, 0.06f), Perc(0.002f, 0.04f), {{1, 1}, {2, 0.25f}},
          0.8f);
  AddNoise(Mono(t), 0, 0.1f, Seed(n, 1), Svf::Low, Const(1200), 0.8f, Perc(0.001f, 0.015f), 0.9f);
  AddTone(Mono(t), 0, 0.06f, Const(1600), Perc(0.001f, 0.008f), {{1, 1}}, 0.15f);
  return t;
}

// Struck-bell partials: the slightly stretched ratios make it ring rather than beep.
const std::vector<Partial>& Bell() {
  static const std::vector<Partial> p = {
      {1.0f, 1.0f, 0.6f}, {2.0f, 0.5f, 0.35f}, {2.76f, 0.35f, 0.22f}, {4.07f, 0.2f, 0.12f}};
  return p;
}

Track MergeChime(std::string_view) {
  Track t(Samples(1.1f));
  const int notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7: a bright major arpeggio
  for (int i = 0; i < 4; ++i) {
    const float at = 0.065f * static_cast<float>(i);
    AddTone(Mono(t), at, 1.1f - at, Const(NoteHz(notes[i])), Perc(0.002f, 0.25f), Bell(),
            i == 3 ? 0.8f : 0.55f);
  }
  return t;
}

Track RerollShuffle(std::string_view n) {
  Track t(Samples(0.5f));
  Noise jitter(Seed(n, 99));
  // A riffle: quick card ticks over a soft brush of air.
  for (int i = 0; i < 7; ++i) {
    const float at = 0.02f + 0.055f * static_cast<float>(i) + 0.008f * jitter.Next();
    const float centre = 2500.0f + 2000.0f * jitter.Unit();
    AddNoise(Mono(t), at, 0.06f, Seed(n, 1 + static_cast<uint32_t>(i)), Svf::Band, Const(centre),
             2.0f, Perc(0.001f, 0.012f), 0.6f + 0.4f * jitter.Unit());
  }
  AddNoise(Mono(t), 0, 0.48f, Seed(n, 50), Svf::Band, Const(1500), 0.8f, Swell(0.2f, 0.48f), 0.15f);
  return t;
}

Track CatapultCreak(std::string_view n) {
  Track t(Samples(0.75f));
  // Wood under strain sticks and slips: an uneven click train rising in rate, ringing through
  // the resonances of the arm.
  Track excite(t.size(), 0.0f);
  Noise jitter(Seed(n, 1));
  float at = 0.02f;
  while (at < 0.7f) {
    const size_t i = Samples(at);
    if (i < excite.size()) excite[i] = 0.6f + 0.4f * jitter.Unit();
    const float rate = 22.0f + 45.0f * (at / 0.7f);
    at += (1.0f / rate) * (0.7f + 0.6f * jitter.Unit());
  }
  Svf body, mid, high;
  const Curve env = Gate(0.15f, 0.5f, 0.22f);
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = excite[i];
    const float v = body.Run(x, 320, 5, Svf::Band) + 0.8f * mid.Run(x, 680, 9, Svf::Band) +
                    0.5f * high.Run(x, 1450, 7, Svf::Band);
    t[i] = v * env(static_cast<float>(i) / kRate);
  }
  return t;
}

Track CatapultThump(std::string_view n) {
  Track t(Samples(0.55f));
  AddTone(Mono(t), 0, 0.55f, Glide(95, 42, 0.25f), Perc(0.002f, 0.13f), {{1, 1}, {2, 0.2f}}, 1.0f);
  AddNoise(Mono(t), 0, 0.2f, Seed(n, 1), Svf::Band, Const(420), 3, Perc(0.001f, 0.03f), 1.4f);
  AddNoise(Mono(t), 0, 0.05f, Seed(n, 2), Svf::High, Const(3000), 0.7f, Perc(0.0005f, 0.007f),
           0.3f);
  return t;
}

Track Whoosh(std::string_view n) {
  Track t(Samples(0.65f));
  // The band sweeps up and back down as the body passes: a cheap Doppler.
  const Curve cutoff = [](float x) {
    const float s = std::sin(kPi * std::clamp(x / 0.62f, 0.0f, 1.0f));
    return 350.0f + 1500.0f * s * s;
  };
  AddNoise(Mono(t), 0, 0.65f, Seed(n, 1), Svf::Band, cutoff, 1.2f, Swell(0.3f, 0.62f), 1.0f, 2);
  AddNoise(Mono(t), 0, 0.65f, Seed(n, 2), Svf::Low, Const(500), 0.7f, Swell(0.3f, 0.62f), 0.4f);
  return t;
}

Track LandingThud(std::string_view n) {
  Track t(Samples(0.35f));
  AddTone(Mono(t), 0, 0.35f, Glide(80, 38, 0.12f), Perc(0.002f, 0.08f), {{1, 1}}, 1.0f);
  AddNoise(Mono(t), 0, 0.25f, Seed(n, 1), Svf::Low, Const(500), 0.8f, Perc(0.001f, 0.04f), 1.2f, 2);
  AddNoise(Mono(t), 0.005f, 0.12f, Seed(n, 2), Svf::Band, Const(2500), 1.2f, Perc(0.001f, 0.02f),
           0.15f);
  return t;
}

Track SwordClash(std::string_view n) {
  Track t(Samples(0.55f));
  // Inharmonic partials, each doubled a few hertz apart so the ring beats like struck steel.
  const float freqs[] = {1870, 2950, 4410, 5230, 6980, 8130};
  const float amps[] = {1.0f, 0.8f, 0.6f, 0.5f, 0.35f, 0.25f};
  const float taus[] = {0.16f, 0.12f, 0.1f, 0.08f, 0.06f, 0.05f};
  std::vector<Partial> partials;
  for (int i = 0; i < 6; ++i) {
    partials.push_back({freqs[i] / 1000.0f, amps[i], taus[i]});
    partials.push_back({(freqs[i] + 3.5f) / 1000.0f, amps[i] * 0.6f, taus[i]});
  }
  AddTone(Mono(t), 0, 0.55f, Const(1000), Perc(0.0005f, 10.0f), partials, 0.25f);
  AddCrack(t, n, 0.06f, 2000, 0.0005f, 0.01f, 0.8f);
  return t;
}

Track SwordHit(std::string_view n) {
  Track t(Samples(0.25f));
  AddNoise(Mono(t), 0, 0.2f, Seed(n, 1), Svf::Low, Glide(1800, 400, 0.08f), 0.9f,
           Perc(0.001f, 0.035f), 1.2f);
  AddTone(Mono(t), 0, 0.25f, Glide(160, 90, 0.08f), Perc(0.002f, 0.045f), {{1, 1}}, 0.6f);
  AddTone(Mono(t), 0, 0.1f, Const(3200), Perc(0.0005f, 0.015f), {{1, 1}, {1.47f, 0.5f}}, 0.12f);
  return t;
}

Track HammerThump(std::string_view n) {
  Track t(Samples(0.5f));
  AddTone(Mono(t), 0, 0.5f, Glide(110, 50, 0.15f), Perc(0.002f, 0.11f), {{1, 1}, {2, 0.15f}}, 1.0f);
  AddNoise(Mono(t), 0, 0.25f, Seed(n, 1), Svf::Low, Const(700), 0.8f, Perc(0.001f, 0.045f), 1.1f,
           2);
  AddTone(Mono(t), 0, 0.4f, Const(780), Perc(0.001f, 0.1f),
          {{1, 1, 0.12f}, {1.69f, 0.7f, 0.09f}, {2.71f, 0.5f, 0.06f}}, 0.22f);
  return t;
}

Track BowTwang(std::string_view n) {
  Track t(Samples(0.7f));
  // A plucked string: upper harmonics die first, and the pitch sags as the string settles.
  std::vector<Partial> string;
  for (int k = 1; k <= 12; ++k) {
    const float kf = static_cast<float>(k);
    string.push_back({kf, 1.0f / kf, 0.2f / std::pow(kf, 0.7f)});
  }
  AddTone(Mono(t), 0, 0.7f, Glide(215, 190, 0.12f), Perc(0.001f, 10.0f), string, 0.6f);
  AddCrack(t, n, 0.03f, 2500, 0.0005f, 0.004f, 0.5f);
  AddNoise(Mono(t), 0.03f, 0.3f, Seed(n, 2), Svf::Band, Glide(1600, 900, 0.25f), 1.5f,
           Swell(0.08f, 0.27f), 0.2f);
  return t;
}

// A small arm's round in four layers: the crack, the report's body of filtered noise, a falling
// thump and, where it has a level, the shot rolling back off the field.
struct Gunshot {
  float length;
  struct {
    float length, cutoff, decay;
  } crack;
  struct {
    Svf::Mode mode;
    float length, cutoff, q, decay, amp;
  } body;
  struct {
    float length, from, to, glide, decay, amp;
  } thump;
  struct {
    float start, length, cutoff, attack, decay, amp;
  } roll;
};

// The rifle's full crack with its long roll.
constexpr Gunshot kRifleShot = {0.5f,
                                {0.05f, 1500, 0.006f},
                                {Svf::Low, 0.25f, 900, 0.7f, 0.045f, 0.9f},
                                {0.3f, 140, 60, 0.08f, 0.05f, 0.6f},
                                {0.02f, 0.48f, 600, 0.01f, 0.1f, 0.25f}};
// A small arm: a sharp pop and a short tail, lighter than the rifle.
constexpr Gunshot kBulletShot = {0.3f,
                                 {0.03f, 2200, 0.004f},
                                 {Svf::Band, 0.15f, 1200, 0.9f, 0.025f, 0.8f},
                                 {0.12f, 220, 110, 0.04f, 0.02f, 0.4f},
                                 {0.01f, 0.28f, 700, 0.005f, 0.05f, 0.2f}};
// One round of a burst: short enough that a volley stays a rattle, not a roar, so no roll.
constexpr Gunshot kMgShot = {0.14f,
                             {0.02f, 2000, 0.003f},
                             {Svf::Band, 0.1f, 900, 1.0f, 0.015f, 0.9f},
                             {0.08f, 160, 90, 0.03f, 0.015f, 0.5f},
                             {}};

Track Shot(std::string_view n, const Gunshot& g) {
  Track t(Samples(g.length));
  AddCrack(t, n, g.crack.length, g.crack.cutoff, 0.0003f, g.crack.decay, 1.0f);
  AddNoise(Mono(t), 0, g.body.length, Seed(n, 2), g.body.mode, Const(g.body.cutoff), g.body.q,
           Perc(0.0005f, g.body.decay), g.body.amp);
  AddTone(Mono(t), 0, g.thump.length, Glide(g.thump.from, g.thump.to, g.thump.glide),
          Perc(0.001f, g.thump.decay), {{1, 1}}, g.thump.amp);
  if (g.roll.amp > 0)
    AddNoise(Mono(t), g.roll.start, g.roll.length, Seed(n, 3), Svf::Low, Const(g.roll.cutoff), 0.7f,
             Perc(g.roll.attack, g.roll.decay), g.roll.amp);
  return t;
}

Track RifleCrack(std::string_view n) {
  return Shot(n, kRifleShot);
}

Track RocketLaunch(std::string_view n) {
  Track t(Samples(1.0f));
  AddNoise(Mono(t), 0, 0.15f, Seed(n, 1), Svf::Low, Const(1500), 0.8f, Perc(0.001f, 0.03f), 0.9f);
  // Exhaust hiss climbing as it speeds away, with a whistle on top.
  AddNoise(Mono(t), 0, 1.0f, Seed(n, 2), Svf::Band, Glide(600, 3500, 0.9f), 0.8f,
           Gate(0.05f, 0.6f, 0.38f), 0.8f);
  AddTone(Mono(t), 0, 1.0f, Glide(300, 1400, 0.9f), Gate(0.15f, 0.6f, 0.38f), {{1, 1}, {2, 0.2f}},
          0.12f);
  AddNoise(Mono(t), 0, 0.9f, Seed(n, 3), Svf::Low, Const(200), 0.7f, Perc(0.01f, 0.2f), 0.6f);
  return t;
}

Track Explosion(std::string_view n) {
  Track t(Samples(1.5f));
  AddTone(Mono(t), 0, 1.2f, Glide(70, 30, 0.3f), Perc(0.002f, 0.22f), {{1, 1}}, 1.0f);
  // The blast darkens as it spreads: cutoff falls from bright to a rumble.
  AddNoise(Mono(t), 0, 1.5f, Seed(n, 1), Svf::Low, Glide(4000, 150, 1.1f), 0.9f,
           Perc(0.002f, 0.28f), 1.3f, 2);
  AddCrackle(Mono(t), 0.03f, 0.8f, Seed(n, 2), 120.0f, Perc(0.01f, 0.18f), 2000, 2, 0.4f);
  AddNoise(Mono(t), 0, 1.5f, Seed(n, 3), Svf::Low, Const(120), 0.7f, Perc(0.02f, 0.3f), 0.7f);
  return t;
}

Track FlameRoar(std::string_view n) {
  Track t(Samples(1.0f));
  // Flicker: slow random motion of the loudness, as a flame breathes.
  Track flicker(t.size());
  Noise slow(Seed(n, 9));
  Svf smooth;
  for (float& v : flicker) v = smooth.Run(slow.Next(), 12, 0.7f, Svf::Low);
  float most = 1e-6f;
  for (float v : flicker) most = std::max(most, std::fabs(v));
  for (float& v : flicker) v /= most;
  const Curve gate = Gate(0.12f, 0.7f, 0.28f);
  const Curve env = [&flicker, gate](float x) {
    const size_t i = std::min(flicker.size() - 1, Samples(x));
    return gate(x) * (0.7f + 0.3f * flicker[i]);
  };
  AddNoise(Mono(t), 0, 1.0f, Seed(n, 1), Svf::Low, Const(900), 0.7f, env, 1.0f, 2);
  AddNoise(Mono(t), 0, 1.0f, Seed(n, 2), Svf::Band, Const(350), 0.7f, env, 0.7f);
  AddCrackle(Mono(t), 0.05f, 0.85f, Seed(n, 3), 40.0f, gate, 3000, 3, 0.25f);
  return t;
}

Track Coin(std::string_view) {
  Track t(Samples(0.45f));
  // The classic two-note pickup, B5 then E6, on a soft square.
  const std::vector<Partial> square = Harmonics(4, 1.0f, true);
  AddTone(Mono(t), 0, 0.08f, Const(NoteHz(83)), Gate(0.001f, 0.07f, 0.006f), square, 0.45f);
  AddTone(Mono(t), 0.075f, 0.37f, Const(NoteHz(88)), Perc(0.001f, 0.1f), square, 0.45f);
  AddTone(Mono(t), 0.075f, 0.3f, Const(NoteHz(100)), Perc(0.001f, 0.05f), {{1, 1}}, 0.1f);
  return t;
}

// Brass: a saw-like stack whose upper harmonics swell in after the onset.
void AddBrass(const Sink& out, float start, float length, float hz, float amp, float vibrato) {
  std::vector<Partial> stack;
  for (int k = 1; k <= 10; ++k) {
    const float kf = static_cast<float>(k);
    stack.push_back({kf, 1.0f / kf});
  }
  const Curve env = Gate(0.02f, length - 0.08f, 0.08f);
  const Curve pitch = vibrato > 0 ? Vibrato(Const(hz), 5.5f, vibrato, 0.15f) : Curve(Const(hz));
  AddTone(out, start, length, pitch, env, stack, amp * 0.55f);
  // The darker body under it keeps the blend warm.
  AddTone(out, start, length, pitch, env, {{1, 1}, {2, 0.3f}}, amp * 0.45f);
}

Track WinFanfare(std::string_view n) {
  Track t(Samples(2.2f));
  // G4 C5 E5 G5, E5, then G5 held over a full C major chord.
  struct Note {
    int midi;
    float at, length;
  };
  const Note lead[] = {{67, 0.0f, 0.16f}, {72, 0.15f, 0.16f}, {76, 0.3f, 0.16f},
                       {79, 0.45f, 0.3f}, {76, 0.75f, 0.16f}, {79, 0.9f, 1.28f}};
  for (const Note& note : lead)
    AddBrass(Mono(t), note.at, note.length, NoteHz(note.midi), 0.5f, note.length > 1 ? 0.006f : 0);
  for (int midi : {60, 64, 67, 72}) AddBrass(Mono(t), 0.9f, 1.28f, NoteHz(midi), 0.22f, 0);
  // Timpani hit under the final chord, and a cymbal wash.
  AddTone(Mono(t), 0.9f, 0.8f, Glide(98, 90, 0.2f), Perc(0.003f, 0.25f), {{1, 1}, {1.5f, 0.3f}},
          0.5f);
  AddNoise(Mono(t), 0.9f, 1.28f, Seed(n, 1), Svf::High, Const(6000), 0.7f, Perc(0.002f, 0.45f),
           0.12f);
  return t;
}

Track LoseSting(std::string_view) {
  Track t(Samples(1.9f));
  // The sad trombone: three falling half steps, the last one held and wobbling.
  const int notes[] = {67, 66, 65};
  for (int i = 0; i < 3; ++i)
    AddBrass(Mono(t), 0.38f * static_cast<float>(i), 0.36f, NoteHz(notes[i]), 0.5f, 0);
  const float at = 1.14f;
  const float length = 0.74f;
  std::vector<Partial> stack;
  for (int k = 1; k <= 8; ++k)
    stack.push_back({static_cast<float>(k), 1.0f / static_cast<float>(k)});
  const Curve pitch = Vibrato(Glide(NoteHz(64), NoteHz(63), 0.7f), 6.0f, 0.018f, 0.1f);
  AddTone(Mono(t), at, length, pitch, Gate(0.02f, length - 0.25f, 0.25f), stack, 0.5f);
  return t;
}

Track ButtonClick(std::string_view n) {
  Track t(Samples(0.06f));
  AddNoise(Mono(t), 0, 0.02f, Seed(n, 1), Svf::Band, Const(4000), 1.0f, Perc(0.0003f, 0.003f),
           0.6f);
  AddTone(Mono(t), 0, 0.06f, Glide(1800, 1200, 0.02f), Perc(0.0005f, 0.01f), {{1, 1}}, 0.7f);
  return t;
}

Track SpearThrust(std::string_view n) {
  Track t(Samples(0.3f));
  // A fast thrust: a tight rising swish, then the point going home.
  AddNoise(Mono(t), 0, 0.14f, Seed(n, 1), Svf::Band, Glide(900, 3800, 0.12f), 2.0f,
           Swell(0.09f, 0.13f), 0.9f, 2);
  AddNoise(Mono(t), 0.11f, 0.15f, Seed(n, 2), Svf::Low, Const(900), 0.8f, Perc(0.001f, 0.025f),
           1.0f);
  AddTone(Mono(t), 0.11f, 0.18f, Glide(190, 110, 0.06f), Perc(0.001f, 0.035f), {{1, 1}}, 0.5f);
  return t;
}

Track AxeChop(std::string_view n) {
  Track t(Samples(0.35f));
  // A blade biting into wood and leather: a bright crack on a dull, short body.
  AddCrack(t, n, 0.04f, 2500, 0.0004f, 0.006f, 0.9f);
  AddNoise(Mono(t), 0, 0.25f, Seed(n, 2), Svf::Band, Glide(1400, 500, 0.1f), 1.4f,
           Perc(0.001f, 0.04f), 1.2f);
  AddTone(Mono(t), 0, 0.3f, Glide(210, 120, 0.08f), Perc(0.001f, 0.05f), {{1, 1}, {2.4f, 0.3f}},
          0.6f);
  return t;
}

Track ClubBonk(std::string_view n) {
  Track t(Samples(0.35f));
  // Hollow wood: two inharmonic modes that die fast, over a soft thud.
  AddTone(Mono(t), 0, 0.35f, Glide(260, 200, 0.05f), Perc(0.001f, 0.06f),
          {{1, 1, 0.07f}, {2.32f, 0.6f, 0.04f}, {4.1f, 0.25f, 0.02f}}, 0.8f);
  AddNoise(Mono(t), 0, 0.15f, Seed(n, 1), Svf::Low, Const(600), 0.8f, Perc(0.001f, 0.03f), 0.9f);
  return t;
}

Track TorchSwoosh(std::string_view n) {
  Track t(Samples(0.5f));
  // A burning brand swung through the air: a low roaring swish with sparks in it.
  AddNoise(Mono(t), 0, 0.45f, Seed(n, 1), Svf::Band, Glide(400, 1200, 0.2f), 0.9f,
           Swell(0.12f, 0.42f), 1.0f, 2);
  AddNoise(Mono(t), 0, 0.45f, Seed(n, 2), Svf::Low, Const(300), 0.7f, Swell(0.15f, 0.42f), 0.5f);
  AddCrackle(Mono(t), 0.02f, 0.4f, Seed(n, 3), 80.0f, Swell(0.12f, 0.38f), 3500, 3, 0.35f);
  return t;
}

Track BulletShot(std::string_view n) {
  return Shot(n, kBulletShot);
}

Track MgShot(std::string_view n) {
  return Shot(n, kMgShot);
}

Track VehicleGun(std::string_view n) {
  Track t(Samples(0.8f));
  // A turret cannon: a deep boom with a metallic ring of the barrel.
  AddCrack(t, n, 0.05f, 1200, 0.0003f, 0.008f, 1.0f);
  AddTone(Mono(t), 0, 0.6f, Glide(110, 45, 0.2f), Perc(0.001f, 0.12f), {{1, 1}, {2, 0.2f}}, 1.0f);
  AddNoise(Mono(t), 0, 0.7f, Seed(n, 2), Svf::Low, Glide(2500, 200, 0.5f), 0.8f,
           Perc(0.001f, 0.13f), 1.0f, 2);
  AddTone(Mono(t), 0.005f, 0.5f, Const(620), Perc(0.001f, 0.12f),
          {{1, 1, 0.15f}, {2.63f, 0.5f, 0.08f}}, 0.12f);
  return t;
}

Track ExplosionLike(std::string_view n, float length, float brightness, float body) {
  Track t(Samples(length));
  AddTone(Mono(t), 0, length * 0.8f, Glide(85, 32, 0.25f), Perc(0.002f, 0.16f * body), {{1, 1}},
          1.0f);
  AddNoise(Mono(t), 0, length, Seed(n, 1), Svf::Low, Glide(brightness, 150, length * 0.7f), 0.9f,
           Perc(0.001f, 0.18f * body), 1.3f, 2);
  AddCrackle(Mono(t), 0.02f, length * 0.5f, Seed(n, 2), 150.0f, Perc(0.005f, 0.1f), 2500, 2, 0.4f);
  return t;
}

Track MineBlast(std::string_view n) {
  // Sharper and shorter than a shell: earth thrown up more than fire.
  Track t = ExplosionLike(n, 1.0f, 6000, 0.8f);
  AddNoise(Mono(t), 0.05f, 0.8f, Seed(n, 4), Svf::Band, Const(800), 1.0f, Perc(0.02f, 0.15f), 0.4f);
  return t;
}

Track StoneImpact(std::string_view n) {
  Track t(Samples(1.1f));
  // A boulder landing: a huge low thud and gravel settling after it.
  AddTone(Mono(t), 0, 0.9f, Glide(70, 30, 0.3f), Perc(0.002f, 0.2f), {{1, 1}, {1.5f, 0.3f}}, 1.0f);
  AddNoise(Mono(t), 0, 0.5f, Seed(n, 1), Svf::Low, Const(500), 0.8f, Perc(0.001f, 0.07f), 1.3f, 2);
  AddCrackle(Mono(t), 0.05f, 0.9f, Seed(n, 2), 90.0f, Perc(0.05f, 0.2f), 2800, 2, 0.35f);
  return t;
}

Track PropBreak(std::string_view n) {
  Track t(Samples(0.7f));
  // Planks giving way: a crack, splinters, and the pieces hitting the ground.
  AddCrack(t, n, 0.05f, 1800, 0.0004f, 0.008f, 1.0f);
  AddCrackle(Mono(t), 0, 0.5f, Seed(n, 2), 260.0f, Perc(0.002f, 0.12f), 1800, 4, 0.8f);
  AddTone(Mono(t), 0, 0.4f, Glide(170, 90, 0.1f), Perc(0.001f, 0.07f), {{1, 1}, {2.2f, 0.3f}},
          0.6f);
  AddNoise(Mono(t), 0.2f, 0.45f, Seed(n, 3), Svf::Low, Const(700), 0.8f, Perc(0.002f, 0.05f), 0.5f);
  return t;
}

Track VehicleEngine(std::string_view n) {
  // A loop: a growling four-stroke idle. Every part repeats a whole number of times in the clip's
  // length, so the loop point cannot be heard.
  const float length = 1.0f;
  Track t(Samples(length));
  const float firing = 24.0f;  // pulses a second, whole per loop
  std::vector<Partial> growl;
  for (int k = 1; k <= 8; ++k)
    growl.push_back({static_cast<float>(k), 1.0f / static_cast<float>(k)});
  AddTone(Mono(t), 0, length, Const(firing * 2), Const(1.0f), growl, 0.6f);
  // Amplitude pulsing at the firing rate, and a filtered rumble under it.
  Noise noise(Seed(n, 1));
  Svf rumble;
  const size_t fade = Samples(0.05f);
  Track noiseTrack(t.size() + fade);
  for (float& v : noiseTrack) v = rumble.Run(noise.Next(), 220, 0.8f, Svf::Low);
  // The noise runs on past the end; that overhang is cross-faded into the start, so the start
  // continues the end exactly.
  for (size_t i = 0; i < fade; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(fade);
    noiseTrack[i] = noiseTrack[i] * x + noiseTrack[t.size() + i] * (1 - x);
  }
  for (size_t i = 0; i < t.size(); ++i) {
    const float time = static_cast<float>(i) / kRate;
    const float pulse = 0.65f + 0.35f * std::sin(kTwoPi * firing * time);
    t[i] = t[i] * pulse + noiseTrack[i] * 1.5f;
  }
  // Every partial starts at phase zero, where all of them climb their steepest together; the
  // clip starts a quarter of a firing pulse later, so its seam falls where the wave is calm.
  std::rotate(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(Samples(0.25f / firing)), t.end());
  return t;
}

Track UpgradeBought(std::string_view n) {
  Track t(Samples(1.0f));
  // Power going in: a quick rising run to a bright bell chord with a shimmer.
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const float at = 0.05f * static_cast<float>(i);
    AddTone(Mono(t), at, 1.0f - at, Const(NoteHz(notes[i])), Perc(0.002f, i == 3 ? 0.3f : 0.12f),
            Bell(), 0.5f);
  }
  AddTone(Mono(t), 0, 0.3f, Glide(300, 1200, 0.25f), Gate(0.01f, 0.2f, 0.08f), {{1, 1}, {2, 0.3f}},
          0.15f);
  AddNoise(Mono(t), 0.15f, 0.6f, Seed(n, 1), Svf::High, Const(7000), 0.7f, Perc(0.01f, 0.15f),
           0.12f);
  return t;
}

Track SkillBought(std::string_view n) {
  Track t(Samples(1.3f));
  // Something learned for good: a slow glassy shimmer up to a held fifth.
  for (int i = 0; i < 6; ++i) {
    const float at = 0.04f * static_cast<float>(i);
    const int midi = 79 + (i % 3) * 4 + (i / 3) * 12;
    AddTone(Mono(t), at, 1.2f - at, Const(NoteHz(midi)), Perc(0.003f, 0.18f),
            {{1, 1, 0.3f}, {3.0f, 0.2f, 0.1f}}, 0.3f);
  }
  AddTone(Mono(t), 0.25f, 1.0f, Vibrato(Const(NoteHz(67)), 5.0f, 0.004f, 0.1f),
          Gate(0.05f, 0.55f, 0.4f), {{1, 1}, {1.5f, 0.6f}, {2, 0.3f}}, 0.3f);
  AddNoise(Mono(t), 0, 0.9f, Seed(n, 1), Svf::Band, Glide(2000, 8000, 0.8f), 2.0f,
           Swell(0.4f, 0.85f), 0.1f);
  return t;
}

Track CoinSpend(std::string_view n) {
  Track t(Samples(0.3f));
  // Coins leaving the purse: a falling pair of chinks, softer than the pickup.
  const std::vector<Partial> metal = {{1, 1, 0.08f}, {2.76f, 0.4f, 0.04f}, {5.4f, 0.2f, 0.02f}};
  AddTone(Mono(t), 0, 0.2f, Const(NoteHz(88)), Perc(0.001f, 0.05f), metal, 0.5f);
  AddTone(Mono(t), 0.06f, 0.22f, Const(NoteHz(83)), Perc(0.001f, 0.06f), metal, 0.45f);
  AddCrack(t, n, 0.05f, 5000, 0.0005f, 0.008f, 0.2f);
  return t;
}

Track NotEnough(std::string_view) {
  Track t(Samples(0.4f));
  // A soft "no": two low buzzes falling a tone.
  const std::vector<Partial> square = Harmonics(6, 1.0f, true);
  AddTone(Mono(t), 0, 0.14f, Const(NoteHz(50)), Gate(0.003f, 0.11f, 0.02f), square, 0.5f);
  AddTone(Mono(t), 0.17f, 0.2f, Const(NoteHz(47)), Gate(0.003f, 0.15f, 0.04f), square, 0.5f);
  return t;
}

Track GemPing(std::string_view) {
  Track t(Samples(0.6f));
  // A crystal: a high, pure bell with a glint above it.
  AddTone(Mono(t), 0, 0.6f, Const(NoteHz(96)), Perc(0.001f, 0.15f),
          {{1, 1, 0.2f}, {2.41f, 0.4f, 0.08f}, {3.9f, 0.2f, 0.05f}}, 0.6f);
  AddTone(Mono(t), 0.04f, 0.4f, Const(NoteHz(103)), Perc(0.001f, 0.06f), {{1, 1}}, 0.2f);
  return t;
}

Track CoinFly(std::string_view) {
  Track t(Samples(0.2f));
  // One coin of a stream reaching the wallet: a tiny high tick, light enough to repeat.
  AddTone(Mono(t), 0, 0.2f, Const(NoteHz(95)), Perc(0.001f, 0.035f), {{1, 1}, {2.76f, 0.3f, 0.02f}},
          0.6f);
  return t;
}

Track BattleHorn(std::string_view n) {
  Track t(Samples(1.2f));
  // The call to battle: a fourth up on a horn, the second note held, a drum under it.
  AddBrass(Mono(t), 0, 0.22f, NoteHz(55), 0.6f, 0);
  AddBrass(Mono(t), 0.2f, 0.85f, NoteHz(60), 0.6f, 0.006f);
  AddBrass(Mono(t), 0.2f, 0.85f, NoteHz(48), 0.3f, 0);
  AddTone(Mono(t), 0.2f, 0.5f, Glide(90, 60, 0.1f), Perc(0.002f, 0.1f), {{1, 1}}, 0.5f);
  AddNoise(Mono(t), 0.2f, 0.3f, Seed(n, 1), Svf::Band, Const(300), 1.0f, Perc(0.002f, 0.05f), 0.5f);
  return t;
}

Track WeaponFly(std::string_view n) {
  Track t(Samples(0.4f));
  // A weapon tossed to its soldier: a short swish and the ring of it being caught.
  AddNoise(Mono(t), 0, 0.25f, Seed(n, 1), Svf::Band, Glide(1500, 3000, 0.2f), 1.5f,
           Swell(0.12f, 0.22f), 0.7f);
  AddTone(Mono(t), 0.2f, 0.2f, Const(2400), Perc(0.0005f, 0.04f),
          {{1, 1, 0.05f}, {1.47f, 0.5f, 0.03f}}, 0.25f);
  return t;
}

// A cry: a voiced glide shaped by two moving formant bands, as a throat would.
void AddCry(Track& t, std::string_view n, float from, float to, float length, float formant) {
  Track voice(t.size(), 0.0f);
  std::vector<Partial> buzz;
  for (int k = 1; k <= 16; ++k)
    buzz.push_back({static_cast<float>(k), 1.0f / static_cast<float>(k)});
  AddTone(Mono(voice), 0, length, Glide(from, to, length),
          Gate(0.01f, length * 0.55f, length * 0.4f), buzz, 1.0f);
  Svf f1, f2;
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = static_cast<float>(i) / kRate;
    const float shift = 1.0f - 0.3f * std::min(1.0f, x / length);
    t[i] += f1.Run(voice[i], formant * shift, 4, Svf::Band) +
            0.6f * f2.Run(voice[i], formant * 2.4f * shift, 5, Svf::Band);
  }
  AddNoise(Mono(t), 0, length * 0.5f, Seed(n, 7), Svf::Band, Const(formant * 2), 1.0f,
           Perc(0.002f, 0.05f), 0.15f);
}

Track EnemyDeath(std::string_view n) {
  Track t(Samples(0.6f));
  AddCry(t, n, 150, 85, 0.5f, 600);
  // The body dropping.
  AddTone(Mono(t), 0.08f, 0.3f, Glide(90, 50, 0.1f), Perc(0.002f, 0.05f), {{1, 1}}, 0.4f);
  return t;
}

Track SoldierDeath(std::string_view n) {
  Track t(Samples(0.55f));
  AddCry(t, n, 220, 130, 0.42f, 800);
  AddTone(Mono(t), 0.06f, 0.3f, Glide(100, 55, 0.1f), Perc(0.002f, 0.05f), {{1, 1}}, 0.35f);
  return t;
}

Track WaveDone(std::string_view n) {
  Track t(Samples(1.3f));
  // The wave is spent: a calm falling call on the horn, back to the board.
  AddBrass(Mono(t), 0, 0.3f, NoteHz(67), 0.5f, 0);
  AddBrass(Mono(t), 0.28f, 0.8f, NoteHz(62), 0.5f, 0.005f);
  AddBrass(Mono(t), 0.28f, 0.8f, NoteHz(55), 0.25f, 0);
  AddNoise(Mono(t), 0.28f, 0.9f, Seed(n, 1), Svf::High, Const(6000), 0.7f, Perc(0.002f, 0.2f),
           0.05f);
  return t;
}

// ----------------------------------------------------------------- music

struct MusicPlan {
  float tempo;
  // Root and three chord tones per bar.
  struct Chord {
    int root;
    int notes[3];
  } chords[4];
  // The tune, in eighths; 0 holds the previous note.
  int tune[4][8];
  // Battle drive: kick on every beat, sixteenth hats, a pushed bass.
  bool driving;
};

// Four bars over a bouncing bass, off-beat chord plucks, a pentatonic tune and a kit. Notes are
// rendered into tracks a second longer than the loop and the overhang is folded back onto the
// start, which is exactly what the loop sounds like when it repeats. The battle plan drives
// harder: a kick on every beat, a snare on two and four, sixteenth hats and a pushed bass.
//
// A loop is made a piece at a time (a layer of one bar, then the fold), so the pieces can go
// into different frames; they add into the tracks in the same order as one go would, so the
// samples are the same either way.
class MusicLoopMaker {
 public:
  // The bass and chords of each bar, the tune of each bar, the kit of each bar, the fold.
  static constexpr int kPieces = 3 * SoundSynth::kMusicBars + 1;

  MusicLoopMaker(std::string_view name, const MusicPlan& plan)
      : name_(name),
        plan_(plan),
        beat_(60.0f / plan.tempo),
        eighth_(beat_ / 2),
        loopSamples_(Samples(beat_ * 4.0f * SoundSynth::kMusicBars)),
        l_(loopSamples_ + Samples(1.0f), 0.0f),
        r_(l_.size(), 0.0f) {}

  // Piece i of kPieces, in order; the last returns the loop's samples.
  std::vector<int16_t> Piece(int i) {
    const int bars = SoundSynth::kMusicBars;
    if (i < bars)
      Accompaniment(i);
    else if (i < 2 * bars)
      Tune(i - bars);
    else if (i < 3 * bars)
      Kit(i - 2 * bars);
    else
      return Fold();
    return {};
  }

 private:
  void Accompaniment(int bar) {
    const std::vector<Partial> pluck = {{1, 1}, {2, 0.35f, 0.08f}, {3, 0.2f, 0.05f}};
    const std::vector<Partial> bass = {{1, 1}, {2, 0.45f, 0.15f}, {3, 0.2f, 0.08f}};
    const MusicPlan::Chord& c = plan_.chords[bar % 4];
    const float barStart = static_cast<float>(bar) * beat_ * 4;
    // Bass over the eighths of the bar: root, fifth and octave.
    const int bounce[8] = {0, -1, 0, 7, 0, -1, 12, 7};
    const int drive[8] = {0, 0, 12, 0, 0, 7, 12, 7};
    const int* pattern = plan_.driving ? drive : bounce;
    for (int e = 0; e < 8; ++e) {
      if (pattern[e] < 0) continue;
      AddTone(Panned(l_, r_, 0), barStart + eighth_ * static_cast<float>(e), 0.3f,
              Const(NoteHz(c.root + pattern[e])),
              Times(Perc(0.004f, plan_.driving ? 0.08f : 0.12f), Gate(0, 0.22f, 0.08f)), bass,
              0.42f);
    }
    // Chord plucks on the off-beats.
    for (int b = 0; b < 4; ++b)
      for (int k = 0; k < 3; ++k)
        AddTone(Panned(l_, r_, -0.35f), barStart + beat_ * static_cast<float>(b) + eighth_, 0.35f,
                Const(NoteHz(c.notes[k])), Perc(0.003f, 0.09f), pluck, 0.13f);
  }

  void Tune(int bar) {
    const std::vector<Partial> lead = {{1, 1}, {2, 0.25f}, {3, 0.3f, 0.2f}, {5, 0.1f, 0.1f}};
    for (int e = 0; e < 8; ++e) {
      const int midi = plan_.tune[bar % 4][e];
      if (midi == 0) continue;
      int held = 1;
      while (e + held < 8 && plan_.tune[bar % 4][e + held] == 0) ++held;
      const float at = static_cast<float>(bar) * beat_ * 4 + eighth_ * static_cast<float>(e);
      const float hold = eighth_ * static_cast<float>(held) - 0.03f;
      AddTone(Panned(l_, r_, 0.3f), at, hold + 0.12f,
              Vibrato(Const(NoteHz(midi)), 5.0f, 0.004f, 0.15f),
              Times(Gate(0.008f, hold, 0.1f), Perc(0, 0.6f)), lead, 0.22f);
    }
  }

  void Kit(int bar) {
    for (int b = bar * 4; b < bar * 4 + 4; ++b) {
      const float at = beat_ * static_cast<float>(b);
      const uint32_t layer = static_cast<uint32_t>(b);
      const bool kick = plan_.driving || b % 2 == 0;
      if (kick)
        AddTone(Panned(l_, r_, 0), at, 0.25f, Glide(120, 48, 0.08f), Perc(0.002f, 0.07f), {{1, 1}},
                0.55f);
      if (b % 2 == 1)
        AddNoise(Panned(l_, r_, 0.1f), at, 0.2f, Seed(name_, 100 + layer), Svf::Band,
                 Const(plan_.driving ? 2200.0f : 1800.0f), 0.9f, Perc(0.002f, 0.045f),
                 plan_.driving ? 0.45f : 0.35f);
      const int hats = plan_.driving ? 4 : 1;
      for (int h = 0; h < hats; ++h) {
        const float hatAt =
            plan_.driving ? at + beat_ * 0.25f * static_cast<float>(h) : at + eighth_;
        AddNoise(Panned(l_, r_, 0.45f), hatAt, 0.06f, Seed(name_, 200 + layer * 4 + h), Svf::High,
                 Const(7000), 0.7f, Perc(0.001f, 0.015f),
                 h % 2 == 1 || !plan_.driving ? 0.18f : 0.1f);
      }
    }
  }

  std::vector<int16_t> Fold() {
    for (Track* t : {&l_, &r_}) {
      for (size_t i = loopSamples_; i < t->size(); ++i) (*t)[i - loopSamples_] += (*t)[i];
      t->resize(loopSamples_);
    }
    return Quantise({&l_, &r_});
  }

  std::string_view name_;
  const MusicPlan& plan_;
  float beat_, eighth_;
  size_t loopSamples_;
  Track l_, r_;
};

// The menu: I-V-vi-IV in C at an easy walk, a sunny tune.
const MusicPlan kMenuPlan = {
    SoundSynth::kMenuTempo,
    {{48, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}},
    {{76, 0, 79, 0, 81, 79, 76, 0},
     {74, 0, 79, 0, 83, 81, 79, 0},
     {72, 0, 76, 0, 81, 79, 76, 0},
     {77, 0, 81, 0, 79, 0, 76, 74}},
    false};

// The battle: vi-IV-I-V in A minor, quicker, with a tune that keeps charging upward.
const MusicPlan kBattlePlan = {
    SoundSynth::kBattleTempo,
    {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}},
    {{69, 72, 76, 0, 74, 72, 69, 0},
     {69, 72, 77, 0, 76, 74, 72, 0},
     {67, 72, 76, 0, 79, 76, 72, 0},
     {67, 71, 74, 0, 79, 0, 76, 74}},
    true};

struct Recipe {
  std::string_view name;
  Track (*make)(std::string_view);
  // At most this many at once; a loud, long or tonal sound gets fewer.
  int maxCopies = 3;
  // Made to repeat: no end fade, no variants.
  bool loop = false;
};

const Recipe kEffects[] = {
    // The board and the menu
    {"card_pick", CardPick, 2},
    {"card_drop", CardDrop, 2},
    {"merge_chime", MergeChime, 2},
    {"reroll_shuffle", RerollShuffle, 1},
    {"coin_spend", CoinSpend, 2},
    {"not_enough", NotEnough, 1},
    {"button_click", ButtonClick, 2},
    {"upgrade_bought", UpgradeBought, 1},
    {"skill_bought", SkillBought, 1},
    {"coin_fly", CoinFly, 4},
    {"gem", GemPing, 3},
    // The launch
    {"battle_horn", BattleHorn, 1},
    {"weapon_fly", WeaponFly, 3},
    {"catapult_creak", CatapultCreak, 1},
    {"catapult_thump", CatapultThump, 1},
    {"whoosh", Whoosh, 2},
    {"landing_thud", LandingThud, 3},
    // Blows, one kind each
    {"sword_clash", SwordClash, 3},
    {"sword_hit", SwordHit, 3},
    {"spear_thrust", SpearThrust, 3},
    {"hammer_thump", HammerThump, 3},
    {"axe_chop", AxeChop, 3},
    {"club_bonk", ClubBonk, 3},
    {"torch_swoosh", TorchSwoosh, 3},
    // Shots and blasts
    {"bow_twang", BowTwang, 3},
    {"rifle_crack", RifleCrack, 3},
    {"bullet_shot", BulletShot, 4},
    {"mg_shot", MgShot, 4},
    {"rocket_launch", RocketLaunch, 3},
    {"explosion", Explosion, 3},
    {"mine_blast", MineBlast, 2},
    {"stone_impact", StoneImpact, 2},
    {"flame_roar", FlameRoar, 3},
    {"vehicle_gun", VehicleGun, 3},
    {"vehicle_engine", VehicleEngine, 3, true},
    {"prop_break", PropBreak, 3},
    // Outcomes
    {"coin", Coin, 3},
    {"enemy_death", EnemyDeath, 3},
    {"soldier_death", SoldierDeath, 3},
    {"wave_done", WaveDone, 1},
    {"win_fanfare", WinFanfare, 1},
    {"lose_sting", LoseSting, 1},
};
constexpr std::string_view kMenuMusic = "music_menu";
constexpr std::string_view kBattleMusic = "music_battle";

// A copy of an effect played `ratio` times faster: higher and shorter, like a smaller or quicker
// cousin of the same thing. Linear interpolation is plenty for shifts this small.
std::shared_ptr<AudioClip> Repitched(const AudioClip& clip, float ratio) {
  const std::vector<int16_t>& in = clip.samples();
  const size_t frames = in.size();
  const size_t outFrames = static_cast<size_t>(static_cast<double>(frames - 1) / ratio) + 1;
  std::vector<int16_t> out(outFrames);
  for (size_t i = 0; i < outFrames; ++i) {
    const double x = static_cast<double>(i) * ratio;
    const size_t a = std::min(frames - 1, static_cast<size_t>(x));
    const size_t b = std::min(frames - 1, a + 1);
    const double f = x - static_cast<double>(a);
    out[i] = static_cast<int16_t>(std::lrint(in[a] * (1.0 - f) + in[b] * f));
  }
  out.back() = 0;
  return std::make_shared<AudioClip>(clip.name(), clip.sampleRate(), clip.channels(),
                                     std::move(out));
}

}  // namespace

const std::vector<std::string_view>& SoundSynth::Names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const Recipe& r : kEffects) n.push_back(r.name);
    n.push_back(kMenuMusic);
    n.push_back(kBattleMusic);
    return n;
  }();
  return names;
}

struct SoundSynth::Job::State {
  const Recipe* recipe = nullptr;
  const MusicPlan* plan = nullptr;
  std::unique_ptr<MusicLoopMaker> music;
  int piece = 0;
};

SoundSynth::Job::Job(std::string_view name) : state_(std::make_unique<State>()) {
  if (name == kMenuMusic || name == kBattleMusic) {
    state_->plan = name == kMenuMusic ? &kMenuPlan : &kBattlePlan;
    clip_ = std::make_shared<AudioClip>(std::string(name), kSampleRate, 2);
    return;
  }
  for (const Recipe& r : kEffects)
    if (r.name == name) {
      state_->recipe = &r;
      clip_ = std::make_shared<AudioClip>(std::string(name), kSampleRate, 1);
      return;
    }
}

SoundSynth::Job::~Job() = default;
SoundSynth::Job::Job(Job&&) noexcept = default;
SoundSynth::Job& SoundSynth::Job::operator=(Job&&) noexcept = default;

bool SoundSynth::Job::done() const {
  return !clip_ || clip_->ready();
}

void SoundSynth::Job::Step() {
  if (done()) return;
  State& s = *state_;
  if (s.plan) {
    // The maker holds the tracks only while the loop is being made.
    if (!s.music) s.music = std::make_unique<MusicLoopMaker>(clip_->name(), *s.plan);
    std::vector<int16_t> samples = s.music->Piece(s.piece++);
    if (s.piece < MusicLoopMaker::kPieces) return;
    s.music.reset();
    clip_->Fill(std::move(samples));
    return;
  }
  // An effect is one piece: the longest takes a few milliseconds.
  const Recipe& r = *s.recipe;
  Track t = r.make(r.name);
  if (r.loop) {
    clip_->Fill(Quantise({&t}));
    clip_->SetVariation({}, 0, r.maxCopies);
    return;
  }
  RemoveDc(t);
  FadeEnd(t);
  clip_->Fill(Quantise({&t}));
  clip_->SetVariation({Repitched(*clip_, kPitchSpread), Repitched(*clip_, 1.0f / kPitchSpread)},
                      kVolumeSpread, r.maxCopies);
}

std::shared_ptr<AudioClip> SoundSynth::Make(std::string_view name) {
  Job job(name);
  while (!job.done()) job.Step();
  return job.clip();
}
