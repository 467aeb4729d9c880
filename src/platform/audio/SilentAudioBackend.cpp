/*
 * Playback is simulated from timestamps alone: each channel keeps when its clip started, its
 * length and when it was paused, and later questions are answered by comparing these with the
 * clock. Play opens a log entry and stores its index in the channel; a replay, halt or release
 * closes it through EndRecord. A clip that simply runs out triggers nothing, so its channel stays
 * active and its entry open until one of those calls, while log() works out the missing end on a
 * copy.
 */
#include "platform/audio/SilentAudioBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/audio/AudioClip.h"
#include "platform/core/Time.h"

// A negative count becomes zero before the cast, which would otherwise turn it into a huge size.
SilentAudioBackend::SilentAudioBackend(int channelCount)
    : channels_(static_cast<size_t>(channelCount > 0 ? channelCount : 0)) {}

SilentAudioBackend::~SilentAudioBackend() {
  if (const char* path = std::getenv("LEGION_SOUND_LOG"); path && *path) WriteLog(path);
}

double SilentAudioBackend::EndOf(const Channel& ch) const {
  if (!ch.active) return Time::unscaledTime();
  if (ch.loop) return kNever;
  // A paused clip resumes later; until then its end is where the pause left it.
  const double started =
      ch.paused ? ch.startedAt + (Time::unscaledTime() - ch.pausedAt) : ch.startedAt;
  return started + ch.length;
}

void SilentAudioBackend::EndRecord(Channel& ch) {
  if (ch.record < 0) return;
  PlayRecord& r = log_[static_cast<size_t>(ch.record)];
  // A clip that already ran out ended then, not at the halt that found it finished.
  r.end = std::min(EndOf(ch), Time::unscaledTime());
  ch.record = -1;
}

bool SilentAudioBackend::Play(int channel, const AudioClip& clip, bool loop) {
  if (!Valid(channel)) return false;
  Channel& ch = channels_[channel];
  // Must come before the fields below change, because the old entry's end is computed from them.
  EndRecord(ch);
  ch.active = true;
  ch.loop = loop;
  ch.paused = false;
  ch.length = clip.length();
  ch.startedAt = Time::unscaledTime();
  ch.clipId = clip.id();
  ch.record = static_cast<int>(log_.size());
  // The end of 0 is a placeholder; gain and pan are those at the start, so later changes leave the
  // entry alone.
  log_.push_back(
      PlayRecord{clip.name(), channel, ch.startedAt, 0, ch.gain, loop, ch.pan, ch.length});
  return true;
}

void SilentAudioBackend::Halt(int channel) {
  if (!Valid(channel)) return;
  // Close the entry while the channel is still active: EndOf gives the current time for an
  // inactive one, losing an earlier natural end.
  EndRecord(channels_[channel]);
  channels_[channel].active = false;
  channels_[channel].paused = false;
}

void SilentAudioBackend::Pause(int channel) {
  if (!Valid(channel)) return;
  Channel& ch = channels_[channel];
  if (!ch.active || ch.paused) return;
  ch.paused = true;
  ch.pausedAt = Time::unscaledTime();
}

void SilentAudioBackend::Resume(int channel) {
  if (!Valid(channel)) return;
  Channel& ch = channels_[channel];
  if (!ch.active || !ch.paused) return;
  ch.paused = false;
  // Moving the start by the pause keeps the time already played: started at 10, paused at 12 and
  // resumed at 17, it counts from 15, still 2 seconds in.
  ch.startedAt += Time::unscaledTime() - ch.pausedAt;
}

bool SilentAudioBackend::IsPlaying(int channel) const {
  if (!Valid(channel)) return false;
  const Channel& ch = channels_[channel];
  if (!ch.active) return false;
  if (ch.loop) return ch.length > 0;
  const double now = ch.paused ? ch.pausedAt : Time::unscaledTime();
  return now - ch.startedAt < ch.length;
}

void SilentAudioBackend::SetGain(int channel, float gain) {
  if (Valid(channel)) channels_[channel].gain = gain;
}

float SilentAudioBackend::Gain(int channel) const {
  return Valid(channel) ? channels_[channel].gain : 0.0f;
}

void SilentAudioBackend::SetPan(int channel, float pan) {
  if (Valid(channel)) channels_[channel].pan = std::clamp(pan, -1.0f, 1.0f);
}

float SilentAudioBackend::Pan(int channel) const {
  return Valid(channel) ? channels_[channel].pan : 0.0f;
}

void SilentAudioBackend::ReleaseClip(uint64_t clipId) {
  for (Channel& ch : channels_)
    if (ch.active && ch.clipId == clipId) {
      EndRecord(ch);
      ch.active = ch.paused = false;
    }
}

std::vector<SilentAudioBackend::PlayRecord> SilentAudioBackend::log() const {
  std::vector<PlayRecord> out = log_;
  for (const Channel& ch : channels_)
    if (ch.record >= 0) out[static_cast<size_t>(ch.record)].end = EndOf(ch);
  return out;
}

int SilentAudioBackend::MostAtOnce(const std::vector<PlayRecord>& log, const std::string& clip) {
  // Sweep the starts and ends in time order; an end at the very moment of a start comes first,
  // since a channel handed from one copy to the next never holds both.
  std::vector<std::pair<double, int>> edges;
  for (const PlayRecord& r : log) {
    if (r.clip != clip || r.end <= r.start) continue;
    edges.emplace_back(r.start, +1);
    edges.emplace_back(r.end, -1);
  }
  // Pairs sort by time, then by value, so -1 precedes +1: copies at 0-2, 1-4 and 2-3 peak at 2,
  // not 3.
  std::sort(edges.begin(), edges.end());
  int now = 0, most = 0;
  for (const auto& e : edges) most = std::max(most, now += e.second);
  return most;
}

bool SilentAudioBackend::WriteLog(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (const PlayRecord& r : log())
    std::fprintf(f, "%.4f %.4f %d %.4f %d %s %.3f %.4f\n", r.start, r.end >= kNever ? -1.0 : r.end,
                 r.channel, static_cast<double>(r.gain), r.loop ? 1 : 0, r.clip.c_str(),
                 static_cast<double>(r.pan), r.length);
  // Buffered output may only fail when flushed, so the close decides the result.
  return std::fclose(f) == 0;
}
