// The store opener on any file: a file that is not a store is refused with one line and left
// byte for byte as it was; a file that is one opens, reads and saves.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/store/ProgressStore.h"

namespace fs = std::filesystem;

namespace {
fs::path gDir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "legion-fuzz-store-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  gDir = pattern;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(gDir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = (gDir / "progress.db").string();
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << bytes;
  std::string error;
  auto store = ProgressStore::Open(path, &error);
  if (!store) {
    if (error.rfind(path + ": ", 0) != 0 || error.size() > 400) __builtin_trap();
    for (unsigned char c : error)
      if (c < 0x20 || c == 0x7F) __builtin_trap();
    // A refused file is never changed.
    std::ifstream in(path, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), {});
    if (error.find("not a progress store") != std::string::npos && after != bytes) {
      std::fprintf(stderr, "a refused file was changed\n");
      __builtin_trap();
    }
    return 0;
  }
  const int level = store->GetInt("currentLevel", 1);
  store->SetInt("currentLevel", level == 2147483647 ? 1 : level + 1);
  store->SetInt("fuzz", static_cast<int>(size));
  if (!store->Save()) {
    // A header can mark the file as written by a newer SQLite, which opens it read-only; the
    // game then says at its first flush that progress cannot be saved. Any other failure on a
    // file the opener accepted is a finding.
    if (store->LastError().find("attempt to write a readonly database") != std::string::npos)
      return 0;
    std::fprintf(stderr, "an opened store failed to save: %s\n", store->LastError().c_str());
    __builtin_trap();
  }
  store.reset();
  auto again = ProgressStore::Open(path, &error);
  if (!again || again->GetInt("fuzz") != static_cast<int>(size)) {
    std::fprintf(stderr, "a saved store did not reopen: %s\n", error.c_str());
    __builtin_trap();
  }
  return 0;
}
