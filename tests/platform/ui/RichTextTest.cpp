/*
 * Checks how RichText::Parse splits marked-up source into visible text and style runs. Two tests
 * walk tables of Case rows and compare both outputs exactly; the third feeds in damaged markup and
 * checks only that the runs fit together. Run offsets count characters of the visible text, not of
 * the source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/RichText.h"

namespace {

// Ranges are half-open, so Plain(0, 5) covers the five characters of "plain". The braces fill
// TextRun by position: begin, end, colour flag, colour, bold flag.
TextRun Plain(size_t b, size_t e) {
  return {b, e, false, Color(), false};
}
TextRun Coloured(size_t b, size_t e, Color c) {
  return {b, e, true, c, false};
}
TextRun Bold(size_t b, size_t e) {
  return {b, e, false, Color(), true};
}

struct Case {
  const char* source;
  std::string visible;
  std::vector<TextRun> runs;
};

const Color kRed = Color::Hex(0xFF0000);
const Color kBlue = Color::Hex(0x0000FF);
// The tag name green must give this darker value, not 0x00FF00, because the runs are compared
// exactly.
const Color kGreen = Color::Hex(0x008000);

TEST(RichTextTest, TagsBecomeColouredRuns) {
  const Case cases[] = {
      {"plain", "plain", {Plain(0, 5)}},
      {"a<color=#FF0000>b</color>c", "abc", {Plain(0, 1), Coloured(1, 2, kRed), Plain(2, 3)}},
      {"<color=#ff000080>x</color>", "x", {Coloured(0, 1, Color::Hex(0xFF000080, true))}},
      {"<color=red>R</color><color=GREEN>G</color>",
       "RG",
       {Coloured(0, 1, kRed), Coloured(1, 2, kGreen)}},
      {"<color=\"blue\">q</color>", "q", {Coloured(0, 1, kBlue)}},
      {"<color=red>a<color=blue>b</color>c</color>d",
       "abcd",
       {Coloured(0, 1, kRed), Coloured(1, 2, kBlue), Coloured(2, 3, kRed), Plain(3, 4)}},
      {"x<b>y</b>", "xy", {Plain(0, 1), Bold(1, 2)}},
      {"12<color=green> (+3)</color>", "12 (+3)", {Plain(0, 2), Coloured(2, 7, kGreen)}},
      // Neighbouring runs of one style merge.
      {"<color=red>a</color><color=#FF0000>b</color>", "ab", {Coloured(0, 2, kRed)}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string visible;
    std::vector<TextRun> runs;
    RichText::Parse(c.source, visible, runs);
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(runs, c.runs);
  }
}

// A rejected tag keeps its characters in the visible text, so "<color=#12345>x" gives one plain
// run from 0 to 15, the full source length.
TEST(RichTextTest, MalformedTagsStayVisibleText) {
  const Case cases[] = {
      {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>", {Plain(0, 24)}},
      {"<color=#12345>x", "<color=#12345>x", {Plain(0, 15)}},
      {"</color>x", "</color>x", {Plain(0, 9)}},
      {"<color=red", "<color=red", {Plain(0, 10)}},
      {"a < b > c", "a < b > c", {Plain(0, 9)}},
      {"<colour=red>x</colour>", "<colour=red>x</colour>", {Plain(0, 22)}},
      {"<>", "<>", {Plain(0, 2)}},
      {"<color=>x", "<color=>x", {Plain(0, 9)}},
      // An unmatched closing tag is text even inside a valid tag.
      {"<color=red>a</b></color>", "a</b>", {Coloured(0, 5, kRed)}},
      // A stray '<' before a tag is text; the tag still works.
      {"<<color=red>x</color>", "<x", {Plain(0, 1), Coloured(1, 2, kRed)}},
      // An open tag never closed styles the rest.
      {"<b>x", "x", {Bold(0, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string visible;
    std::vector<TextRun> runs;
    RichText::Parse(c.source, visible, runs);
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(runs, c.runs);
  }
}

TEST(RichTextTest, RunsCoverTheVisibleTextWhateverTheInput) {
  // Truncated and scrambled markup never breaks the run invariants.
  const std::string source = "<color=red>ab<b>c</b>d</color><color=#00FF00>e";
  for (size_t cut = 0; cut <= source.size(); ++cut) {
    // When skip lies at or beyond the cut nothing is erased, so the plain truncation is tried too.
    for (size_t skip = 0; skip < source.size(); skip += 3) {
      std::string s = source.substr(0, cut);
      if (skip < s.size()) s.erase(skip, 1);
      std::string visible;
      std::vector<TextRun> runs;
      RichText::Parse(s, visible, runs);
      // Holds where the next run must begin. Starting at 0 and ending at visible.size() rules out
      // gaps and overlaps; with no visible text there must be no runs.
      size_t at = 0;
      for (const TextRun& r : runs) {
        EXPECT_EQ(r.begin, at) << s;
        EXPECT_LT(r.begin, r.end) << s;
        at = r.end;
      }
      EXPECT_EQ(at, visible.size()) << s;
    }
  }
}

}  // namespace
