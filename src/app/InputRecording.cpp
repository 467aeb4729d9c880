/*
 * Packs a run's input into runs of equal frames, writes them as text and reads that text back
 * under strict checks. Append and AddCheck fill the record as frames go by; Save writes what
 * ToText builds, while Load and FromText both hand a stream to Read. Read either fills the whole
 * record or leaves a default one, with an error naming the source and line. The two sides must
 * change together: Read expects the header in ToText's order, then frame lines, then checks, then
 * "end". FrameAt serves a replay through a mutable cursor, so even const reads change state inside
 * the record.
 */
#include "app/InputRecording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// One bit of the saved key mask per key code. KeyMask builds the mask in an int, so the count has
// to stay within 31.
constexpr int kKeyCount = static_cast<int>(KeyCode::Count);
constexpr long long kMaxLevel = 1'000'000;

// A piece of the file quoted in an error: printable, and short.
std::string Shown(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Tested before a character is added, so an escape is not split: the text can reach 63
    // characters before the dots.
    if (out.size() >= 60) return out + "...";
    // A plain char may be negative, and its shifted value would then index kHex out of range. A
    // tab, 0x09, comes out as \x09.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// The shortest text that reads back as the same float.
std::string Number(float v) {
  char buffer[32];
  // Without a format argument to_chars picks the shortest exact form, and it ignores the locale,
  // so the decimal mark stays a point.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

// Bit i stands for key code i: keys 0 and 3 held give 1 + 8 = 9. Read unpacks the bits the same
// way, so reordering KeyCode changes what saved masks mean.
int KeyMask(const Input::FrameRecord& r) {
  int mask = 0;
  for (int i = 0; i < kKeyCount; ++i)
    if (r.keys[i]) mask |= 1 << i;
  return mask;
}

// The seven fields go out in the order in which Read takes them as tokens 0 to 6.
void WriteRun(std::ostringstream& out, int64_t count, const Input::FrameRecord& r) {
  out << count << ' ' << Number(r.pointer.x) << ' ' << Number(r.pointer.y) << ' '
      << (r.held ? 1 : 0) << ' ' << Number(r.scroll.x) << ' ' << Number(r.scroll.y) << ' '
      << KeyMask(r) << '\n';
}

// Reads one whole token as a number; false if it is not exactly one.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), end, out);
  // from_chars stops at the first character it cannot use, so p == end is what refuses "12x". By
  // then `out` already holds 12, so a caller must not use it after a false.
  return ec == std::errc() && p == end;
}

bool ParseHex(const std::string& s, uint64_t& out) {
  // Sixteen hex digits fill the 64 bits. A 0x prefix is refused too: from_chars stops after the 0,
  // short of the end.
  if (s.empty() || s.size() > 16) return false;
  const char* end = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), end, out, 16);
  return ec == std::errc() && p == end;
}

// Text such as "inf" and "nan" parses as well, so callers test the range or finiteness themselves.
bool ParseFloat(const std::string& s, float& out) {
  return ParseNumber(s, out);
}
bool ParseLong(const std::string& s, long long& out) {
  return ParseNumber(s, out);
}

}  // namespace

void InputRecording::Append(const Input::FrameRecord& frame) {
  // Only the last run is compared, which keeps the order: frames A A B A become runs of 2, 1 and
  // 1.
  if (!runs.empty() && runs.back().frame == frame)
    ++runs.back().count;
  else
    runs.push_back({1, frame});
  // Stays equal to the sum of the run counts, which is what the "frames" line declares and Read
  // verifies.
  ++frameCount;
}

// Needs at least one run. Going forward resumes at the cursor; an index before the cursor's run
// starts over from the first run, so jumping back costs a walk.
const Input::FrameRecord& InputRecording::FrameAt(int64_t index) const {
  if (cursorRun >= runs.size() || index < cursorStart) {
    cursorRun = 0;
    cursorStart = 0;
  }
  // With runs of 3 and 2, index 4 is past 0 + 3, so the cursor moves to the second run, starting
  // at 3. The walk stops at the last run even for an index beyond the end.
  while (cursorRun + 1 < runs.size() && index >= cursorStart + runs[cursorRun].count) {
    cursorStart += runs[cursorRun].count;
    ++cursorRun;
  }
  return runs[cursorRun].frame;
}

void InputRecording::AddCheck(int64_t frame, const StateDigest& digest) {
  // Frames count from 0, so the first one kept is 59 (60 % 60 == 0) and the next 119. Calls must
  // come in rising frame order, since Read refuses checks that do not increase.
  if ((frame + 1) % kCheckEvery == 0) checks.push_back({frame, digest});
}

std::string InputRecording::ToText() const {
  std::ostringstream out;
  // The number is kVersion and not the `version` member, because the layout below, with its data
  // and store-level lines, is that version's.
  out << "legion-input " << kVersion << '\n';
  out << "seed " << seed << '\n';
  out << "screen " << width << ' ' << height << '\n';
  out << "frame-time " << Number(frameTime) << '\n';
  out << "levels " << levelFrom << ' ' << levelTo << '\n';
  // std::hex sticks to the stream; without std::dec the store level and the frame counts would
  // come out in hex too.
  out << "data " << std::hex << dataHash << std::dec << '\n';
  out << "store-level " << storeLevel << '\n';
  out << "frames " << frameCount << '\n';
  for (const Run& run : runs) WriteRun(out, run.count, run.frame);
  out << std::hex;
  for (const Check& c : checks) {
    const StateDigest& d = c.digest;
    // The frame number is decimal and the digests are hex, so the base is switched twice on each
    // line.
    out << "check " << std::dec << c.frame << std::hex << ' ' << d.poses << ' ' << d.health << ' '
        << d.wallet << ' ' << d.random << '\n';
  }
  out << std::dec << "end\n";
  return out.str();
}

// Really opens the file, so the answer covers permissions and missing folders alike. O_NONBLOCK
// makes a named pipe without a reader fail at once instead of waiting for one.
bool InputRecording::CheckWritable(const std::string& path, std::string& error) {
  // Opened without truncating: a run that later fails for another reason leaves an older
  // record as it was.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    error = "cannot write the input record " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asked of the open descriptor, so the answer is about the very file just opened. A device such
  // as /dev/null opens for writing but is refused here.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) {
    error = "cannot write the input record " + path + ": not a regular file";
    return false;
  }
  return true;
}

bool InputRecording::Save(const std::string& path, std::string& error) const {
  // Tested before the file is opened, so a run too long to be read back leaves an older record
  // untouched.
  if (frameCount > kMaxFrames) {
    error = "cannot write the input record " + path + ": the run has " +
            std::to_string(frameCount) + " frames, more than the " + std::to_string(kMaxFrames) +
            " a record holds";
    return false;
  }
  // From here the old contents are gone, even if the writing below fails.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    error = "cannot write the input record " + path;
    return false;
  }
  file << ToText();
  // Buffered text may meet a full disk only when it is flushed; without this the test below could
  // pass and the error be lost in the destructor.
  file.flush();
  if (!file) {
    error = "writing the input record " + path + " failed";
    return false;
  }
  return true;
}

bool InputRecording::Load(const std::string& path, InputRecording& out, std::string& error) {
  std::error_code ec;
  // Keeps a pipe from blocking the open and a directory from being read as a file. A missing path
  // passes here and fails at the open below.
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
    error = "cannot read the input record " + path + ": not a regular file";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the input record " + path;
    return false;
  }
  return Read(file, path, out, error);
}

bool InputRecording::FromText(const std::string& text, const std::string& name, InputRecording& out,
                              std::string& error) {
  std::istringstream in(text);
  return Read(in, name, out, error);
}

bool InputRecording::Read(std::istream& in, const std::string& name, InputRecording& out,
                          std::string& error) {
  // Starting from defaults leaves dataHash and storeLevel at 0 for a version 1 file, which has no
  // lines for them.
  out = InputRecording{};
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& what) {
    error = name + ":" + std::to_string(lineNumber) + ": " + what;
    out = InputRecording{};  // nothing half-read is left to replay
    return false;
  };
  // One line, without its "\n" or "\r\n"; false at the end of the input. A line longer than
  // any valid one is cut and read as bad.
  bool tooLong = false;
  // Reads the buffer directly and consumes an overlong line to its end while storing only
  // kMaxLineBytes of it, so memory stays bounded and the next call starts on a fresh line. A last
  // line without a newline still counts.
  auto next = [&]() {
    line.clear();
    tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) return false;
    while (c != std::char_traits<char>::eof() && c != '\n') {
      if (line.size() < kMaxLineBytes)
        line += static_cast<char>(c);
      else
        tooLong = true;
      c = buffer->sbumpc();
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  auto shown = [&]() { return Shown(line) + (tooLong ? "..." : ""); };
  // The header, in its fixed order; version 1 has no data and store-level lines.
  const char* const keys[] = {"legion-input", "seed", "screen",      "frame-time",
                              "levels",       "data", "store-level", "frames"};
  long long declaredFrames = -1;
  for (const char* key : keys) {
    const std::string k = key;
    // The first key has already set the version by the time these two come up.
    if (out.version < 2 && (k == "data" || k == "store-level")) continue;
    ++lineNumber;
    if (!next()) return fail(std::string("missing the '") + key + "' line");
    std::istringstream fields(line);
    std::string word, a, b, rest;
    // A missing field leaves its string empty, which the number parsers refuse.
    fields >> word >> a;
    fields >> b;
    if (word != key || tooLong)
      return fail(std::string("expected '") + key + "', found '" + shown() + "'");
    long long x = 0, y = 0;
    if (k == "legion-input") {
      if (!ParseLong(a, x) || x < 1 || x > kVersion)
        return fail("not an input record of version 1 to " + std::to_string(kVersion));
      out.version = static_cast<int>(x);
    } else if (k == "seed") {
      if (!ParseNumber(a, out.seed)) return fail("bad seed '" + Shown(a) + "'");
    } else if (k == "screen") {
      if (!ParseLong(a, x) || !ParseLong(b, y) || x < 1 || y < 1 || x > 16384 || y > 16384)
        return fail("bad screen size '" + Shown(a) + " " + Shown(b) + "'");
      out.width = static_cast<int>(x);
      out.height = static_cast<int>(y);
    } else if (k == "frame-time") {
      // Written as !(x > 0) so that a NaN is refused as well; the upper bound takes care of
      // infinity.
      if (!ParseFloat(a, out.frameTime) || !(out.frameTime > 0) || out.frameTime > 1)
        return fail("bad frame time '" + Shown(a) + "'");
    } else if (k == "levels") {
      // -1 -1 when the run had no --levels; else a level range the command line accepts.
      auto level = [](long long v) { return v == -1 || (v >= 1 && v <= kMaxLevel); };
      if (!ParseLong(a, x) || !ParseLong(b, y) || !level(x) || !level(y))
        return fail("bad levels '" + Shown(a) + " " + Shown(b) + "'");
      out.levelFrom = static_cast<int>(x);
      out.levelTo = static_cast<int>(y);
    } else if (k == "data") {
      if (!ParseHex(a, out.dataHash) || !b.empty()) return fail("bad data hash '" + shown() + "'");
    } else if (k == "store-level") {
      if (!ParseLong(a, x) || x < 0 || x > INT_MAX || !b.empty())
        return fail("bad store level '" + shown() + "'");
      out.storeLevel = static_cast<int>(x);
    } else if (k == "frames") {
      if (!ParseLong(a, declaredFrames) || declaredFrames < 0)
        return fail("bad frame count '" + Shown(a) + "'");
      if (declaredFrames > kMaxFrames)
        return fail("declares " + std::to_string(declaredFrames) + " frames, more than the " +
                    std::to_string(kMaxFrames) + " a record may hold");
    }
  }
  bool ended = false;
  while (next()) {
    ++lineNumber;
    // Reading stops here, so whatever follows "end" is ignored.
    if (line == "end") {
      ended = true;
      break;
    }
    // In a version 1 file such a line falls through to the frame parser, which refuses "check" as
    // a count.
    if (out.version >= 2 && line.compare(0, 6, "check ") == 0 && !tooLong) {
      std::istringstream fields(line);
      std::string word, frame, parts[4], extra;
      fields >> word >> frame;
      for (std::string& p : parts) fields >> p;
      fields >> extra;
      long long at = 0;
      Check c;
      if (!extra.empty() || !ParseLong(frame, at) || !ParseHex(parts[0], c.digest.poses) ||
          !ParseHex(parts[1], c.digest.health) || !ParseHex(parts[2], c.digest.wallet) ||
          !ParseHex(parts[3], c.digest.random))
        return fail("bad check line '" + shown() + "'");
      if (at < 0 || at >= declaredFrames || (!out.checks.empty() && at <= out.checks.back().frame))
        return fail("check of frame " + std::to_string(at) +
                    " is not after the last one and within the frames");
      c.frame = at;
      out.checks.push_back(c);
      continue;
    }
    if (!out.checks.empty()) return fail("a frame line after the checks: '" + shown() + "'");
    std::istringstream fields(line);
    std::string tokens[7], extra;
    for (std::string& t : tokens) fields >> t;
    fields >> extra;
    long long count = 0, held = 0, mask = 0;
    Input::FrameRecord r;
    const auto finite = [](Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    // Missing tokens are empty and fail to parse, and an eighth lands in `extra`. The mask bound
    // leaves no bit without a key.
    if (tooLong || !extra.empty() || !ParseLong(tokens[0], count) || count < 1 ||
        !ParseFloat(tokens[1], r.pointer.x) || !ParseFloat(tokens[2], r.pointer.y) ||
        !ParseLong(tokens[3], held) || (held != 0 && held != 1) ||
        !ParseFloat(tokens[4], r.scroll.x) || !ParseFloat(tokens[5], r.scroll.y) ||
        !finite(r.pointer) || !finite(r.scroll) || !ParseLong(tokens[6], mask) || mask < 0 ||
        mask >= (1LL << kKeyCount))
      return fail("bad frame line '" + shown() + "'");
    // Comparing with what remains, instead of adding first, keeps a huge count from overflowing.
    // With 10 declared and 8 read, a count of 3 is refused because 3 > 2.
    if (count > declaredFrames - out.frameCount)
      return fail("more frames than the " + std::to_string(declaredFrames) + " declared");
    r.held = held == 1;
    for (int i = 0; i < kKeyCount; ++i) r.keys[i] = (mask >> i) & 1;
    // Runs are stored as the file gives them; equal neighbours are merged.
    if (!out.runs.empty() && out.runs.back().frame == r)
      out.runs.back().count += count;
    else
      out.runs.push_back({count, r});
    out.frameCount += count;
  }
  if (!ended) return fail("the record is cut short: no 'end' line");
  // Too many frames were refused line by line above, so this catches too few.
  if (out.frameCount != declaredFrames)
    return fail("holds " + std::to_string(out.frameCount) + " frames, not the " +
                std::to_string(declaredFrames) + " declared");
  return true;
}
