/*
 * Runs argument lists through CommandLine::Parse and checks the defaults, the stored values and
 * the error given on refusal. Accepted lists are read back field by field, while refused ones form
 * a table for a parameterised test that looks for a telling piece of text in the error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/CommandLine.h"

namespace {

// Taking a vector lets the tests write the arguments as a braced list.
bool Parse(std::vector<std::string_view> args, CommandLine& cl, std::string& error) {
  return CommandLine::Parse(args, cl, error);
}

TEST(CommandLine, DefaultsArePortraitWindowedAndUnseeded) {
  CommandLine cl;
  std::string error;
  ASSERT_TRUE(Parse({}, cl, error));
  EXPECT_FALSE(cl.headless);
  // -1 marks a count not given. The cases below refuse 0 and -5, so it stays apart from a user's
  // value.
  EXPECT_EQ(cl.frames, -1);
  EXPECT_EQ(cl.width, 720);
  EXPECT_EQ(cl.height, 1280);
  EXPECT_FALSE(cl.sizeGiven);
  EXPECT_EQ(cl.seed, 1u);
  EXPECT_EQ(cl.levelFrom, -1);
}

TEST(CommandLine, EveryOptionIsStored) {
  CommandLine cl;
  std::string error;
  ASSERT_TRUE(Parse(
      {"--headless", "--frames", "90", "--size", "360x640", "--seed", "18446744073709551615",
       "--store", "/tmp/p.db", "--data=/d", "--autoplay", "--levels", "3-7", "--record", "run.rec"},
      cl, error))
      << error;
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.frames, 90);
  EXPECT_EQ(cl.width, 360);
  EXPECT_EQ(cl.height, 640);
  EXPECT_TRUE(cl.sizeGiven);
  // The largest unsigned 64-bit number, which a signed parse could not hold.
  EXPECT_EQ(cl.seed, 18446744073709551615ull);
  EXPECT_EQ(cl.store, "/tmp/p.db");
  EXPECT_EQ(cl.data, "/d");
  EXPECT_TRUE(cl.autoplay);
  EXPECT_EQ(cl.levelFrom, 3);
  EXPECT_EQ(cl.levelTo, 7);
  EXPECT_EQ(cl.record, "run.rec");
  EXPECT_FALSE(cl.gles);
  EXPECT_FALSE(cl.stats);
  EXPECT_FALSE(cl.horde);
  EXPECT_EQ(cl.hordeWave, 0);
  // The same object is filled again while it still holds headless and record from the first call.
  // Those clash with --screenshot and --replay within one list, but values left by an earlier call
  // must not.
  ASSERT_TRUE(
      Parse({"--screenshot", "a.png", "--replay", "r.rec", "--levels", "4", "--gles", "--stats",
             "--horde", "--hash-log", "-", "--dump-frame", "0", "--horde-wave=7"},
            cl, error));
  EXPECT_EQ(cl.hordeWave, 7);
  EXPECT_EQ(cl.hashLog, "-");
  EXPECT_EQ(cl.dumpFrame, 0);
  EXPECT_TRUE(cl.horde);
  EXPECT_TRUE(cl.gles);
  EXPECT_TRUE(cl.stats);
  EXPECT_EQ(cl.screenshot, "a.png");
  EXPECT_EQ(cl.replay, "r.rec");
  EXPECT_EQ(cl.levelFrom, 4);
  // A single number sets both ends of the range.
  EXPECT_EQ(cl.levelTo, 4);
}

struct BadCase {
  std::vector<std::string_view> args;
  const char* mentions;  // the error line names what is wrong
};

class CommandLineErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(CommandLineErrors, RejectWithOneLineNamingTheProblem) {
  CommandLine cl;
  std::string error;
  EXPECT_FALSE(Parse(GetParam().args, cl, error));
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// The -1 case also passes --hash-log, so the bad number is its only problem; --dump-frame 3 is
// refused for lacking that option.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrors,
    ::testing::Values(
        BadCase{{"--fly"}, "--fly"}, BadCase{{"-x"}, "-x"}, BadCase{{"--frames"}, "needs a value"},
        BadCase{{"--frames", "ten"}, "ten"}, BadCase{{"--frames", "0"}, "--frames"},
        BadCase{{"--frames", "-5"}, "-5"}, BadCase{{"--size", "720"}, "720"},
        BadCase{{"--size", "0x5"}, "0x5"}, BadCase{{"--size", "72x12x3"}, "72x12x3"},
        BadCase{{"--seed", "1.5"}, "1.5"}, BadCase{{"--levels", "5-2"}, "5-2"},
        BadCase{{"--levels", "0-3"}, "0-3"}, BadCase{{"--headless=yes"}, "takes no value"},
        BadCase{{"--version=2"}, "takes no value"}, BadCase{{"--store", ""}, "--store"},
        BadCase{{"--record", "a", "--replay", "b"}, "together"},
        BadCase{{"--headless", "--screenshot", "x.png"}, "window"},
        BadCase{{"--hash-log", ""}, "--hash-log"},
        BadCase{{"--dump-frame", "-1", "--hash-log", "h"}, "-1"},
        BadCase{{"--dump-frame", "3"}, "add --hash-log"}, BadCase{{"--horde-wave", "0"}, "'0'"},
        BadCase{{"--horde-wave", "-2"}, "-2"}, BadCase{{"--horde-wave", "five"}, "five"},
        BadCase{{"--horde-wave"}, "needs a value"}));

}  // namespace
