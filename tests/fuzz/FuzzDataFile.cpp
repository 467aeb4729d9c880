// One data file of the game (a shared table, or a level design under levels/) replaced by the
// fuzzer's bytes, loaded with the shipped others.
// The only way out of the loader is a DataError with one short printable line; anything else
// (another exception, a crash, a sanitizer report, a hang) is a finding.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scene/DataError.h"
#include "scene/GameData.h"

#ifndef LEGION_FUZZ_FILE
#error "LEGION_FUZZ_FILE names the data file this target replaces"
#endif

namespace fs = std::filesystem;

namespace {

fs::path gDir;

void Check(const std::string& message) {
  if (message.size() > 1000) {
    std::fprintf(stderr, "error message of %zu bytes\n", message.size());
    __builtin_trap();
  }
  for (unsigned char c : message) {
    if (c < 0x20 || c == 0x7F) {
      std::fprintf(stderr, "control byte %d in the error message\n", c);
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "legion-fuzz-data-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  gDir = pattern;
  fs::copy(GameData::DefaultDirectory(), gDir,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(gDir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(gDir / LEGION_FUZZ_FILE, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    GameData::LoadFrom(gDir.string());
  } catch (const DataError& e) {
    Check(e.what());
  }
  return 0;
}
