#pragma once
#include <memory>
#include <string_view>
#include <vector>

class AudioClip;

// Makes every sound of the game from code at start-up: no sound files ship with the game.
//
// Effects are mono, the music loop stereo, all at 44.1 kHz (the device rate, so they play without
// conversion once doubled to stereo). Each clip is normalised so its loudest sample sits at
// kPeak (-6 dBFS): one effect alone is clearly audible and the master bus can sum many with
// headroom to spare. Noise is seeded per clip, so every run makes the same samples whatever order
// the clips are made in.
class SoundSynth {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr float kPeak = 0.5f;
  // The music loop: four bars of 4/4 at this tempo.
  static constexpr float kMusicTempo = 120.0f;
  static constexpr int kMusicBars = 4;

  // Every clip name, effects first, "music_loop" last.
  static const std::vector<std::string_view>& Names();
  // Null for a name not in Names().
  static std::shared_ptr<AudioClip> Make(std::string_view name);
};
