#pragma once
#include <vector>

#include "platform/audio/AudioBackend.h"

// The backend with no sound at all: `legion --headless`, tests, and machines where even SDL's
// dummy driver will not open. It keeps time and nothing else, so the game sees the same
// isPlaying answers it would see with a device.
//
// Its clock is real time, Time::unscaledTime(): a device plays a clip at wall-clock speed whatever
// the game's time scale, and a paused game (time scale 0) does not freeze its sounds. Under the
// headless host real time is the fixed frame time it feeds, so runs stay a pure function of seed
// and input. A non-looping clip plays from the frame it starts until its length has passed; a
// paused channel's clock stands still. A clip freed while it plays halts its channels, as it does
// on the device.
class SilentAudioBackend : public AudioBackend {
 public:
  explicit SilentAudioBackend(int channelCount);

  const char* Name() const override { return "silent"; }
  int ChannelCount() const override { return static_cast<int>(channels_.size()); }
  bool Play(int channel, const AudioClip& clip, bool loop) override;
  void Halt(int channel) override;
  void Pause(int channel) override;
  void Resume(int channel) override;
  bool IsPlaying(int channel) const override;
  void SetGain(int channel, float gain) override;
  float Gain(int channel) const override;
  void ReleaseClip(uint64_t clipId) override;

 private:
  struct Channel {
    bool active = false;
    bool loop = false;
    bool paused = false;
    double length = 0;
    double startedAt = 0;
    double pausedAt = 0;
    float gain = 1;
    uint64_t clipId = 0;
  };
  bool Valid(int channel) const {
    return channel >= 0 && channel < static_cast<int>(channels_.size());
  }
  std::vector<Channel> channels_;
};
