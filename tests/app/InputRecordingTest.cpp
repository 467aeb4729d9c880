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

// The header of a record with state checks.
std::string CheckedHeader(const std::string& frames) {
  return "legion-input 2\nseed 7\nscreen 720 1280\nframe-time 0.016666668\nlevels 1 5\n"
         "data 9f3c01d2a4b5e6f7\nstore-level 1\nframes " +
         frames + "\n";
}

// The expected text is a part of the message, not the whole of it.
struct BadRecord {
  const char* name;
  std::string text;
  const char* expected;
};

// GoogleTest finds this by overload and prints the case's name instead of its contents, one of
// which is over a million characters long.
void PrintTo(const BadRecord& c, std::ostream* os) {
  *os << c.name;
}

class InputRecordingBad : public ::testing::TestWithParam<BadRecord> {};

// Besides the message this checks two limits: the error stays under 300 characters however long
// the bad line is, and the record ends up empty even if good lines came before the bad one, as in
// RunLongerThanDeclared, where three frames are read first.
TEST_P(InputRecordingBad, IsRefusedWithTheLineAndTheProblem) {
  InputRecording r;
  std::string error;
  EXPECT_FALSE(InputRecording::FromText(GetParam().text, "run.rec", r, error));
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
  EXPECT_LT(error.size(), 300u) << error;
  EXPECT_EQ(r.FrameCount(), 0);
}

// Several cases sit right at an edge. RunLongerThanDeclared adds the largest signed 64-bit number
// to 3, so a plain sum would overflow before the comparison. 4294967297 is 2^32 + 1 and would
// become level 1 if cut to 32 bits. The data hash has 17 digits where 64 bits fill 16. Frames
// count from 0, so check 120 is just past a run of 120.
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
        BadRecord{"CutShort", Header("4") + "4 0 0 0 0 0 0\n", "no 'end' line"},
        BadRecord{"NewerVersion", "legion-input 3\n", "run.rec:1: not an input record of version"},
        BadRecord{"BadDataHash",
                  "legion-input 2\nseed 7\nscreen 720 1280\nframe-time 0.016\n"
                  "levels 1 5\ndata 12345678901234567\n",
                  "run.rec:6: bad data hash"},
        BadRecord{
            "CheckBeforeTheLastOne",
            CheckedHeader("120") + "120 0 0 0 0 0 0\ncheck 119 1 2 3 4\ncheck 59 1 2 3 4\nend\n",
            "run.rec:11: check of frame 59 is not after the last one"},
        BadRecord{"CheckPastTheFrames",
                  CheckedHeader("120") + "120 0 0 0 0 0 0\ncheck 120 1 2 3 4\nend\n",
                  "run.rec:10: check of frame 120"},
        BadRecord{"CheckNotHex", CheckedHeader("60") + "60 0 0 0 0 0 0\ncheck 59 1 2 3 zz\nend\n",
                  "run.rec:10: bad check line 'check 59 1 2 3 zz'"},
        BadRecord{"FrameAfterTheChecks",
                  CheckedHeader("120") + "60 0 0 0 0 0 0\ncheck 59 1 2 3 4\n60 0 0 0 0 0 0\nend\n",
                  "run.rec:11: a frame line after the checks"},
        BadRecord{"CheckInAnOldRecord", Header("60") + "60 0 0 0 0 0 0\ncheck 59 1 2 3 4\nend\n",
                  "run.rec:8: bad frame line 'check 59"}));

// Ten million is the limit named in the table's first case, so this also shows that the limit
// itself is still accepted. The last valid index is one less, 9,999,999.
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

// The two runs hold 2 + 1 frames, so frame 2 is the first of the second run and reads as released.
// Levels of -1 must be accepted as well.
TEST(InputRecording, CrlfLineEndingsAreRead) {
  InputRecording r;
  std::string error;
  const std::string text =
      "legion-input 1\r\nseed 7\r\nscreen 720 1280\r\nframe-time 0.016666668\r\nlevels -1 -1\r\n"
      "frames 3\r\n2 10 20 1 0 0 0\r\n1 10 20 0 0 0 0\r\nend\r\n";
  ASSERT_TRUE(InputRecording::FromText(text, "run.rec", r, error)) << error;
  EXPECT_EQ(r.seed, 7u);
  EXPECT_EQ(r.levelFrom, -1);
  EXPECT_EQ(r.FrameCount(), 3);
  EXPECT_FALSE(r.FrameAt(2).held);
}

// Equal neighbours join into one run and a later return to the same input starts a new one: a a a,
// b, a, b b makes 4 runs for 7 frames. The pointer values 1.5 and 2.25 are exact in binary, so the
// comparison after the trip through text can be exact.
TEST(InputRecording, AppendedFramesReadBackInOrderFromTheirText) {
  InputRecording r;
  Input::FrameRecord a, b;
  a.pointer = {1.5f, 2.25f};
  b.held = true;
  b.keys[0] = true;
  for (const Input::FrameRecord& f : {a, a, a, b, a, b, b}) r.Append(f);
  EXPECT_EQ(r.runs.size(), 4u);
  InputRecording back;
  std::string error;
  ASSERT_TRUE(InputRecording::FromText(r.ToText(), "run.rec", back, error)) << error;
  ASSERT_EQ(back.FrameCount(), 7);
  const Input::FrameRecord expected[] = {a, a, a, b, a, b, b};
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(back.FrameAt(i) == expected[i]) << i;
  // Stepping back goes on working too.
  EXPECT_TRUE(back.FrameAt(3) == b);
  // Reads from the far end back to the start, where a reader that only moves forward from its last
  // position would fail.
  EXPECT_TRUE(back.FrameAt(0) == a);
}

// The hash has its top bit set and one digest field has all bits set, so a signed or shortened
// conversion on the way through text would show.
TEST(InputRecording, ItsStartAndStateChecksReadBackFromItsText) {
  InputRecording r;
  r.dataHash = 0xfedcba9876543210ull;
  r.storeLevel = 12;
  Input::FrameRecord f;
  for (int i = 0; i < 150; ++i) {
    r.Append(f);
    // Offered after every frame; AddCheck itself decides which to keep. Of 150 frames those are 59
    // and 119, and the next would be 179. The frame number is also the digest's first field, so
    // the comparison with 119 below proves that the digest belongs to its frame.
    r.AddCheck(i, StateDigest{static_cast<uint64_t>(i), 2, 3, ~0ull});
  }
  // One check a second of play: after frames 59 and 119.
  ASSERT_EQ(r.checks.size(), 2u);
  InputRecording back;
  std::string error;
  ASSERT_TRUE(InputRecording::FromText(r.ToText(), "run.rec", back, error)) << error;
  EXPECT_TRUE(back.Checked());
  EXPECT_EQ(back.dataHash, r.dataHash);
  EXPECT_EQ(back.storeLevel, 12);
  ASSERT_EQ(back.checks.size(), 2u);
  EXPECT_EQ(back.checks[1].frame, 119);
  EXPECT_TRUE(back.checks[1].digest == (StateDigest{119, 2, 3, ~0ull}));
  EXPECT_EQ(back.FrameCount(), 150);
  // A record of the first version reads as one without checks.
  InputRecording old;
  ASSERT_TRUE(InputRecording::FromText(Header("1") + "1 0 0 0 0 0 0\nend\n", "old.rec", old, error))
      << error;
  EXPECT_FALSE(old.Checked());
  EXPECT_TRUE(old.checks.empty());
}

}  // namespace
