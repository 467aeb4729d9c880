#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A sound: interleaved signed 16-bit samples, mono or stereo, at any sample rate.
//
// A clip is an asset, not a scene object: it is shared (std::shared_ptr<const AudioClip>) by the
// library and by every source playing it, and outlives scene loads. The device backend keeps its
// own copy in the device's format (a Mix_Chunk over a buffer that lives exactly as long as the
// chunk); when a clip goes, that copy goes with it and any channel still playing it is halted.
//
// A clip may be handed out before its samples exist (the game's sounds are made after the first
// frame, SoundLibrary): such a clip is not ready, has no samples, and the mixer plays nothing
// for it until Fill gives it its samples. It keeps its id, so whoever holds it gets the sound.
class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);
  // A clip whose samples come later, through Fill.
  AudioClip(std::string name, int sampleRate, int channels);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Takes the samples (in the format given at construction); the clip is ready from then on.
  // Filling a clip twice is a programming error.
  void Fill(std::vector<int16_t> samples);
  bool ready() const { return ready_; }
  // Someone asked to play the clip before it was ready: whoever makes it makes the clips asked
  // for first, in the order they were first asked for. 0 for a clip never asked for.
  void Ask() const;
  uint64_t askedOrder() const { return askedOrder_; }

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  size_t frameCount() const { return samples_->size() / static_cast<size_t>(channels_); }
  // Seconds.
  float length() const {
    return static_cast<float>(frameCount()) / static_cast<float>(sampleRate_);
  }
  const std::vector<int16_t>& samples() const { return *samples_; }
  // The sample buffer itself, for a backend that can play it without converting.
  const std::shared_ptr<const std::vector<int16_t>>& sharedSamples() const { return samples_; }
  // Largest absolute sample as a fraction of full scale (32768).
  float peak() const { return peak_; }
  // Unique for the life of the process; backends key their device copies by it.
  uint64_t id() const { return id_; }

  // How the mixer treats repeats of a game sound. A clip made by hand has none of this: every
  // play is the clip itself, at its own gain, as often as asked.
  // - variants: the same sound re-pitched a little; a play picks the clip or one of them.
  // - volumeSpread: a play comes out up to this fraction quieter, chosen at random.
  // - maxCopies: at most this many plays of the sound (variants included) at once; 0 unlimited.
  // Set once, by whoever made the clip, before it is shared.
  void SetVariation(const std::vector<std::shared_ptr<AudioClip>>& variants, float volumeSpread,
                    int maxCopies);
  const std::vector<std::shared_ptr<const AudioClip>>& variants() const { return variants_; }
  float volumeSpread() const { return volumeSpread_; }
  int maxCopies() const { return maxCopies_; }
  // The clip a variant was made from (itself for an original): copies are counted by it.
  uint64_t family() const { return family_; }

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  std::shared_ptr<const std::vector<int16_t>> samples_;
  float peak_ = 0;
  uint64_t id_;
  uint64_t family_;
  bool ready_ = false;
  mutable uint64_t askedOrder_ = 0;
  std::vector<std::shared_ptr<const AudioClip>> variants_;
  float volumeSpread_ = 0;
  int maxCopies_ = 0;
};
