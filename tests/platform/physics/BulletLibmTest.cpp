#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/math/Mathf.h"
#include "platform/physics/BulletLibmInternal.h"

namespace {

using FloatFunction = float (*)(float);

// What Debian's libbullet reaches when it calls a float function: the dynamic linker's global
// lookup, which puts the program before libm.
void* AsBulletSeesIt(const char* name) {
  return dlsym(RTLD_DEFAULT, name);
}

std::string FileOf(void* address) {
  Dl_info info{};
  return address && dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}

TEST(BulletLibm, BulletCallsTheProgramsFloatFunctionsNotLibms) {
  const std::string program = FileOf(reinterpret_cast<void*>(&KeepPortableLibm));
  ASSERT_FALSE(program.empty());
  for (const char* name : {"sinf", "cosf", "sincosf", "tanf", "atanf", "atan2f", "asinf", "acosf",
                           "expf", "logf", "powf"}) {
    const std::string file = FileOf(AsBulletSeesIt(name));
    EXPECT_EQ(file, program) << name << " resolves into " << file;
  }
}

// Where glibc's sinf and the portable one part (they do, in the last bit, for some arguments),
// the sinf Bullet calls gives the portable answer.
TEST(BulletLibm, WhereLibmDiffersBulletGetsThePortableBits) {
  const auto libm = reinterpret_cast<FloatFunction>(dlsym(RTLD_NEXT, "sinf"));
  const auto bullets = reinterpret_cast<FloatFunction>(AsBulletSeesIt("sinf"));
  ASSERT_NE(libm, nullptr);
  ASSERT_NE(bullets, nullptr);
  float differing = 0;
  for (float x = 0.001f; x < 100.0f && differing == 0; x *= 1.0001f)
    if (libm(x) != Mathf::Sin(x)) differing = x;
  ASSERT_NE(differing, 0) << "no argument found where libm's sinf differs";
  EXPECT_EQ(bullets(differing), Mathf::Sin(differing)) << differing;
  EXPECT_NE(bullets(differing), libm(differing)) << differing;
}

}  // namespace
