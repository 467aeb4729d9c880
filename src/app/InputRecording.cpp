#include "app/InputRecording.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

// The shortest text that reads back as the same float.
std::string Number(float v) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

int KeyMask(const Input::FrameRecord& r) {
  int mask = 0;
  for (int i = 0; i < kKeyCount; ++i)
    if (r.keys[i]) mask |= 1 << i;
  return mask;
}

void WriteRun(std::ostringstream& out, int count, const Input::FrameRecord& r) {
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
  return ec == std::errc() && p == end;
}

bool ParseFloat(const std::string& s, float& out) {
  return ParseNumber(s, out);
}
bool ParseLong(const std::string& s, long long& out) {
  return ParseNumber(s, out);
}

}  // namespace

std::string InputRecording::ToText() const {
  std::ostringstream out;
  out << "legion-input " << kVersion << '\n';
  out << "seed " << seed << '\n';
  out << "screen " << width << ' ' << height << '\n';
  out << "frame-time " << Number(frameTime) << '\n';
  out << "levels " << levelFrom << ' ' << levelTo << '\n';
  out << "frames " << frames.size() << '\n';
  size_t i = 0;
  while (i < frames.size()) {
    size_t j = i + 1;
    while (j < frames.size() && frames[j] == frames[i]) ++j;
    WriteRun(out, static_cast<int>(j - i), frames[i]);
    i = j;
  }
  out << "end\n";
  return out.str();
}

bool InputRecording::Save(const std::string& path, std::string& error) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    error = "cannot write the input record " + path;
    return false;
  }
  file << ToText();
  file.flush();
  if (!file) {
    error = "writing the input record " + path + " failed";
    return false;
  }
  return true;
}

bool InputRecording::Load(const std::string& path, InputRecording& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the input record " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return FromText(text.str(), path, out, error);
}

bool InputRecording::FromText(const std::string& text, const std::string& name, InputRecording& out,
                              std::string& error) {
  out = InputRecording{};
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& what) {
    error = name + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  // The header, in its fixed order.
  const char* const keys[] = {"legion-input", "seed", "screen", "frame-time", "levels", "frames"};
  long long declaredFrames = -1;
  for (const char* key : keys) {
    ++lineNumber;
    if (!std::getline(in, line)) return fail(std::string("missing the '") + key + "' line");
    std::istringstream fields(line);
    std::string word, a, b, rest;
    fields >> word >> a;
    fields >> b;
    if (word != key) return fail(std::string("expected '") + key + "', found '" + line + "'");
    long long x = 0, y = 0;
    const std::string k = key;
    if (k == "legion-input") {
      if (!ParseLong(a, x) || x != kVersion)
        return fail("not an input record of version " + std::to_string(kVersion));
    } else if (k == "seed") {
      if (!ParseNumber(a, out.seed)) return fail("bad seed '" + a + "'");
    } else if (k == "screen") {
      if (!ParseLong(a, x) || !ParseLong(b, y) || x < 1 || y < 1 || x > 16384 || y > 16384)
        return fail("bad screen size '" + a + " " + b + "'");
      out.width = static_cast<int>(x);
      out.height = static_cast<int>(y);
    } else if (k == "frame-time") {
      if (!ParseFloat(a, out.frameTime) || !(out.frameTime > 0) || out.frameTime > 1)
        return fail("bad frame time '" + a + "'");
    } else if (k == "levels") {
      if (!ParseLong(a, x) || !ParseLong(b, y)) return fail("bad levels '" + a + " " + b + "'");
      out.levelFrom = static_cast<int>(x);
      out.levelTo = static_cast<int>(y);
    } else if (k == "frames") {
      if (!ParseLong(a, declaredFrames) || declaredFrames < 0)
        return fail("bad frame count '" + a + "'");
    }
  }
  bool ended = false;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line == "end") {
      ended = true;
      break;
    }
    std::istringstream fields(line);
    std::string tokens[7], extra;
    for (std::string& t : tokens) fields >> t;
    fields >> extra;
    long long count = 0, held = 0, mask = 0;
    Input::FrameRecord r;
    if (!extra.empty() || !ParseLong(tokens[0], count) || count < 1 ||
        !ParseFloat(tokens[1], r.pointer.x) || !ParseFloat(tokens[2], r.pointer.y) ||
        !ParseLong(tokens[3], held) || (held != 0 && held != 1) ||
        !ParseFloat(tokens[4], r.scroll.x) || !ParseFloat(tokens[5], r.scroll.y) ||
        !ParseLong(tokens[6], mask) || mask < 0 || mask >= (1LL << kKeyCount))
      return fail("bad frame line '" + line + "'");
    if (static_cast<long long>(out.frames.size()) + count > declaredFrames)
      return fail("more frames than the " + std::to_string(declaredFrames) + " declared");
    r.held = held == 1;
    for (int i = 0; i < kKeyCount; ++i) r.keys[i] = (mask >> i) & 1;
    out.frames.insert(out.frames.end(), static_cast<size_t>(count), r);
  }
  if (!ended) return fail("the record is cut short: no 'end' line");
  if (static_cast<long long>(out.frames.size()) != declaredFrames)
    return fail("holds " + std::to_string(out.frames.size()) + " frames, not the " +
                std::to_string(declaredFrames) + " declared");
  return true;
}
