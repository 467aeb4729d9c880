#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/MasterLimiter.h"

struct Mix_Chunk;

// Sound through SDL2_mixer: 44.1 kHz, stereo, signed 16-bit, one mixer channel per mixer channel
// of AudioMixer (music channels reserved and grouped apart from the effects).
//
// Gains are applied by a per-channel effect rather than Mix_Volume: Mix_Volume has 129 steps,
// which would both quantise quiet volumes and leave no room for the master bus headroom
// (MasterLimiter). SDL_mixer clears a channel's effects whenever its chunk ends or is replaced,
// so Play halts the channel, registers the effect, then starts the chunk: the effect is in place
// before the first block is mixed.
//
// Clips are converted once to the device's format; Mix_QuickLoad_RAW does not copy, so the
// converted buffer is kept next to its chunk and freed after it.
//
// With LEGION_DEVICE_SOUND_LOG=<file> in the environment, every play is noted with the place in
// the output stream where it starts (seconds of mixed sound, to a device block), and the notes
// are written to that file when the device closes, one "seconds channel clip gain pan length"
// line each (length: the seconds of the clip played, which tells a re-pitched variant): a
// recording through SDL's disk driver can then be read against what the game asked for.
//
// A channel's place between the speakers is SDL_mixer's panning effect (Mix_SetPanning). Like
// every effect it goes when the channel's sound ends, so Play sets it again after the halt.
class SdlAudioBackend : public AudioBackend {
 public:
  // Opens the default audio device; if that fails, SDL audio is started again on the dummy
  // driver (sound is computed and thrown away, timing stays real). Null, with the reason in
  // *error, only when even that fails.
  static std::unique_ptr<SdlAudioBackend> Open(std::string* error);
  ~SdlAudioBackend() override;

  const char* Name() const override { return driver_.c_str(); }
  int ChannelCount() const override { return AudioMixer::kChannelCount; }
  bool Play(int channel, const AudioClip& clip, bool loop) override;
  void Halt(int channel) override;
  void Pause(int channel) override;
  void Resume(int channel) override;
  bool IsPlaying(int channel) const override;
  void SetGain(int channel, float gain) override;
  float Gain(int channel) const override;
  void SetPan(int channel, float pan) override;
  float Pan(int channel) const override;
  void Prepare(const AudioClip& clip) override;
  void ReleaseClip(uint64_t clipId) override;

  int frequency() const { return frequency_; }
  int outputChannels() const { return outputChannels_; }
  // True when the default device would not open and the dummy driver stands in.
  bool usingDummyDriver() const { return dummy_; }

 private:
  struct Prepared {
    std::shared_ptr<const std::vector<int16_t>> pcm;
    Mix_Chunk* chunk = nullptr;
  };
  SdlAudioBackend(int frequency, int outputChannels, std::string driver, bool dummy);
  bool Valid(int channel) const { return channel >= 0 && channel < AudioMixer::kChannelCount; }
  Prepared* Find(const AudioClip& clip);
  static void ChannelEffect(int channel, void* stream, int length, void* self);
  void ApplyPan(int channel);
  static void PostMix(void* self, uint8_t* stream, int length);

  int frequency_;
  int outputChannels_;
  std::string driver_;
  bool dummy_;
  std::unordered_map<uint64_t, Prepared> prepared_;
  std::array<uint64_t, AudioMixer::kChannelCount> channelClip_{};
  std::array<float, AudioMixer::kChannelCount> pan_{};
  // Written by the game thread, read by the audio thread.
  std::array<std::atomic<float>, AudioMixer::kChannelCount> targetGain_;
  std::array<std::atomic<bool>, AudioMixer::kChannelCount> freshStart_;
  // Audio thread only.
  std::array<float, AudioMixer::kChannelCount> appliedGain_{};
  MasterLimiter limiter_;
  // Frames mixed so far: written by the audio thread, read by the game thread.
  std::atomic<uint64_t> mixedFrames_{0};
  struct Note {
    double at;
    int channel;
    std::string clip;
    float gain;
    float pan;
    float length;
  };
  std::string logPath_;
  std::vector<Note> notes_;
};
