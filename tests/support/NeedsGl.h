#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// What a GL test does when this machine cannot make a context. A developer's machine without
// GL skips, saying why; under CI (CI=true, as CI services set it) the same test fails, so a
// runner that lost its GL driver cannot pass the renderer's tests without running them.
inline bool GlRequiredHere() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}

// In a test or SetUp, where no context could be made: NO_GL_HERE("no window: " << error);
#define NO_GL_HERE(why)                                                        \
  do {                                                                         \
    if (GlRequiredHere())                                                      \
      FAIL() << "CI=true needs a GL context, and none could be made: " << why; \
    else                                                                       \
      GTEST_SKIP() << why;                                                     \
  } while (0)
