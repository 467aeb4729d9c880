#pragma once
#include <array>
#include <cstdint>
#include <string_view>

class AudioBackend;
class AudioClip;

// The two routes every source takes to the speakers. Their volumes are the mixer's exposed
// parameters, named "Music" and "SFX".
enum class AudioGroup { Music, SFX };

// Volumes in decibels per group and the allocation of output channels to sounds.
//
// SDL_mixer has no group volume, so a group's volume is applied to each of its channels: the
// gain of a channel is always the group's gain times the gain of the sound playing on it (the
// source's volume, times the one-shot scale). Changing a group touches its channels only.
//
// Channels: the first kMusicChannels carry music (a loop, plus room for a jingle or a cross-fade),
// the other kSfxChannels effects. A new sound takes a free channel of its group; when the group is
// full it takes the channel of the quietest one-shot sound there (the oldest of equals: it is the
// nearest to its end), and only when every channel loops the quietest loop.
//
// Repeats: a clip that says so (AudioClip::SetVariation) plays as itself or one of its re-pitched
// variants, a little quieter at random, so a volley of one sound does not ring like a machine.
// And it never sounds more than maxCopies times at once: a further play takes the channel of the
// quietest copy, or is dropped when it would itself be the quietest. Many hits in one frame then
// stay a few clear ones instead of a wall that pins the master limiter. A voice handed out is
// identified by its channel and a ticket; once the channel goes to another sound the old ticket no
// longer matches, so the old owner sees its sound as stopped and cannot stop the newcomer.
//
// Place: a one-shot or loop may sit left or right (a pan in [-1, 1], from where it happens on
// screen). The side it leans to keeps its level and the other side fades, down to
// 1 - kPanDepth at the edge, so a sound in the middle plays exactly as before. Music stays in the
// middle.
//
// There is one mixer per process (Audio::Mixer()); like the clock it survives scene loads and
// keeps its volumes across a change of backend.
class AudioMixer {
 public:
  static constexpr int kMusicChannels = 2;
  static constexpr int kSfxChannels = 24;
  static constexpr int kChannelCount = kMusicChannels + kSfxChannels;
  // At or below this a group is silent; above kMaxDecibels it never goes, so a voice never
  // plays louder than its clip and the master bus keeps its headroom.
  static constexpr float kMinDecibels = -80.0f;
  static constexpr float kMaxDecibels = 0.0f;
  // How much of the far side a sound at the very edge loses (0.7: about 10 dB quieter).
  static constexpr float kPanDepth = 0.7f;

  struct Voice {
    int channel = -1;
    uint64_t ticket = 0;
    bool valid() const { return channel >= 0; }
  };

  // 10^(dB/20), clamped to [kMinDecibels, kMaxDecibels]; exactly 0 at kMinDecibels and below.
  static float DecibelsToGain(float decibels);
  static const char* GroupName(AudioGroup group);
  // "Music" or "SFX" exactly; false for any other name.
  static bool FindGroup(std::string_view name, AudioGroup& group);
  // The gains of the left and right speakers for a pan (clamped to [-1, 1]; NaN is the middle).
  static void PanGains(float pan, float& left, float& right);

  // Sets an exposed volume in decibels (clamped); false, and nothing changes, for an unknown name.
  bool SetFloat(std::string_view name, float decibels);
  // Reads an exposed volume back (as clamped); false for an unknown name.
  bool GetFloat(std::string_view name, float& decibels) const;
  float GroupGain(AudioGroup group) const;

  // The backend the voices play on; null detaches. Attaching halts nothing of the new backend
  // and applies the group volumes to all its channels; detaching halts every voice.
  void Attach(AudioBackend* backend);
  AudioBackend* backend() const { return backend_; }

  static int FirstChannel(AudioGroup group);
  static int GroupChannelCount(AudioGroup group);
  static AudioGroup GroupOfChannel(int channel);

  // Starts a clip in a group at the sound's own gain; an invalid voice when there is no backend
  // or the clip is not ready yet (AudioClip::ready): a sound asked for before it is made is not
  // kept for later, but its clip is made before the others (AudioClip::Ask).
  Voice Play(AudioGroup group, const AudioClip& clip, float gain, bool loop, float pan = 0);
  // The voice still holds its channel and has sound left (paused counts).
  bool IsPlaying(Voice voice) const;
  bool Owns(Voice voice) const;
  void Stop(Voice voice);
  void Pause(Voice voice);
  void Resume(Voice voice);
  // Changes the sound's own gain while it plays (the group gain stays applied on top).
  void SetVoiceGain(Voice voice, float gain);
  // Moves a playing sound between the speakers (a moving source); music ignores it.
  void SetVoicePan(Voice voice, float pan);

 private:
  struct Channel {
    uint64_t ticket = 0;
    uint64_t startOrder = 0;
    float gain = 1;
    // The random trim of this play (1 for clips without variation); stays under gain changes.
    float trim = 1;
    uint64_t family = 0;
    bool loop = false;
    float pan = 0;
    float loudness() const { return gain * trim; }
  };
  int PickChannel(AudioGroup group) const;
  // A channel for one more copy of the family, -1 when it is free to take any; `refuse` set when
  // the new play would be the quietest copy past the limit.
  int CopyLimitChannel(AudioGroup group, const AudioClip& clip, float loudness, bool& refuse) const;
  float NextUnit();
  void ApplyGain(int channel);

  AudioBackend* backend_ = nullptr;
  std::array<float, 2> decibels_{0.0f, 0.0f};
  std::array<Channel, kChannelCount> channels_{};
  uint64_t nextTicket_ = 1;
  uint64_t nextStartOrder_ = 1;
  // Only the variation draws from it: sounds never move the game's own random numbers.
  uint32_t random_ = 0x2545F491u;
};
