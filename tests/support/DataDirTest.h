#pragma once
// A copy of the shipped data directory in which one file can be edited per test, and the error
// loading it then gives.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scene/DataError.h"
#include "scene/GameData.h"

// The copy itself, for fixtures that already derive from ::testing::Test.
class DataDirCopy {
 protected:
  void MakeCopy() {
    std::string pattern = (std::filesystem::temp_directory_path() / "legion-data-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::filesystem::copy(GameData::DefaultDirectory(), dir,
                          std::filesystem::copy_options::recursive);
  }
  void RemoveCopy() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  // Replaces the first occurrence of `from` in a file ("board.json", "levels/07.json").
  void Edit(const char* file, const std::string& from, const std::string& to) {
    std::ifstream in(dir / file);
    std::string text(std::istreambuf_iterator<char>(in), {});
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(dir / file) << text;
  }

  std::string LoadError() {
    try {
      GameData::LoadFrom(dir.string());
    } catch (const DataError& e) {
      return e.what();
    }
    return "";
  }

  std::filesystem::path dir;
};

class DataDirTest : public ::testing::Test, protected DataDirCopy {
 protected:
  void SetUp() override { MakeCopy(); }
  void TearDown() override { RemoveCopy(); }
};
