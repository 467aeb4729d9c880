#pragma once
#include <cstdint>

class AudioBackend;
class AudioClip;
class AudioMixer;

// The process's sound output: one backend and one mixer, outside every scene.
//
// Init(false) opens the device through SDL2_mixer (falling back to SDL's dummy driver when no
// device opens, and to the silent backend when not even that works); Init(true) uses the silent
// backend and never touches SDL audio: `legion --headless` and the tests. The mixer exists before
// Init and after Shutdown, and keeps its group volumes across both, so the game may set volumes
// in any order relative to the host.
class Audio {
 public:
  // Returns true when sound goes through SDL (a device or the dummy driver), false when silent.
  static bool Init(bool silent);
  // Halts everything and closes the device; sources then read as not playing.
  static void Shutdown();

  static bool initialised();
  static bool silent();
  // "silent", or the SDL driver in use; "none" before Init.
  static const char* driverName();

  static AudioMixer& Mixer();
  // Null before Init and after Shutdown.
  static AudioBackend* Backend();

  // Builds the device copy of a clip now rather than at its first play.
  static void Preload(const AudioClip& clip);
  // Called by a clip as it goes: the backend drops its copy and halts channels playing it.
  static void ReleaseClip(uint64_t clipId);
};
