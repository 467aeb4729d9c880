// The built-in player uses the power-ups through their buttons and the pointer: the game binary
// plays a level with the bot, which reports what it turns to, and the store shows the level won.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "scene/GameData.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = LEGION_BINARY_DIR "/legion";

class BotPowerups : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-botpu-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(fs::path(GameData::DefaultDirectory()), dir / "data", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the bot on one level with its trace on; the whole output.
  std::string Play(const std::string& levels, int seed) {
    const fs::path log = dir / "run.log";
    const std::string cmd =
        "env LEGION_BOT_TRACE=1 '" + kBinary + "' --headless --autoplay --levels " + levels +
        " --seed " + std::to_string(seed) + " --data '" + (dir / "data").string() + "' --store '" +
        (dir / "store.db").string() + "' > '" + log.string() + "' 2>&1";
    status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int status = -1;
  fs::path dir;
};

TEST_F(BotPowerups, WithCoinsToSpareTheBotUsesEveryPowerupOfLevelSixAndWins) {
  // A rich level 6: the bot's cards leave coins over for the gun, the stone and a mine.
  nlohmann::json design;
  {
    std::ifstream in(dir / "data" / "levels" / "06.json");
    in >> design;
  }
  design["coins"] = 400;
  std::ofstream(dir / "data" / "levels" / "06.json") << design.dump(1);
  const std::string out = Play("6-6", 1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  for (const char* use : {": rocket barrage", ": aim the stone", ": lay a mine", ": gun\n"})
    EXPECT_NE(out.find(use), std::string::npos) << use << "\n" << out;
  EXPECT_NE(out.find("level 6: won"), std::string::npos) << out;
}

}  // namespace
