/*
 * Prints log lines to stdout and warnings to stderr unless quiet is set; Fatal ignores that flag.
 */
#include "platform/core/Debug.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool gQuiet = false;
}

void Debug::Log(const std::string& message) {
  if (!gQuiet) std::fprintf(stdout, "%s\n", message.c_str());
}

void Debug::LogWarning(const std::string& message) {
  if (!gQuiet) std::fprintf(stderr, "warning: %s\n", message.c_str());
}

void Debug::Fatal(const std::string& message) {
  std::fprintf(stderr, "fatal: %s\n", message.c_str());
  // abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

void Debug::SetQuiet(bool quiet) {
  gQuiet = quiet;
}
