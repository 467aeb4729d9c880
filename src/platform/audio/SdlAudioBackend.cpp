#include "platform/audio/SdlAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioClip.h"
#include "platform/core/Debug.h"

namespace {
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// About 23 ms at 44.1 kHz: short enough that a press answers at once, long enough to never
// starve on a phone.
constexpr int kChunkFrames = 1024;
constexpr int kMusicTag = 1;
constexpr int kSfxTag = 2;

// Starts SDL audio and the mixer on whatever driver SDL picks now; the reason on failure.
bool OpenMixer(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kOutputChannels, kChunkFrames) != 0) {
    *error = Mix_GetError();
    // Undoes the init above, so a second attempt starts audio afresh and can choose another
    // driver.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}
}  // namespace

// Returns null only when no usable output could be opened, with the reason in *error if the caller
// passed one. Falling back to the dummy driver counts as success: it logs a warning and leaves
// *error alone.
std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
  std::string reason;
  bool dummy = false;
  if (!OpenMixer(&reason)) {
    // No usable device (a server without sound, a phone with its audio taken): the dummy driver
    // keeps the real mixer and its timing running with the output thrown away.
    // An override, because a plain hint loses to an SDL_AUDIODRIVER set in the environment.
    const char* previous = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    // Copied because setting the hint below can free the string that SDL returned.
    const std::string saved = previous ? previous : "";
    const char* fromEnvironment = SDL_getenv("SDL_AUDIODRIVER");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummyReason;
    const bool opened = OpenMixer(&dummyReason);
    // Drops the override, which would otherwise outrank later hints of normal priority, and
    // returns the hint to the environment's value or to unset.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    // Only a value that did not come from the environment needs putting back; the reset has
    // already restored the other kind.
    if (previous && (!fromEnvironment || saved != fromEnvironment))
      SDL_SetHint(SDL_HINT_AUDIODRIVER, saved.c_str());
    if (!opened) {
      if (error)
        *error = "no audio device (" + reason + "), dummy driver failed too (" + dummyReason + ")";
      return nullptr;
    }
    Debug::LogWarning("audio: no device (" + reason + "); using the dummy driver");
    dummy = true;
  }

  // The device may run at another rate or channel count than requested. Clip conversion, the
  // limiter and the log times all use the values read here.
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  if (format != AUDIO_S16SYS || channels <= 0) {
    // Mix_OpenAudio lets only rate and channel count change; anything else is a broken device.
    Mix_CloseAudio();
    // No backend object exists yet whose destructor would close the audio, so both steps of
    // OpenMixer are undone by hand.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (error) *error = "audio device opened with an unusable sample format";
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  std::unique_ptr<SdlAudioBackend> backend(
      new SdlAudioBackend(frequency, channels, driver ? driver : "unknown", dummy));

  Mix_AllocateChannels(AudioMixer::kChannelCount);
  // Reserved channels are never taken by "any free channel" plays, so music cannot be stolen.
  Mix_ReserveChannels(AudioMixer::kMusicChannels);
  // The ranges include both ends: channels 0 to 1 are music and 2 to 25 are effects.
  Mix_GroupChannels(0, AudioMixer::kMusicChannels - 1, kMusicTag);
  Mix_GroupChannels(AudioMixer::kMusicChannels, AudioMixer::kChannelCount - 1, kSfxTag);
  // SDL's own channel volume stays at full, so the gain is applied once, in ChannelEffect.
  for (int c = 0; c < AudioMixer::kChannelCount; ++c) Mix_Volume(c, MIX_MAX_VOLUME);
  // Installed after construction because the audio thread may call it right away. SDL keeps the
  // raw pointer, which stays good when the unique_ptr is moved.
  Mix_SetPostMix(&SdlAudioBackend::PostMix, backend.get());
  return backend;
}

SdlAudioBackend::SdlAudioBackend(int frequency, int outputChannels, std::string driver, bool dummy)
    : frequency_(frequency),
      outputChannels_(outputChannels),
      driver_(std::move(driver)),
      dummy_(dummy),
      limiter_(frequency) {
  // Channels start at gain 1 until SetGain is called, and the fresh flags make a first block take
  // its target gain without a glide.
  for (auto& g : targetGain_) g.store(1.0f);
  for (auto& f : freshStart_) f.store(true);
  if (const char* path = std::getenv("LEGION_DEVICE_SOUND_LOG"); path && *path) logPath_ = path;
}

SdlAudioBackend::~SdlAudioBackend() {
  Mix_SetPostMix(nullptr, nullptr);
  if (!logPath_.empty())
    if (std::FILE* f = std::fopen(logPath_.c_str(), "w")) {
      for (const Note& n : notes_)
        std::fprintf(f, "%.4f %d %s %.4f %.3f %.4f\n", n.at, n.channel, n.clip.c_str(),
                     static_cast<double>(n.gain), static_cast<double>(n.pan),
                     static_cast<double>(n.length));
      std::fclose(f);
    }
  Mix_HaltChannel(-1);
  // Chunks before their buffers: a chunk only borrows its samples.
  for (auto& [id, p] : prepared_) Mix_FreeChunk(p.chunk);
  prepared_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns the cached device copy or builds it on first use. Null means the clip is empty or could
// not be converted or loaded; failures are not remembered, so the next request tries again.
SdlAudioBackend::Prepared* SdlAudioBackend::Find(const AudioClip& clip) {
  auto it = prepared_.find(clip.id());
  if (it != prepared_.end()) return &it->second;
  if (clip.frameCount() == 0) return nullptr;

  Prepared p;
  if (clip.sampleRate() == frequency_ && clip.channels() == outputChannels_) {
    // A clip already in the device's format shares its buffer. Holding the shared_ptr keeps the
    // samples alive for the chunk.
    p.pcm = clip.sharedSamples();
  } else {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()),
                          clip.sampleRate(), AUDIO_S16SYS, static_cast<Uint8>(outputChannels_),
                          frequency_) < 0) {
      Debug::LogWarning("audio: cannot convert clip \"" + clip.name() + "\": " + SDL_GetError());
      return nullptr;
    }
    const size_t bytes = clip.samples().size() * sizeof(int16_t);
    // SDL converts in place and needs len * len_mult bytes of room. The size is rounded up to
    // whole samples with one to spare: 1000 bytes and a multiplier of 4 give 2001 samples, or 4002
    // bytes.
    auto converted = std::make_shared<std::vector<int16_t>>(
        (bytes * static_cast<size_t>(cvt.len_mult) + 1) / sizeof(int16_t) + 1);
    std::memcpy(converted->data(), clip.samples().data(), bytes);
    cvt.buf = reinterpret_cast<Uint8*>(converted->data());
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      Debug::LogWarning("audio: cannot convert clip \"" + clip.name() + "\": " + SDL_GetError());
      return nullptr;
    }
    // Cuts off the unused working space so it is not played as a tail. At 44100 Hz stereo, 22050
    // mono frames recorded at 22050 Hz become about 88200 samples.
    converted->resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
    p.pcm = std::move(converted);
  }
  // SDL_mixer does not copy these samples, so the chunk depends on p.pcm. Moving p into the map
  // moves the pointer, not the samples. The cast is there because the call takes a mutable
  // pointer.
  p.chunk = Mix_QuickLoad_RAW(const_cast<Uint8*>(reinterpret_cast<const Uint8*>(p.pcm->data())),
                              static_cast<Uint32>(p.pcm->size() * sizeof(int16_t)));
  if (!p.chunk) {
    Debug::LogWarning("audio: cannot load clip \"" + clip.name() + "\": " + Mix_GetError());
    return nullptr;
  }
  return &prepared_.emplace(clip.id(), std::move(p)).first->second;
}

void SdlAudioBackend::Prepare(const AudioClip& clip) {
  Find(clip);
}

bool SdlAudioBackend::Play(int channel, const AudioClip& clip, bool loop) {
  if (!Valid(channel)) return false;
  Prepared* p = Find(clip);
  if (!p) return false;
  Mix_HaltChannel(channel);
  freshStart_[channel].store(true);
  if (Mix_RegisterEffect(channel, &SdlAudioBackend::ChannelEffect, nullptr, this) == 0) {
    return false;  // unscaled, the voice would bypass the headroom: better not to play it
  }
  ApplyPan(channel);
  if (Mix_PlayChannel(channel, p->chunk, loop ? -1 : 0) < 0) {
    Mix_UnregisterAllEffects(channel);
    return false;
  }
  channelClip_[channel] = clip.id();
  if (!logPath_.empty())
    notes_.push_back({static_cast<double>(mixedFrames_.load()) / frequency_, channel, clip.name(),
                      targetGain_[channel].load(), pan_[channel], clip.length()});
  return true;
}

void SdlAudioBackend::Halt(int channel) {
  if (!Valid(channel)) return;
  Mix_HaltChannel(channel);
  channelClip_[channel] = 0;
}

void SdlAudioBackend::Pause(int channel) {
  if (Valid(channel)) Mix_Pause(channel);
}

void SdlAudioBackend::Resume(int channel) {
  if (Valid(channel)) Mix_Resume(channel);
}

bool SdlAudioBackend::IsPlaying(int channel) const {
  return Valid(channel) && Mix_Playing(channel) != 0;
}

void SdlAudioBackend::SetGain(int channel, float gain) {
  // Negative gains become 0. The audio thread picks up the new value at its next block.
  if (Valid(channel)) targetGain_[channel].store(gain < 0 ? 0 : gain);
}

float SdlAudioBackend::Gain(int channel) const {
  return Valid(channel) ? targetGain_[channel].load() : 0.0f;
}

void SdlAudioBackend::SetPan(int channel, float pan) {
  if (!Valid(channel)) return;
  pan = pan < -1 ? -1 : (pan > 1 ? 1 : pan);
  if (pan == pan_[channel]) return;
  pan_[channel] = pan;
  // A silent channel gets it at its next Play; the halt there would clear it anyway.
  if (Mix_Playing(channel)) ApplyPan(channel);
}

float SdlAudioBackend::Pan(int channel) const {
  return Valid(channel) ? pan_[channel] : 0.0f;
}

void SdlAudioBackend::ApplyPan(int channel) {
  float left = 1, right = 1;
  AudioMixer::PanGains(pan_[channel], left, right);
  // 255 on both sides takes the effect off: a centred sound costs nothing.
  Mix_SetPanning(channel, static_cast<Uint8>(std::lrint(left * 255.0f)),
                 static_cast<Uint8>(std::lrint(right * 255.0f)));
}

void SdlAudioBackend::ReleaseClip(uint64_t clipId) {
  auto it = prepared_.find(clipId);
  if (it == prepared_.end()) return;
  // One clip can be on several channels, so all are checked. Variants have ids of their own, so
  // releasing an original leaves them playing. An entry may also belong to a sound that has
  // already ended, where the halt changes nothing.
  for (int c = 0; c < AudioMixer::kChannelCount; ++c)
    if (channelClip_[c] == clipId) Halt(c);
  Mix_FreeChunk(it->second.chunk);
  prepared_.erase(it);
}

void SdlAudioBackend::ChannelEffect(int channel, void* stream, int length, void* self) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  if (!backend->Valid(channel)) return;
  // Read once per block, so the end of the glide and the stored applied gain agree even if SetGain
  // writes in between.
  const float target = backend->targetGain_[channel].load(std::memory_order_relaxed);
  float& applied = backend->appliedGain_[channel];
  // A new sound starts at its own gain; a running one glides to a changed gain over one block.
  if (backend->freshStart_[channel].exchange(false, std::memory_order_relaxed)) applied = target;
  // A stereo block of 4096 bytes holds 1024 frames.
  const size_t frames = static_cast<size_t>(length) /
                        (sizeof(int16_t) * static_cast<size_t>(backend->outputChannels_));
  MasterLimiter::ScaleVoice(static_cast<int16_t*>(stream), frames, backend->outputChannels_,
                            applied, target);
  applied = target;
}

void SdlAudioBackend::PostMix(void* self, uint8_t* stream, int length) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  const size_t frames = static_cast<size_t>(length) /
                        (sizeof(int16_t) * static_cast<size_t>(backend->outputChannels_));
  backend->limiter_.Process(reinterpret_cast<int16_t*>(stream), frames, backend->outputChannels_);
  // Counts frames rather than samples, so dividing by the rate gives seconds for the log.
  backend->mixedFrames_.fetch_add(frames);
}
