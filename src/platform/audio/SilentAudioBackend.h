#pragma once
#include <cstdint>
#include <string>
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
//
// It also keeps a log of every play: what started on which channel, when, at what gain, and when
// it stopped sounding (its end, a halt, or the next sound on its channel). Tests read it to hear
// a run without a device; with LEGION_SOUND_LOG=<file> in the environment the backend writes it
// to that file when it closes, one play per line, so a run of the game binary can be checked too.
class SilentAudioBackend : public AudioBackend {
 public:
  struct PlayRecord {
    std::string clip;
    int channel = 0;
    double start = 0;
    // Real seconds when it stopped sounding; a loop still going when read counts as never.
    double end = 0;
    float gain = 0;
    bool loop = false;
    // Where it sat between the speakers when it started (-1 left ... 1 right).
    float pan = 0;
    // Seconds of the clip played: a re-pitched variant is shorter or longer than its original.
    double length = 0;
  };
  static constexpr double kNever = 1e300;

  explicit SilentAudioBackend(int channelCount);
  ~SilentAudioBackend() override;

  const char* Name() const override { return "silent"; }
  int ChannelCount() const override { return static_cast<int>(channels_.size()); }
  bool Play(int channel, const AudioClip& clip, bool loop) override;
  void Halt(int channel) override;
  void Pause(int channel) override;
  void Resume(int channel) override;
  bool IsPlaying(int channel) const override;
  void SetGain(int channel, float gain) override;
  float Gain(int channel) const override;
  void SetPan(int channel, float pan) override;
  float Pan(int channel) const override;
  void ReleaseClip(uint64_t clipId) override;

  // Every play so far, in order; ends of plays still sounding are where they will end.
  std::vector<PlayRecord> log() const;
  // The most copies of one clip that ever sounded together, by the log.
  static int MostAtOnce(const std::vector<PlayRecord>& log, const std::string& clip);
  // Writes the log in the LEGION_SOUND_LOG format: "start end channel gain loop clip pan length"
  // lines.
  bool WriteLog(const std::string& path) const;

 private:
  struct Channel {
    bool active = false;
    bool loop = false;
    bool paused = false;
    double length = 0;
    double startedAt = 0;
    double pausedAt = 0;
    float gain = 1;
    float pan = 0;
    uint64_t clipId = 0;
    int record = -1;  // its entry in the log while it sounds
  };
  // Closes the log entry of what the channel plays, at the moment it stops or now.
  void EndRecord(Channel& ch);
  double EndOf(const Channel& ch) const;
  bool Valid(int channel) const {
    return channel >= 0 && channel < static_cast<int>(channels_.size());
  }
  std::vector<Channel> channels_;
  std::vector<PlayRecord> log_;
};
