#pragma once
#include <memory>
#include <string_view>
#include <vector>

class AudioClip;

// Makes every sound of the game from code at start-up: no sound files ship with the game.
//
// Effects are mono, the music loops stereo, all at 44.1 kHz (the device rate, so they play without
// conversion once doubled to stereo). Each clip is normalised so its loudest sample sits at
// kPeak (-6 dBFS): one effect alone is clearly audible and the master bus can sum many with
// headroom to spare. Noise is seeded per clip, so every run makes the same samples whatever order
// the clips are made in.
class SoundSynth {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr float kPeak = 0.5f;
  // The music loops: four bars of 4/4 each, the menu's at an easy walk, the battle's quicker.
  static constexpr float kMenuTempo = 112.0f;
  static constexpr float kBattleTempo = 140.0f;
  static constexpr int kMusicBars = 4;
  // Every effect comes with two re-pitched variants, this ratio up and down (about a semitone),
  // and plays up to this fraction quieter at random (about 2 dB), so repeats never ring alike.
  static constexpr float kPitchSpread = 1.06f;
  static constexpr float kVolumeSpread = 0.2f;

  // Every clip name, effects first, then "music_menu" and "music_battle".
  static const std::vector<std::string_view>& Names();
  // Null for a name not in Names().
  static std::shared_ptr<AudioClip> Make(std::string_view name);

  // Makes one clip a piece at a time, so the work can be spread over frames: an effect is one
  // piece (a few milliseconds at most), a music loop one per layer and bar. The clip exists
  // from the start, not ready until the last piece fills it; the samples are those of Make.
  class Job {
   public:
    explicit Job(std::string_view name);
    ~Job();
    Job(Job&&) noexcept;
    Job& operator=(Job&&) noexcept;
    // Null for a name not in Names().
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    bool done() const;
    // Makes the next piece; nothing once done.
    void Step();

   private:
    struct State;
    std::shared_ptr<AudioClip> clip_;
    std::unique_ptr<State> state_;
  };
};
