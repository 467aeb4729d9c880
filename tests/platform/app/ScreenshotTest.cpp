// Runs the built game binary the way a player or CI would and looks at what it drew.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/store/ProgressStore.h"
#include "support/NeedsGl.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = LEGION_BINARY_DIR "/legion";

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

RunResult RunLegion(const std::string& args, const std::string& env = "SDL_VIDEODRIVER=offscreen") {
  const fs::path log =
      fs::temp_directory_path() / ("legion-run-" + std::to_string(::getpid()) + ".log");
  const std::string cmd =
      "env " + env + " '" + kBinary + "' " + args + " > '" + log.string() + "' 2>&1";
  RunResult r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  r.output = ss.str();
  fs::remove(log);
  return r;
}

// Whether this machine can make any GL context at all, desktop or ES.
bool AnyGlContext() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  bool ok = false;
  for (int profile : {SDL_GL_CONTEXT_PROFILE_CORE, SDL_GL_CONTEXT_PROFILE_ES}) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, profile == SDL_GL_CONTEXT_PROFILE_ES ? 0 : 3);
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) continue;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (c) {
      ok = true;
      SDL_GL_DeleteContext(c);
    }
    SDL_DestroyWindow(w);
    if (ok) break;
  }
  SDL_Quit();
  return ok;
}

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  // x, y from the top-left, as images count.
  std::array<int, 3> At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return {px[i], px[i + 1], px[i + 2]};
  }
  // Mean colour of a box given in fractions of the picture.
  std::array<float, 3> Mean(float fx0, float fy0, float fx1, float fy1) const {
    std::array<float, 3> s{0, 0, 0};
    int n = 0;
    for (int y = static_cast<int>(fy0 * h); y < static_cast<int>(fy1 * h); ++y)
      for (int x = static_cast<int>(fx0 * w); x < static_cast<int>(fx1 * w); ++x, ++n) {
        auto c = At(x, y);
        for (int k = 0; k < 3; ++k) s[k] += c[k];
      }
    for (float& v : s) v /= std::max(n, 1);
    return s;
  }
};

bool Load(const fs::path& path, Image& img) {
  int comp = 0;
  unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &comp, 3);
  if (!data) return false;
  img.px.assign(data, data + static_cast<size_t>(img.w) * img.h * 3);
  stbi_image_free(data);
  return true;
}

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBinary)) << kBinary << " is not built";
    std::string pattern = (fs::temp_directory_path() / "legion-shot-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

class DemoScreenshot : public ScreenshotTest, public ::testing::WithParamInterface<const char*> {};

// Desktop GL 3.3 core, and OpenGL ES 3.0 as phones run it: the same picture.
TEST_P(DemoScreenshot, ShowsSkyGroundAndTitle) {
  const fs::path shot = dir / "demo.png";
  const RunResult r = RunLegion(std::string(GetParam()) + " --demo --screenshot '" + shot.string() +
                                "' --frames 20 --size 360x640");
  if (r.status != 0 && !AnyGlContext()) NO_GL_HERE("no GL context can be made here: " << r.output);
  ASSERT_EQ(r.status, 0) << r.output;
  if (std::string(GetParam()) == "--gles") {
    EXPECT_NE(r.output.find("OpenGL ES"), std::string::npos) << r.output;
  }
  Image img;
  ASSERT_TRUE(Load(shot, img)) << "cannot read " << shot;
  ASSERT_EQ(img.w, 360);
  ASSERT_EQ(img.h, 640);

  // Sky across the top right (left of it sits the coin panel): light and blue.
  const auto sky = img.Mean(0.7f, 0.0f, 1.0f, 0.04f);
  EXPECT_GT(sky[2], 170) << "sky blue";
  EXPECT_GT(sky[2], sky[0] + 30) << "sky blue over red";
  EXPECT_GT(sky[2], sky[1]);
  // Grass in the bottom corners, beside the path.
  for (float x0 : {0.0f, 0.94f}) {
    const auto grass = img.Mean(x0, 0.95f, x0 + 0.06f, 1.0f);
    EXPECT_GT(grass[1], grass[0] + 25) << "green over red at x " << x0;
    EXPECT_GT(grass[1], grass[2] + 25) << "green over blue at x " << x0;
  }
  // The interface button, left of its label, over the sandy path: green, not sand.
  const auto button = img.Mean(0.29f, 0.85f, 0.33f, 0.88f);
  EXPECT_GT(button[1], button[0] + 40) << "button green over red";
  EXPECT_GT(button[1], button[2] + 40) << "button green over blue";
  // The title: white letters with a dark rim across the upper sky, where the
  // sky alone has neither.
  int white = 0, dark = 0, skyDark = 0;
  for (int y = static_cast<int>(0.10f * img.h); y < static_cast<int>(0.18f * img.h); ++y)
    for (int x = 0; x < img.w; ++x) {
      const auto c = img.At(x, y);
      white += c[0] > 235 && c[1] > 235 && c[2] > 235;
      dark += c[0] + c[1] + c[2] < 200;
    }
  for (int y = static_cast<int>(0.07f * img.h); y < static_cast<int>(0.09f * img.h); ++y)
    for (int x = 0; x < img.w; ++x) {
      const auto c = img.At(x, y);
      skyDark += c[0] + c[1] + c[2] < 200;
    }
  EXPECT_GT(white, 400);
  EXPECT_GT(dark, 400);
  EXPECT_EQ(skyDark, 0);
}

INSTANTIATE_TEST_SUITE_P(Contexts, DemoScreenshot, ::testing::Values("", "--gles"),
                         [](const auto& info) {
                           return std::string(info.param[0] ? "Gles" : "DesktopGl");
                         });

TEST_F(ScreenshotTest, AnUnwritableScreenshotPathFailsWithOneLine) {
  const RunResult r = RunLegion("--demo --screenshot /no/such/dir/x.png --frames 2 --size 64x64");
  if (r.status != 0 && r.output.find("renderer") != std::string::npos && !AnyGlContext())
    NO_GL_HERE(r.output);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("/no/such/dir/x.png"), std::string::npos) << r.output;
}

TEST(LegionBinary, UnknownOptionsStopWithOneLineAndAnError) {
  const RunResult r = RunLegion("--warp-speed");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("--warp-speed"), std::string::npos) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

TEST(LegionBinary, HeadlessRunsTheDemoWithoutAnyDisplay) {
  // The dummy video driver has no GL at all: headless must not need it.
  const RunResult r = RunLegion("--demo --headless --frames 30", "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("ran 30 frames"), std::string::npos) << r.output;
  const RunResult demo = RunLegion("--demo --headless", "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(demo.status, 0) << demo.output;
  EXPECT_NE(demo.output.find("headless demo"), std::string::npos) << demo.output;
  EXPECT_NE(demo.output.find("ran 600 frames"), std::string::npos) << demo.output;
}

// Start-up with a file that is not a progress store: one line naming it, a failing
// exit, and the player's file left exactly as it was.
TEST_F(ScreenshotTest, ACorruptStoreStopsStartUpAndIsLeftUntouched) {
  const fs::path store = dir / "progress.db";
  const std::string garbage = "this is not a database, but it is someone's file\n";
  {
    std::ofstream out(store, std::ios::binary);
    out << garbage;
  }
  const RunResult r =
      RunLegion("--headless --frames 5 --store '" + store.string() + "'", "SDL_VIDEODRIVER=dummy");
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(store.string()), std::string::npos) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  std::ifstream in(store, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), garbage);
}

// The real game runs headless on a fresh store and keeps what its first start writes.
TEST_F(ScreenshotTest, TheGameRunsHeadlessOnAFreshStore) {
  const fs::path store = dir / "fresh" / "progress.db";
  const RunResult r = RunLegion("--headless --frames 120 --store '" + store.string() + "'",
                                "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("ran 120 frames"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(store));
  EXPECT_TRUE(fs::exists(dir / "fresh" / "analytics.jsonl"));
  std::string error;
  auto saved = ProgressStore::Open(store.string(), &error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(saved->GetInt("currentLevel", -1), 1);
  EXPECT_EQ(saved->GetInt("lostCount", -1), 0);
  EXPECT_EQ(saved->GetInt("upgradeLevels0", -1), 1);
  EXPECT_FALSE(saved->HasKey("checkReward"));
}

TEST_F(ScreenshotTest, ABadDataDirectoryStopsStartUpWithOneLine) {
  const RunResult r = RunLegion("--headless --frames 5 --data '" + (dir / "nowhere").string() +
                                    "' --store '" + (dir / "p.db").string() + "'",
                                "SDL_VIDEODRIVER=dummy");
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("nowhere"), std::string::npos) << r.output;
}

}  // namespace
