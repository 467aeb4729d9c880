// Data files written to break the loader: each must end in one short, printable line naming
// the file, the place and the problem, never in an abort, a stack overflow or a hang.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "scene/DataError.h"
#include "scene/DataReader.h"
#include "scene/GameData.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, which Edited then reports as text it can't find.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy of every shipped data file, the level designs' too, one of which a case replaces.
class HostileDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-hostile-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable string. On failure the
    // assertion leaves SetUp before dir is set, and TearDown then has an empty path to remove.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // The target folder already exists, so the contents land directly in it. Tests may delete or
    // replace entries there without touching the shipped data.
    fs::copy(fs::path(GameData::DefaultDirectory()), dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

 public:
  // The shipped file with its first `from` replaced.
  static std::string Edited(const char* file, const std::string& from, const std::string& to) {
    // Reads the shipped folder, not dir, so the result doesn't depend on what a test has already
    // written.
    std::string text = ReadFile(fs::path(GameData::DefaultDirectory()) / file);
    const size_t at = text.find(from);
    // A fatal assertion can't be used in a function that returns a value, so a missing `from`
    // records a failure and the text comes back unedited.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }

 protected:
  void Write(const char* file, const std::string& text) {
    // Removing the entry first means a new file is created, instead of writing through a link or
    // into a read-only copy.
    fs::remove(dir / file);
    std::ofstream(dir / file, std::ios::binary) << text;
  }
  // The one line the loader gives, through the same call start-up makes.
  std::string LoadError() {
    std::string error;
    // A load that succeeds is itself a test failure; the caller's checks still run on whatever the
    // string holds.
    EXPECT_FALSE(GameData::Use(dir.string(), &error));
    return error;
  }

  fs::path dir;
};

// A short, single, printable line.
void ExpectOneShortLine(const std::string& message) {
  // The failure output is cut as well, since a message that echoes its input could run to
  // megabytes.
  EXPECT_LT(message.size(), 700u) << message.substr(0, 700);
  // Read as unsigned: where char is signed, the bytes of UTF-8 letters would be negative and count
  // as control bytes. Line feed is below 0x20, so this loop also proves the message is a single
  // line.
  for (unsigned char c : message) {
    ASSERT_FALSE(c < 0x20 || c == 0x7F) << "raw control byte " << int(c) << " in: " << message;
  }
}

// One row of the table: `file` is relative to the data folder, and `expected` is a piece of the
// message, not the whole of it.
struct HostileCase {
  const char* name;
  const char* file;
  // Called when the case runs, so the megabyte texts aren't built while the table is registered.
  // The lambdas stand outside the fixture, which is why Edited has to be public.
  std::function<std::string(HostileDataTest&)> text;
  const char* expected;
};

// GoogleTest finds this by argument type and shows the case's name instead of the raw bytes of the
// struct.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileDataTable : public HostileDataTest,
                         public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileDataTable, EndsInOneLineNamingFilePlaceAndProblem) {
  const HostileCase& c = GetParam();
  Write(c.file, c.text(*this));
  const std::string message = LoadError();
  // Searching backwards from position 0 can match only at the start, so this demands that the
  // message begin with the file's full path.
  EXPECT_EQ(message.rfind((dir / c.file).string() + ": ", 0), 0u) << message.substr(0, 300);
  EXPECT_NE(message.find(c.expected), std::string::npos) << message.substr(0, 300);
  ExpectOneShortLine(message);
}

// Depth 2 with square brackets gives "[[]]": the innermost list is empty.
std::string Nested(const std::string& open, const std::string& close, int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileDataTable,
    ::testing::Values(
        HostileCase{"NumberBeyondDouble", "levels/01.json",
                    [](HostileDataTest& t) {
                      // Well-formed JSON, but above the largest double, about 1.8e308, so the
                      // error is a range error and not a syntax error.
                      return t.Edited("levels/01.json", "\"waves\": 3", "\"waves\": 1e999");
                    },
                    ": number overflow parsing '1e999'"},
        HostileCase{"NegativeNumberBeyondDouble", "board.json",
                    [](HostileDataTest& t) {
                      // The expected place relies on "columns" standing on the second line of the
                      // shipped file.
                      return t.Edited("board.json", "\"columns\": 5", "\"columns\": -1e999");
                    },
                    "line 2, column "},
        HostileCase{"UnsignedMaxIsNotMinusOne", "levels/01.json",
                    [](HostileDataTest& t) {
                      // This is 2^64 - 1, which turns into -1 when forced into a signed 64-bit
                      // integer; the message must show the number as written.
                      return t.Edited("levels/01.json", "\"waves\": 3",
                                      "\"waves\": 18446744073709551615");
                    },
                    "/waves: expected an integer from 1 to 3, got 18446744073709551615"},
        HostileCase{"DeepListWhereANumberGoes", "levels/01.json",
                    [](HostileDataTest& t) {
                      return t.Edited("levels/01.json", "\"waves\": 3",
                                      "\"waves\": " + Nested("[", "]", 100000));
                    },
                    "nested more than 64 levels deep"},
        HostileCase{"DeepObjectsWhereAListGoes", "cards.json",
                    [](HostileDataTest&) {
                      std::string s = "{\"unitTypes\": ";
                      for (int i = 0; i < 20000; ++i) s += "{\"a\":";
                      s += "1";
                      for (int i = 0; i < 20000; ++i) s += "}";
                      return s + "}";
                    },
                    "line 1, column "},
        // Deep but within the bound: the error path must still not dump it whole.
        HostileCase{"NestingJustUnderTheBound", "levels/01.json",
                    [](HostileDataTest& t) {
                      // The 60 lists and the object around them make 61 levels, under the limit of
                      // 64, so the value gets as far as the type check.
                      return t.Edited("levels/01.json", "\"waves\": 3",
                                      "\"waves\": " + Nested("[", "]", 60));
                    },
                    "/waves: expected an integer, got [[[[...]]]]"},
        HostileCase{"FiveMegabyteName", "levels/01.json",
                    [](HostileDataTest& t) {
                      // 5 << 20 is 5,242,880 bytes, below the 16 MiB file limit, so the name
                      // itself is what gets refused.
                      return t.Edited("levels/01.json", "\"camera\": \"board\"",
                                      "\"camera\": \"" + std::string(5 << 20, 'x') + "\"");
                    },
                    "/camera: no camera pose named \"xxxx"},
        HostileCase{"FiveMegabyteKey", "board.json",
                    [](HostileDataTest& t) {
                      // The real "columns" entry is kept after the long key, so the unknown key
                      // isn't mixed up with a missing one.
                      return t.Edited("board.json", "\"columns\": 5",
                                      "\"" + std::string(5 << 20, 'k') + "\": 1, \"columns\": 5");
                    },
                    "/: unknown key \"kkkk"},
        HostileCase{"FiveMegabyteList", "board.json",
                    [](HostileDataTest& t) {
                      // About a million items of six bytes each come to some 6 MiB, again below
                      // the file limit.
                      std::string list = "[0";
                      for (int i = 0; i < 1 << 20; ++i) list += ",12345";
                      return t.Edited("board.json", "\"columns\": 5", "\"columns\": " + list + "]");
                    },
                    "/columns: expected an integer, got [0,12345,"},
        // The description of a syntax error is kept whole, not only its last ": " piece.
        HostileCase{
            "NotANumber", "levels/01.json",
            [](HostileDataTest& t) {
              return t.Edited("levels/01.json", "\"waves\": 3", "\"waves\": NaN");
            },
            ": syntax error while parsing value - invalid literal; last read: '\"waves\": N'"},
        HostileCase{"InvalidBytesAreNotEchoed", "board.json",
                    [](HostileDataTest&) { return std::string("{\"columns\": \"\xff\xfe\x01\"}"); },
                    "ill-formed UTF-8 byte; last read: '\"\\xFF'"},
        HostileCase{"ControlCharacterInAText", "board.json",
                    [](HostileDataTest&) { return std::string("{\"columns\": \"a\x1b[2Jb\"}"); },
                    "control character U+001B (ESC) must be escaped"},
        HostileCase{"CutShort", "cards.json",
                    [](HostileDataTest&) { return std::string("{\"unitTypes\": [1, 2"); },
                    "line 1, column 20: syntax error while parsing array"}));

// Paths that are not plain files: each is refused at once, without reading.
TEST_F(HostileDataTest, AFolderIsNamedAsAFolder) {
  fs::remove(dir / "board.json");
  // The file has to go first, because a folder can't be created over it.
  fs::create_directory(dir / "board.json");
  EXPECT_EQ(LoadError(), (dir / "board.json").string() + ": is a folder, not a data file");
}

TEST_F(HostileDataTest, AFifoIsRefusedWithoutBlocking) {
  fs::remove(dir / "board.json");
  // Mode 0600 lets the owner open it, so the refusal comes from its type and not from its
  // permissions.
  ASSERT_EQ(::mkfifo((dir / "board.json").c_str(), 0600), 0);
  // Before the fix this never returned; ctest's time-out is the test's bound.
  EXPECT_NE(LoadError().find("board.json: not a regular file"), std::string::npos);
}

TEST_F(HostileDataTest, ALinkToAnEndlessDeviceIsRefused) {
  fs::remove(dir / "levels.json");
  // The link has to be followed to learn the type of its target; reading the device would never
  // reach an end.
  fs::create_symlink("/dev/zero", dir / "levels.json");
  EXPECT_NE(LoadError().find("levels.json: not a regular file"), std::string::npos);
}

// A stray file among the level designs is named, its name made printable.
TEST_F(HostileDataTest, AStrayDesignFileNameIsShownPrintable) {
  std::ofstream(dir / "levels" / "0\x1b[2J.json") << "{}";
  const std::string message = LoadError();
  // The escape byte becomes the four characters \x1B, while the printable "[2J" after it stays as
  // it is.
  EXPECT_EQ(message, (dir / "levels").string() +
                         "/0\\x1B[2J.json: not a level design file (they are named 01.json, "
                         "02.json ... by number)");
  ExpectOneShortLine(message);
}

TEST_F(HostileDataTest, ADesignFileThatIsAFifoIsRefusedWithoutBlocking) {
  // The FIFO takes the name of a design, so the numbering has no gap and the complaint can only be
  // about its type.
  fs::remove(dir / "levels" / "05.json");
  ASSERT_EQ(::mkfifo((dir / "levels" / "05.json").c_str(), 0600), 0);
  EXPECT_EQ(LoadError(), (dir / "levels" / "05.json").string() +
                             ": not a regular file (a device, FIFO or socket is not read)");
}

TEST_F(HostileDataTest, AFileBeyondTheSizeLimitIsRefusedUnread) {
  Write("cards.json", "");
  // One byte over the limit is the smallest size to be refused. Growing the file fills it with
  // zero bytes, so parsing it would give a different message.
  fs::resize_file(dir / "cards.json", DataReader::kMaxFileBytes + 1);
  EXPECT_EQ(LoadError(), (dir / "cards.json").string() + ": the file is larger than 16 MiB");
}

TEST(DataReaderPrintable, KeepsUtf8AndEscapesEverythingElse) {
  EXPECT_EQ(DataReader::Printable("Flamme \xC3\xA9t\xC3\xA9"), "Flamme \xC3\xA9t\xC3\xA9");
  // Each control byte becomes a backslash, an x and two uppercase hex digits, line feed and tab
  // included.
  EXPECT_EQ(DataReader::Printable("a\nb\tc\x7F"), "a\\x0Ab\\x09c\\x7F");
  // A lone continuation byte, an overlong form and a surrogate are not UTF-8.
  EXPECT_EQ(DataReader::Printable("\x80 \xC0\xAF \xED\xA0\x80"),
            "\\x80 \\xC0\\xAF \\xED\\xA0\\x80");
  // The limit counts the text kept, not the dots: 100 letters cut at 10 give 13 characters.
  EXPECT_EQ(DataReader::Printable(std::string(100, 'z'), 10), "zzzzzzzzzz...");
}

}  // namespace
