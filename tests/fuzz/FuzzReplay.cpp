// The replay reader on any text: it refuses with one short printable line or reads a record
// that writes back to a text it reads again as the same frames, start and state checks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  InputRecording record;
  std::string error;
  if (!InputRecording::FromText(text, "fuzz.rec", record, error)) {
    if (error.size() > 400) __builtin_trap();
    for (unsigned char c : error)
      if (c < 0x20 || c == 0x7F) __builtin_trap();
    return 0;
  }
  InputRecording again;
  if (!InputRecording::FromText(record.ToText(), "again.rec", again, error)) {
    std::fprintf(stderr, "a record read back refused: %s\n", error.c_str());
    __builtin_trap();
  }
  if (again.FrameCount() != record.FrameCount() || again.runs.size() > record.runs.size())
    __builtin_trap();
  // What the replay checks against reads back as it was, checks in their frames.
  if (again.dataHash != record.dataHash || again.storeLevel != record.storeLevel ||
      again.checks.size() != record.checks.size())
    __builtin_trap();
  for (size_t i = 0; i < record.checks.size(); ++i)
    if (again.checks[i].frame != record.checks[i].frame ||
        !(again.checks[i].digest == record.checks[i].digest))
      __builtin_trap();
  if (record.FrameCount() > 0) {
    const int64_t last = record.FrameCount() - 1;
    if (!(again.FrameAt(last) == record.FrameAt(last)) || !(again.FrameAt(0) == record.FrameAt(0)))
      __builtin_trap();
  }
  return 0;
}
