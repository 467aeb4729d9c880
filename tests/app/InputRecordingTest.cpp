// Reading replay files: hostile counts are refused before anything is allocated for them, and a
// long run costs memory for its lines, not for its frames.
#include <gtest/gtest.h>

#include <string>

#include "app/InputRecording.h"

namespace {

std::string Header(const std::string& frames) {
  return "legion-input 1\nseed 7\nscreen 720 1280\nframe-time 0.016666668\nlevels 1 5\nframes " +
         frames + "\n";
}

// `expected` is only a piece of the message, matched anywhere in it, so a case can leave out the
// part that doesn't matter to it.
struct BadRecord {
  const char* name;
  std::string text;
  const char* expected;
};

// GoogleTest finds this by its name and argument type when it prints a parameter. Printing only
// the name keeps the megabyte of text in EndlessLine out of the test output.
void PrintTo(const BadRecord& c, std::ostream* os) {
  *os << c.name;
}

class InputRecordingBad : public ::testing::TestWithParam<BadRecord> {};

TEST_P(InputRecordingBad, IsRefusedWithTheLineAndTheProblem) {
  InputRecording r;
  std::string error;
  EXPECT_FALSE(InputRecording::FromText(GetParam().text, "run.rec", r, error));
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
  // A message may quote the offending line, but only a short piece of it: EndlessLine has a line
  // of 1,048,576 digits and must still be reported in under 300 characters.
  EXPECT_LT(error.size(), 300u) << error;
  // A refusal leaves no frames behind, even in RunLongerThanDeclared, where the first run of 3 is
  // good and only the second is refused.
  EXPECT_EQ(r.FrameCount(), 0);
}

// Several numbers sit just past an integer type. 4294967297 is 2^32 + 1 and would turn into level
// 1 if cut to 32 bits. In RunLongerThanDeclared 3 frames are already read when 9223372036854775807
// more arrive, so adding first and comparing with 5 afterwards would overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, InputRecordingBad,
    ::testing::Values(
        BadRecord{"ThreeBillionFrames", Header("3000000000") + "3000000000 0 0 0 0 0 0\nend\n",
                  "run.rec:6: declares 3000000000 frames, more than the 10000000"},
        BadRecord{"CountBeyondInt64", Header("99999999999999999999"), "run.rec:6: bad frame count"},
        BadRecord{"RunLongerThanDeclared",
                  Header("5") + "3 0 0 0 0 0 0\n9223372036854775807 0 0 0 0 0 0\nend\n",
                  "run.rec:8: more frames than the 5 declared"},
        BadRecord{"NotANumberPointer", Header("1") + "1 nan 0 0 0 0 0\nend\n",
                  "run.rec:7: bad frame line '1 nan 0 0 0 0 0'"},
        BadRecord{"InfiniteScroll", Header("1") + "1 0 0 0 inf 0 0\nend\n",
                  "run.rec:7: bad frame line"},
        BadRecord{
            "LevelBeyondInt",
            "legion-input 1\nseed 7\nscreen 720 1280\nframe-time 0.016\nlevels 1 4294967297\n",
            "run.rec:5: bad levels '1 4294967297'"},
        BadRecord{"EndlessLine", Header("1") + std::string(1 << 20, '1') + "\nend\n",
                  "run.rec:7: bad frame line '111111111111"},
        BadRecord{"RawBytesNotEchoed", Header("1") + "1 \x1b[2J 0 0 0 0 0\nend\n",
                  "bad frame line '1 \\x1B[2J 0"},
        BadRecord{"CutShort", Header("4") + "4 0 0 0 0 0 0\n", "no 'end' line"}));

// Exactly the largest count allowed, so the limit itself is accepted. The last valid index is one
// less than the count.
TEST(InputRecording, TenMillionFramesInOneRunAreOneEntry) {
  InputRecording r;
  std::string error;
  ASSERT_TRUE(InputRecording::FromText(Header("10000000") + "10000000 360 640 1 0 0 0\nend\n",
                                       "run.rec", r, error))
      << error;
  EXPECT_EQ(r.FrameCount(), 10'000'000);
  ASSERT_EQ(r.runs.size(), 1u);
  EXPECT_EQ(r.FrameAt(9'999'999).pointer.x, 360.0f);
  EXPECT_TRUE(r.FrameAt(0).held);
}

TEST(InputRecording, CrlfLineEndingsAreRead) {
  InputRecording r;
  std::string error;
  const std::string text =
      "legion-input 1\r\nseed 7\r\nscreen 720 1280\r\nframe-time 0.016666668\r\nlevels -1 -1\r\n"
      "frames 3\r\n2 10 20 1 0 0 0\r\n1 10 20 0 0 0 0\r\nend\r\n";
  ASSERT_TRUE(InputRecording::FromText(text, "run.rec", r, error)) << error;
  EXPECT_EQ(r.seed, 7u);
  EXPECT_EQ(r.levelFrom, -1);
  // The runs hold 2 and 1 frames, so frame 2 is the first of the second run, the one with the
  // pointer released.
  EXPECT_EQ(r.FrameCount(), 3);
  EXPECT_FALSE(r.FrameAt(2).held);
}

TEST(InputRecording, AppendedFramesReadBackInOrderFromTheirText) {
  InputRecording r;
  Input::FrameRecord a, b;
  a.pointer = {1.5f, 2.25f};
  b.held = true;
  b.keys[0] = true;
  for (const Input::FrameRecord& f : {a, a, a, b, a, b, b}) r.Append(f);
  // Only equal neighbours share a run: a three times, b, a, b twice. The lone a in the middle does
  // not join the earlier a's, or the order would be lost.
  EXPECT_EQ(r.runs.size(), 4u);
  InputRecording back;
  std::string error;
  ASSERT_TRUE(InputRecording::FromText(r.ToText(), "run.rec", back, error)) << error;
  ASSERT_EQ(back.FrameCount(), 7);
  const Input::FrameRecord expected[] = {a, a, a, b, a, b, b};
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(back.FrameAt(i) == expected[i]) << i;
  // Stepping back goes on working too.
  EXPECT_TRUE(back.FrameAt(3) == b);
  EXPECT_TRUE(back.FrameAt(0) == a);
}

}  // namespace
