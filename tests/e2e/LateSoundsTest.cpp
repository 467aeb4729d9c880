// A window makes the game's sounds after its first frame, a piece at a time. The game must play
// exactly the same whenever they become ready: level 1 played by the built-in player with every
// clip made before the start, and again with the clips arriving one piece every few frames,
// goes through the same states frame for frame; and the music asked for is made next and starts
// once its loop is made.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/StateHash.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "scene/GameData.h"
#include "support/BotPlay.h"

namespace {

struct Heard {
  std::vector<StateDigest> states;  // every 300 frames
  std::vector<SilentAudioBackend::PlayRecord> heard;
  std::string end;
};

class LateSounds : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
  }
  void TearDown() override {
    SoundLibrary::Clear();
    Audio::Shutdown();
    PlayerPrefs::SetStore(nullptr);
    Input::Reset();
    Time::Reset();
    RenderSettings::Reset();
  }

  // Level 1 from a fresh store. With `piecesEvery` > 0 the clips are handed out unmade and one
  // piece is made every that many frames; with 0 every clip is made before the first frame.
  Heard PlayLevelOne(int piecesEvery, int frames) {
    Time::Reset();
    Input::Reset();
    Screen::SetSize(720, 1280);
    auto store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
    SoundLibrary::Clear();
    Audio::Init(true);
    if (piecesEvery > 0)
      SoundLibrary::Begin();
    else
      SoundLibrary::Build();
    Heard run;
    {
      BotPlay play(3, 1, 1);
      for (int frame = 0; frame < frames && !play.finished(); ++frame) {
        play.Frame();
        if (piecesEvery > 0 && frame % piecesEvery == piecesEvery - 1) SoundLibrary::MakeFor(0);
        if (frame % 300 == 299 && play.scene()) run.states.push_back(DigestState(*play.scene()));
      }
      if (play.scene()) run.states.push_back(DigestState(*play.scene()));
      run.end = play.finished() ? "finished" : "cut off";
      run.heard = static_cast<SilentAudioBackend*>(Audio::Backend())->log();
    }
    Audio::Shutdown();
    PlayerPrefs::SetStore(nullptr);
    return run;
  }
};

TEST_F(LateSounds, TheGamePlaysTheSameWhenItsSoundsComeLate) {
  const int frames = 60 * 60 * 3;  // level 1 takes less
  const Heard made = PlayLevelOne(0, frames);
  // 68 pieces, one every 25 frames: the last clips arrive half a minute into the level.
  const Heard late = PlayLevelOne(25, frames);
  ASSERT_GT(made.states.size(), 6u);
  ASSERT_EQ(late.states.size(), made.states.size());
  for (size_t i = 0; i < made.states.size(); ++i)
    ASSERT_EQ(late.states[i], made.states[i])
        << "the states part at check " << i << ": its "
        << DifferingParts(late.states[i], made.states[i]) << " differ";
  EXPECT_EQ(late.end, made.end);
  // The two runs did hear differently: the sounds asked for before their clips were made were
  // missed, and the rest were heard.
  ASSERT_GT(made.heard.size(), 20u);
  EXPECT_LT(late.heard.size(), made.heard.size());
  EXPECT_GT(late.heard.size(), made.heard.size() / 2);
}

// Level 1 starts its match in its first frame: the battle's loop is asked for at once. Unasked
// it would be made last; asked, it is made next and the music starts when it is ready.
TEST_F(LateSounds, TheMusicAskedForIsMadeNextAndStartsWhenReady) {
  const int every = 30;
  const Heard run = PlayLevelOne(every, 60 * 25);
  const double piece = every / 60.0;
  const SilentAudioBackend::PlayRecord* music = nullptr;
  for (const auto& r : run.heard)
    if (r.clip.rfind("music_", 0) == 0) {
      music = &r;
      break;
    }
  ASSERT_NE(music, nullptr) << "no music in 25 s";
  EXPECT_EQ(music->clip, "music_battle");
  EXPECT_TRUE(music->loop);
  // Its 13 pieces come first, before the effects the board asks for later: the music is heard
  // in the frame after the last piece.
  EXPECT_GE(music->start, 13 * piece) << "the music started before its loop could be made";
  EXPECT_LE(music->start, 14 * piece) << "the asked-for loop waited behind other clips";
}

}  // namespace
