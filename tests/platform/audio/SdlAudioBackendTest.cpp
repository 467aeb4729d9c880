#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MasterLimiter.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Debug.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

// These open SDL audio for real, on drivers that need no sound hardware: the dummy driver (our
// fallback) and the disk driver, which writes the final mixed stream to a file we can measure.
namespace {

namespace fs = std::filesystem;

class SdlAudio : public testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Debug::SetQuiet(true);
    Audio::Mixer().SetFloat("Music", 0);
    Audio::Mixer().SetFloat("SFX", 0);
    // Synthesis takes a while; done now, it cannot push sounds late into the recorded stream.
    SoundLibrary::Build();
  }
  void TearDown() override {
    Audio::Shutdown();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    Debug::SetQuiet(false);
    if (!output.empty()) fs::remove(output);
  }

  // Opens on the disk driver; the mixed stream goes to `output` in real time.
  bool OpenToFile() {
    // A parameterised test's name holds a slash.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    output = (fs::temp_directory_path() /
              ("legion-audio-" + std::to_string(getpid()) + "-" + name + ".raw"))
                 .string();
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "disk", SDL_HINT_OVERRIDE);
    return Audio::Init(false);
  }
  std::vector<int16_t> CloseAndRead() {
    Audio::Shutdown();
    std::ifstream in(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> s(bytes.size() / 2);
    std::copy_n(bytes.data(), s.size() * 2, reinterpret_cast<char*>(s.data()));
    return s;
  }
  AudioSource& Source(std::shared_ptr<const AudioClip> clip, AudioGroup group) {
    auto& s = scene.CreateObject("speaker").AddComponent<AudioSource>();
    s.clip = std::move(clip);
    s.group = group;
    return s;
  }

  Scene scene;
  std::string output;
};

int Peak(const std::vector<int16_t>& s) {
  int p = 0;
  for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
  return p;
}

TEST_F(SdlAudio, FallsBackToTheDummyDriverWhenNoDeviceOpens) {
  // An override, so an SDL_AUDIODRIVER in the environment cannot pick a working driver for us.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no_such_driver", SDL_HINT_OVERRIDE);
  ASSERT_TRUE(Audio::Init(false));
  EXPECT_FALSE(Audio::silent());
  EXPECT_STREQ(Audio::driverName(), "dummy");
  auto* backend = dynamic_cast<SdlAudioBackend*>(Audio::Backend());
  ASSERT_NE(backend, nullptr);
  EXPECT_TRUE(backend->usingDummyDriver());
  EXPECT_EQ(backend->frequency(), 44100);
  EXPECT_EQ(backend->outputChannels(), 2);

  // The real mixer runs behind it: a short clip plays, then ends on its own.
  const auto click = SoundLibrary::Get("button_click");
  AudioSource& s = Source(click, AudioGroup::SFX);
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  const Uint32 start = SDL_GetTicks();
  while (s.isPlaying() && SDL_GetTicks() - start < 3000) SDL_Delay(5);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(SdlAudio, SilentInitNeverTouchesSdlAudio) {
  ASSERT_FALSE(Audio::Init(true));
  EXPECT_TRUE(Audio::silent());
  EXPECT_STREQ(Audio::driverName(), "silent");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SdlAudio, EveryChannelAtOnceComesOutLoudButUnclipped) {
  ASSERT_TRUE(OpenToFile());
  ASSERT_STREQ(Audio::driverName(), "disk");
  const auto& all = SoundLibrary::All();
  std::vector<AudioSource*> sources;
  for (int i = 0; i < AudioMixer::kChannelCount; ++i) {
    const auto& clip = all[static_cast<size_t>(i) % all.size()];
    sources.push_back(
        &Source(clip, i < AudioMixer::kMusicChannels ? AudioGroup::Music : AudioGroup::SFX));
  }
  for (AudioSource* s : sources) s->Play();
  SDL_Delay(600);
  std::vector<int16_t> out = CloseAndRead();
  ASSERT_GT(out.size(), 44100u / 4);
  EXPECT_LE(Peak(out), static_cast<int>(MasterLimiter::kCeiling * 32768.0f) + 1);
  EXPECT_GT(Peak(out), 16000);
}

TEST_F(SdlAudio, ABattleWorthOfBlastsInOneFrameStaysUnderFullScale) {
  ASSERT_TRUE(OpenToFile());
  ASSERT_STREQ(Audio::driverName(), "disk");
  // The loudest things the game makes, each asked for ten times in the same frame, over the
  // battle music: what a rocket volley into a crowd beside a mine field sounds like.
  AudioSource& music = Source(SoundLibrary::Get("music_battle"), AudioGroup::Music);
  music.loop = true;
  music.Play();
  AudioSource& fx = Source(nullptr, AudioGroup::SFX);
  AudioSource& more = Source(nullptr, AudioGroup::SFX);
  AudioSource& yetMore = Source(nullptr, AudioGroup::SFX);
  AudioSource* sources[] = {&fx, &more, &yetMore};
  const char* const loud[] = {"explosion",     "mine_blast",   "stone_impact", "vehicle_gun",
                              "rocket_launch", "hammer_thump", "landing_thud", "catapult_thump"};
  int asked = 0, allowed = 0;
  for (const char* name : loud) allowed += SoundLibrary::Get(name)->maxCopies();
  for (int round = 0; round < 10; ++round)
    for (const char* name : loud) sources[asked++ % 3]->PlayOneShot(SoundLibrary::Get(name));
  // Eighty asked for; the copy limits let through only a few of each.
  int busy = 0;
  for (int c = AudioMixer::kMusicChannels; c < AudioMixer::kChannelCount; ++c)
    busy += Audio::Backend()->IsPlaying(c) ? 1 : 0;
  EXPECT_LE(busy, allowed);
  EXPECT_GE(busy, static_cast<int>(std::size(loud)));
  SDL_Delay(700);
  std::vector<int16_t> out = CloseAndRead();
  ASSERT_GT(out.size(), 44100u / 4);
  EXPECT_LE(Peak(out), static_cast<int>(MasterLimiter::kCeiling * 32768.0f) + 1);
  // Pressed under the ceiling, still a wall of sound rather than a murmur.
  EXPECT_GT(Peak(out), 20000);
}

TEST_F(SdlAudio, MutedGroupIsSilentAtTheOutputWhileTheOtherPlays) {
  ASSERT_TRUE(OpenToFile());
  Audio::Mixer().SetFloat("Music", -80);
  AudioSource& music = Source(SoundLibrary::Get("music_menu"), AudioGroup::Music);
  music.loop = true;
  music.Play();
  SDL_Delay(300);
  Audio::Mixer().SetFloat("Music", 0);
  Audio::Mixer().SetFloat("SFX", -80);
  AudioSource& boom = Source(SoundLibrary::Get("explosion"), AudioGroup::SFX);
  boom.Play();
  SDL_Delay(300);
  std::vector<int16_t> out = CloseAndRead();
  // The music starts within a block of the stream opening. Muted, the first 0.3 s stay exact
  // zeros; a leak would sound at once. Once unmuted it comes out, while the muted explosion
  // adds nothing.
  size_t firstSound = 0;
  while (firstSound < out.size() && out[firstSound] == 0) ++firstSound;
  EXPECT_GT(firstSound, 2u * 44100 / 10) << "muted music leaked into the output";
  ASSERT_LT(firstSound, out.size()) << "the unmuted music never sounded";
  // One sound at full volume comes out at the level it was made at.
  const std::vector<int16_t> tail(out.begin() + static_cast<long>(firstSound), out.end());
  EXPECT_GT(Peak(tail), 16384 / 3);
  EXPECT_LE(Peak(tail), 16384 + 32);
}

// A steady tone placed by where its object shows: what reaches each speaker, as RMS.
struct SpeakerCase {
  float x;      // the object's side of a camera looking along +z
  float ratio;  // right over left at the output, within 15%
};
class SdlAudioPan : public SdlAudio, public testing::WithParamInterface<SpeakerCase> {};

TEST_P(SdlAudioPan, ASoundOnOneSideOfTheScreenIsLouderInThatSpeaker) {
  std::vector<int16_t> tone(44100 / 2);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] =
        static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) * 2 * M_PI * 440 / 44100));
  auto clip = std::make_shared<AudioClip>("tone", 44100, 1, std::move(tone));
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  ASSERT_TRUE(OpenToFile());
  ASSERT_STREQ(Audio::driverName(), "disk");
  AudioSource& s = Source(clip, AudioGroup::SFX);
  s.spatialBlend = 1;
  s.transform().SetPosition({GetParam().x, 0, 10});
  s.Play();
  SDL_Delay(300);
  const std::vector<int16_t> out = CloseAndRead();
  double l = 0, r = 0;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    l += static_cast<double>(out[i]) * out[i];
    r += static_cast<double>(out[i + 1]) * out[i + 1];
  }
  ASSERT_GT(l + r, 0) << "the tone never sounded";
  EXPECT_NEAR(std::sqrt(r / l), GetParam().ratio, 0.15 * GetParam().ratio);
}

// The portrait screen (720 x 1280, 60 degrees high) is 3.25 units wide either way at 10 units out:
// 2 units off the axis is 0.62 of the way to its edge, so the far speaker loses 0.7 x 0.62 of
// its level.
INSTANTIATE_TEST_SUITE_P(Sides, SdlAudioPan,
                         testing::Values(SpeakerCase{-2, 0.57f}, SpeakerCase{0, 1.0f},
                                         SpeakerCase{2, 1 / 0.57f}));

}  // namespace
