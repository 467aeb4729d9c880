#include "platform/audio/SilentAudioBackend.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Time.h"

SilentAudioBackend::SilentAudioBackend(int channelCount)
    : channels_(static_cast<size_t>(channelCount > 0 ? channelCount : 0)) {}

bool SilentAudioBackend::Play(int channel, const AudioClip& clip, bool loop) {
  if (!Valid(channel)) return false;
  Channel& ch = channels_[channel];
  ch.active = true;
  ch.loop = loop;
  ch.paused = false;
  ch.length = clip.length();
  ch.startedAt = Time::unscaledTime();
  ch.clipId = clip.id();
  return true;
}

void SilentAudioBackend::Halt(int channel) {
  if (!Valid(channel)) return;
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

void SilentAudioBackend::ReleaseClip(uint64_t clipId) {
  for (Channel& ch : channels_)
    if (ch.active && ch.clipId == clipId) ch.active = ch.paused = false;
}
