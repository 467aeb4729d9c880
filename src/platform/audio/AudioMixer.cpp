/*
 * Turns play requests into work for numbered backend channels, keeping one Channel record for
 * each. Play draws a variant and a trim, lets the copy limit choose or refuse a channel, falls
 * back on the group's quietest, then fills the record before it starts the backend. The Voice it
 * returns is a channel number plus a ticket, and the later voice calls check that pair through
 * Owns, so a stale voice has no effect. Volume changes, whether of a group or of one sound, reach
 * the backend through ApplyGain.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

namespace {
int GroupIndex(AudioGroup group) {
  return group == AudioGroup::Music ? 0 : 1;
}
}  // namespace

float AudioMixer::DecibelsToGain(float decibels) {
  if (!(decibels > kMinDecibels)) return 0.0f;  // NaN lands here too: silence, not noise
  decibels = std::min(decibels, kMaxDecibels);
  // At -20 dB this is 10^-1 = 0.1, and at 0 dB exactly 1.
  return std::pow(10.0f, decibels / 20.0f);
}

void AudioMixer::PanGains(float pan, float& left, float& right) {
  if (std::isnan(pan)) pan = 0;
  pan = std::clamp(pan, -1.0f, 1.0f);
  // Only the side away from the sound is lowered: a pan of 0.5 gives left 1 - 0.7 * 0.5 = 0.65 and
  // right 1.
  left = pan > 0 ? 1.0f - kPanDepth * pan : 1.0f;
  right = pan < 0 ? 1.0f + kPanDepth * pan : 1.0f;
}

const char* AudioMixer::GroupName(AudioGroup group) {
  return group == AudioGroup::Music ? "Music" : "SFX";
}

bool AudioMixer::FindGroup(std::string_view name, AudioGroup& group) {
  if (name == "Music") {
    group = AudioGroup::Music;
    return true;
  }
  if (name == "SFX") {
    group = AudioGroup::SFX;
    return true;
  }
  return false;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
  AudioGroup group;
  if (!FindGroup(name, group) || std::isnan(decibels)) return false;
  decibels_[GroupIndex(group)] = std::clamp(decibels, kMinDecibels, kMaxDecibels);
  // Sounds already playing must hear the new volume, and idle channels take it too.
  const int first = FirstChannel(group);
  for (int c = first; c < first + GroupChannelCount(group); ++c) ApplyGain(c);
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
  AudioGroup group;
  if (!FindGroup(name, group)) return false;
  decibels = decibels_[GroupIndex(group)];
  return true;
}

float AudioMixer::GroupGain(AudioGroup group) const {
  return DecibelsToGain(decibels_[GroupIndex(group)]);
}

// The old backend is halted before the pointer changes, as its channels can't be reached
// afterwards. The records are reset before gains are applied, so the new channels start at the
// plain group gain.
void AudioMixer::Attach(AudioBackend* backend) {
  if (backend_)
    for (int c = 0; c < kChannelCount; ++c) backend_->Halt(c);
  backend_ = backend;
  // Whatever the old backend played is gone; tickets stay unique, so old voices read stopped.
  for (Channel& ch : channels_) ch = Channel{};
  if (backend_)
    for (int c = 0; c < kChannelCount; ++c) ApplyGain(c);
}

int AudioMixer::FirstChannel(AudioGroup group) {
  return group == AudioGroup::Music ? 0 : kMusicChannels;
}

int AudioMixer::GroupChannelCount(AudioGroup group) {
  return group == AudioGroup::Music ? kMusicChannels : kSfxChannels;
}

AudioGroup AudioMixer::GroupOfChannel(int channel) {
  return channel < kMusicChannels ? AudioGroup::Music : AudioGroup::SFX;
}

// Needs an attached backend. The first idle channel wins at once; otherwise one-shots and loops
// are ranked apart. With shots at 0.8 and 0.3 and a loop at 0.1, the 0.3 shot gives way even
// though the loop is quieter.
int AudioMixer::PickChannel(AudioGroup group) const {
  const int first = FirstChannel(group);
  const int end = first + GroupChannelCount(group);
  int quietestShot = -1, quietestLoop = -1;
  for (int c = first; c < end; ++c) {
    if (!backend_->IsPlaying(c)) return c;
    const Channel& ch = channels_[c];
    int& pick = ch.loop ? quietestLoop : quietestShot;
    if (pick < 0 || ch.loudness() < channels_[pick].loudness() ||
        (ch.loudness() == channels_[pick].loudness() && ch.startOrder < channels_[pick].startOrder))
      pick = c;
  }
  return quietestShot >= 0 ? quietestShot : quietestLoop;
}

// Counts the sounding copies of the clip's family within the group. With a limit of 3 and copies
// at 0.9, 0.5 and 0.7, a play at 0.6 takes over the 0.5 channel, while one at 0.5 is refused
// because a tie counts as quietest.
int AudioMixer::CopyLimitChannel(AudioGroup group, const AudioClip& clip, float loudness,
                                 bool& refuse) const {
  refuse = false;
  if (clip.maxCopies() <= 0) return -1;
  const int first = FirstChannel(group);
  const int end = first + GroupChannelCount(group);
  int copies = 0, quietest = -1;
  for (int c = first; c < end; ++c) {
    const Channel& ch = channels_[c];
    // A sound that ends by itself leaves its record behind, so the family alone does not prove a
    // copy is still sounding.
    if (ch.ticket == 0 || ch.family != clip.family() || !backend_->IsPlaying(c)) continue;
    ++copies;
    if (quietest < 0 || ch.loudness() < channels_[quietest].loudness() ||
        (ch.loudness() == channels_[quietest].loudness() &&
         ch.startOrder < channels_[quietest].startOrder))
      quietest = c;
  }
  if (copies < clip.maxCopies()) return -1;
  if (loudness <= channels_[quietest].loudness()) {
    refuse = true;
    return -1;
  }
  return quietest;
}

// A xorshift step; a nonzero state never becomes zero. The top 24 bits divided by 2^24 fit a float
// exactly, so the result lies in [0, 1) and never reaches 1.
float AudioMixer::NextUnit() {
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return static_cast<float>(random_ >> 8) / 16777216.0f;
}

void AudioMixer::ApplyGain(int channel) {
  if (!backend_ || channel < 0 || channel >= kChannelCount) return;
  backend_->SetGain(channel, GroupGain(GroupOfChannel(channel)) * channels_[channel].loudness());
}

AudioMixer::Voice AudioMixer::Play(AudioGroup group, const AudioClip& clip, float gain, bool loop,
                                   float pan) {
  // A clip still being made plays nothing, and takes neither a channel nor a random draw: the
  // sound is missed, and the clip is made next (a loop's owner asks again every frame, and it
  // starts once the clip is ready).
  if (!clip.ready()) clip.Ask();
  if (!backend_ || !clip.ready()) return {};
  // A loop is a standing sound (an engine, a flame): it keeps its own pitch and level.
  const AudioClip* sound = &clip;
  float trim = 1.0f;
  if (!loop) {
    const auto& variants = clip.variants();
    if (!variants.empty()) {
      // With 3 variants the draw is scaled by 4: 0 keeps the clip itself and 1 to 3 choose a
      // variant, all equally likely.
      const size_t pick = static_cast<size_t>(NextUnit() * static_cast<float>(variants.size() + 1));
      if (pick > 0 && pick <= variants.size()) sound = variants[pick - 1].get();
    }
    // A spread of 0.2 leaves a trim above 0.8 and up to 1.
    if (clip.volumeSpread() > 0) trim = 1.0f - clip.volumeSpread() * NextUnit();
  }
  gain = std::max(0.0f, gain);
  bool refuse = false;
  // The limit is read from the clip asked for, not from the variant drawn, and compares the
  // trimmed loudness that will be heard.
  int c = CopyLimitChannel(group, clip, gain * trim, refuse);
  if (refuse) return {};
  if (c < 0) c = PickChannel(group);
  if (c < 0) return {};
  Channel& ch = channels_[c];
  // The fresh ticket is what cuts off the voice that held this channel before.
  ch.ticket = nextTicket_++;
  ch.startOrder = nextStartOrder_++;
  ch.gain = gain;
  ch.trim = trim;
  ch.family = clip.family();
  ch.loop = loop;
  ch.pan = group == AudioGroup::Music || std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
  // Gain and place go in before the sound starts, so its first block already plays at them.
  ApplyGain(c);
  backend_->SetPan(c, ch.pan);
  if (!backend_->Play(c, *sound, loop)) {
    // Back to ticket 0, so the failed start is not counted as a copy and no voice matches the
    // channel.
    ch = Channel{};
    return {};
  }
  return Voice{c, ch.ticket};
}

// The range check comes before the array access. Tickets start at 1 and 0 marks an empty record,
// so a default Voice owns nothing.
bool AudioMixer::Owns(Voice voice) const {
  return backend_ && voice.channel >= 0 && voice.channel < kChannelCount &&
         channels_[voice.channel].ticket == voice.ticket && voice.ticket != 0;
}

bool AudioMixer::IsPlaying(Voice voice) const {
  return Owns(voice) && backend_->IsPlaying(voice.channel);
}

void AudioMixer::Stop(Voice voice) {
  if (!Owns(voice)) return;
  backend_->Halt(voice.channel);
  channels_[voice.channel] = Channel{};
  ApplyGain(voice.channel);
}

void AudioMixer::Pause(Voice voice) {
  if (Owns(voice)) backend_->Pause(voice.channel);
}

void AudioMixer::Resume(Voice voice) {
  if (Owns(voice)) backend_->Resume(voice.channel);
}

void AudioMixer::SetVoiceGain(Voice voice, float gain) {
  if (!Owns(voice)) return;
  // The trim is left alone: a new gain of 0.5 on a play trimmed to 0.9 sounds at 0.45.
  channels_[voice.channel].gain = std::max(0.0f, gain);
  ApplyGain(voice.channel);
}

void AudioMixer::SetVoicePan(Voice voice, float pan) {
  if (!Owns(voice) || GroupOfChannel(voice.channel) == AudioGroup::Music || std::isnan(pan)) return;
  pan = std::clamp(pan, -1.0f, 1.0f);
  Channel& ch = channels_[voice.channel];
  if (pan == ch.pan) return;
  ch.pan = pan;
  backend_->SetPan(voice.channel, pan);
}
