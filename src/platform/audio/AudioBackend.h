#pragma once
#include <cstdint>

class AudioClip;

// What the mixer needs from a sound output: a fixed set of numbered channels, each playing one
// clip at a time at a linear gain. The mixer decides which channel plays what; a backend only
// carries it out. Two exist: the SDL_mixer device and a silent one that only keeps time.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // "silent", or the SDL audio driver in use ("alsa", "pulseaudio", "dummy" ...).
  virtual const char* Name() const = 0;
  virtual int ChannelCount() const = 0;

  // Starts the clip on the channel from its beginning, replacing whatever played there.
  virtual bool Play(int channel, const AudioClip& clip, bool loop) = 0;
  virtual void Halt(int channel) = 0;
  virtual void Pause(int channel) = 0;
  virtual void Resume(int channel) = 0;
  // True while the channel has sound left to play, paused or not.
  virtual bool IsPlaying(int channel) const = 0;

  // Linear gain of the channel (0 silent, 1 as recorded); applies to what plays now and later.
  virtual void SetGain(int channel, float gain) = 0;
  virtual float Gain(int channel) const = 0;

  // Where the channel sits between the speakers: -1 left, 0 the middle, 1 right (clamped). It
  // holds for what plays now and for later sounds until set again.
  virtual void SetPan(int channel, float pan) = 0;
  virtual float Pan(int channel) const = 0;

  // Builds the device copy of a clip ahead of its first play, so no conversion lands in a frame.
  virtual void Prepare(const AudioClip& clip) { (void)clip; }
  // The clip is going away: halt channels still playing it and drop its device copy.
  virtual void ReleaseClip(uint64_t clipId) { (void)clipId; }
};
