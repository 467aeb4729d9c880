#include "platform/audio/SoundLibrary.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/Debug.h"

namespace {
struct Library {
  std::vector<std::shared_ptr<const AudioClip>> clips;
  // The clips still to make, in the order they are made.
  std::deque<SoundSynth::Job> jobs;
  bool begun = false;
  SoundLibrary::Making making;
};

// Kept alive through exit like the audio state, so no clip outlives the backend it refers to.
Library& Lib() {
  static Library* lib = new Library;
  return *lib;
}

// The menu is what a start shows: its loop goes first, then the effects (the board's are
// first among them), then the battle's loop, which is first heard when a match starts.
std::vector<std::string_view> MakingOrder() {
  std::vector<std::string_view> order{"music_menu"};
  for (std::string_view name : SoundSynth::Names())
    if (name != "music_menu" && name != "music_battle") order.push_back(name);
  order.push_back("music_battle");
  return order;
}

void Finished(const AudioClip& clip) {
  Audio::Preload(clip);
  for (const auto& variant : clip.variants()) Audio::Preload(*variant);
}
}  // namespace

void SoundLibrary::Begin() {
  Library& lib = Lib();
  if (lib.begun) return;
  lib.begun = true;
  for (std::string_view name : MakingOrder()) lib.jobs.emplace_back(name);
  for (std::string_view name : SoundSynth::Names())
    for (const SoundSynth::Job& job : lib.jobs)
      if (job.clip()->name() == name) lib.clips.push_back(job.clip());
}

bool SoundLibrary::MakeFor(double seconds) {
  Library& lib = Lib();
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (!lib.jobs.empty()) {
    const auto start = Clock::now();
    // The clips the game already asked for go first, the earliest asked first; the jobs keep
    // their own state, so one begun stays as far as it got.
    auto next = lib.jobs.begin();
    for (auto j = lib.jobs.begin(); j != lib.jobs.end(); ++j) {
      const uint64_t asked = j->clip()->askedOrder();
      if (asked != 0 && (next->clip()->askedOrder() == 0 || asked < next->clip()->askedOrder()))
        next = j;
    }
    next->Step();
    if (next->done()) {
      Finished(*next->clip());
      lib.jobs.erase(next);
    }
    const auto end = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    ++lib.making.pieces;
    lib.making.ms += ms;
    lib.making.longestMs = std::max(lib.making.longestMs, ms);
    if (end >= until) break;
  }
  return !lib.jobs.empty();
}

void SoundLibrary::Build() {
  Begin();
  while (MakeFor(1e9)) {
  }
}

const SoundLibrary::Making& SoundLibrary::making() {
  return Lib().making;
}

bool SoundLibrary::built() {
  const Library& lib = Lib();
  return lib.begun && lib.jobs.empty();
}

std::shared_ptr<const AudioClip> SoundLibrary::Get(std::string_view name) {
  if (!Lib().begun) Build();
  for (const auto& clip : Lib().clips)
    if (clip->name() == name) return clip;
  Debug::LogWarning("SoundLibrary: no clip named \"" + std::string(name) + "\"");
  return nullptr;
}

const std::vector<std::shared_ptr<const AudioClip>>& SoundLibrary::All() {
  if (!Lib().begun) Build();
  return Lib().clips;
}

void SoundLibrary::Clear() {
  Library& lib = Lib();
  lib.jobs.clear();
  lib.clips.clear();
  lib.begun = false;
  lib.making = {};
}
