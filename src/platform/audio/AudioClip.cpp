/*
 * Holds one sound's samples and hands out the process-wide numbers by which clips are told apart
 * and queued. Both constructors end in the same empty, not-ready state; the one that takes samples
 * then goes through Fill, so every clip passes the same format check before it turns ready.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/audio/Audio.h"
#include "platform/core/Debug.h"

namespace {
std::atomic<uint64_t> gNextClipId{1};
// Starts at 1 because an asked order of 0 means the clip was never asked for.
std::atomic<uint64_t> gNextAsk{1};
}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : AudioClip(std::move(name), sampleRate, channels) {
  Fill(std::move(samples));
}

// The buffer starts empty rather than null, so samples() and frameCount() work before Fill.
AudioClip::AudioClip(std::string name, int sampleRate, int channels)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::make_shared<const std::vector<int16_t>>()),
      id_(gNextClipId.fetch_add(1)),
      family_(id_) {}

void AudioClip::Fill(std::vector<int16_t> samples) {
  // Clips are made by code, so a malformed one is a programming error.
  if (ready_ || sampleRate_ <= 0 || (channels_ != 1 && channels_ != 2) ||
      samples.size() % static_cast<size_t>(channels_ > 0 ? channels_ : 1) != 0) {
    Debug::Fatal("AudioClip \"" + name_ + "\": " + (ready_ ? "filled twice" : "bad format") + " (" +
                 std::to_string(sampleRate_) + " Hz, " + std::to_string(channels_) + " channels, " +
                 std::to_string(samples.size()) + " samples)");
  }
  int largest = 0;
  // Widened to int first, since -32768 has no positive int16_t counterpart; it gives a peak of
  // exactly 1.
  for (int16_t s : samples) largest = std::max(largest, std::abs(static_cast<int>(s)));
  peak_ = static_cast<float>(largest) / 32768.0f;
  samples_ = std::make_shared<const std::vector<int16_t>>(std::move(samples));
  ready_ = true;
}

void AudioClip::Ask() const {
  // Only the first ask takes a number, so repeated asks keep the clip's place.
  if (askedOrder_ == 0) askedOrder_ = gNextAsk.fetch_add(1);
}

void AudioClip::SetVariation(const std::vector<std::shared_ptr<AudioClip>>& variants,
                             float volumeSpread, int maxCopies) {
  variants_.clear();
  for (const auto& v : variants) {
    if (!v) continue;
    v->family_ = id_;
    variants_.push_back(v);
  }
  volumeSpread_ = std::clamp(volumeSpread, 0.0f, 1.0f);
  maxCopies_ = std::max(0, maxCopies);
}

AudioClip::~AudioClip() {
  Audio::ReleaseClip(id_);
}
