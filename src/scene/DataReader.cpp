#include "scene/DataReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "platform/core/PrintableText.h"

namespace {

// JSON pointer escaping of one key.
std::string EscapeKey(std::string_view key) {
  // Works character by character in one pass, so the "~" it writes is not escaped again: "a/b~c"
  // becomes "a~1b~0c".
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A bounded rendering of a value: containers show their first entries down to a small depth,
// so neither a huge nor a deeply nested value costs more than the few characters shown.
void Sketch(const nlohmann::json& v, int depth, std::string& out, size_t budget) {
  // This early return also keeps the subtractions below from wrapping: past it the size is under
  // the budget, and at most one character is added before `budget - out.size()` is taken. The
  // result can still end slightly over the budget through brackets and numbers, so ShortDump trims
  // it again.
  if (out.size() >= budget) return;
  if (v.is_string()) {
    out += '"';
    out += DataReader::Printable(v.get_ref<const std::string&>(), budget - out.size());
    out += '"';
  } else if (v.is_array() || v.is_object()) {
    out += v.is_array() ? '[' : '{';
    // Containers open down to the fourth level, whose contents become dots: [[[[1]]]] shows as
    // [[[[...]]]]. Empty ones are shown as they are.
    if (depth >= 3 && !v.empty()) {
      out += "...";
    } else {
      bool first = true;
      for (auto it = v.begin(); it != v.end() && out.size() < budget; ++it) {
        if (!first) out += ',';
        first = false;
        if (v.is_object()) {
          out += '"' + DataReader::Printable(it.key(), budget - out.size()) + "\":";
        }
        Sketch(*it, depth + 1, out, budget);
      }
    }
    out += v.is_array() ? ']' : '}';
  } else {
    out += v.dump();
  }
}

// Line and column (both from 1) of the byte at `offset`.
std::string LineAndColumn(const std::string& bytes, size_t offset) {
  size_t line = 1, column = 1;
  const size_t end = std::min(offset, bytes.size());
  for (size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The library's message without its "[json.exception.parse_error.101] " tag and its own
// "parse error at line 1, column 2: " place, which we replace with ours.
std::string LibraryProblem(const std::string& what) {
  // Either part is removed only if it is there, so a message with a tag but no place, or with
  // neither, still comes through. The view points into `what`, and Printable copies it before
  // returning.
  std::string_view m = what;
  if (m.starts_with("[json.exception.")) {
    const size_t close = m.find("] ");
    if (close != std::string_view::npos) m.remove_prefix(close + 2);
  }
  if (m.starts_with("parse error")) {
    const size_t colon = m.find(": ");
    if (colon != std::string_view::npos) m.remove_prefix(colon + 2);
  }
  return DataReader::Printable(m, 160);
}

// Builds the document through the library's own DOM builder but keeps the first error with
// its place instead of letting the library throw it: the parser reports every problem,
// number overflow included, through parse_error.
//
// It also refuses a key that appears twice in one object, which the library would take with
// the last value winning: a designer who pasted a block twice and edited one copy would see
// the other one's numbers in the game. That error names the object by its place in the file.
class Builder {
 public:
  using json = nlohmann::json;
  // The false turns off the library's own throwing, so errors arrive in parse_error. The handlers
  // from null to end_array just pass their event on to the DOM builder.
  explicit Builder(json& result) : dom(result, false) {}

  bool null() { return Value() && dom.null(); }
  bool boolean(bool v) { return Value() && dom.boolean(v); }
  bool number_integer(json::number_integer_t v) { return Value() && dom.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Value() && dom.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) {
    return Value() && dom.number_float(v, s);
  }
  bool string(json::string_t& v) { return Value() && dom.string(v); }
  bool binary(json::binary_t& v) { return Value() && dom.binary(v); }
  bool start_object(std::size_t n) {
    Value();
    open.push_back({});
    return dom.start_object(n);
  }
  bool key(json::string_t& v) {
    Container& object = open.back();
    if (!object.keys.insert(v).second) {
      failed = true;
      duplicate = true;
      problem = "duplicate key \"" + DataReader::Printable(v, 40) + "\"";
      place = Place();
      return false;
    }
    object.key = v;
    return dom.key(v);
  }
  bool end_object() {
    open.pop_back();
    return dom.end_object();
  }
  bool start_array(std::size_t n) {
    Value();
    open.emplace_back();
    open.back().list = true;
    return dom.start_array(n);
  }
  bool end_array() {
    open.pop_back();
    return dom.end_array();
  }
  bool parse_error(std::size_t position, const std::string&, const json::exception& e) {
    if (!failed) {
      failed = true;
      errorAt = position;
      problem = LibraryProblem(e.what());
    }
    return false;
  }

  bool failed = false;
  // A duplicate key is placed by its object's path in `place`, not by an offset.
  bool duplicate = false;
  std::size_t errorAt = 0;
  std::string problem;
  std::string place;

 private:
  // An object or list being read: the keys seen so far, or the index of the next entry.
  struct Container {
    bool list = false;
    std::size_t next = 0;
    std::string key;
    std::unordered_set<std::string> keys;
  };

  // A value starts: in a list, it takes the next index.
  bool Value() {
    if (!open.empty() && open.back().list) ++open.back().next;
    return true;
  }
  // The path of the innermost open object, as the readers name places: "/levels/3".
  std::string Place() const {
    std::string path;
    for (std::size_t i = 0; i + 1 < open.size(); ++i)
      path += "/" + (open[i].list ? std::to_string(open[i].next - 1) : EscapeKey(open[i].key));
    return DataReader::Printable(path.empty() ? "/" : path, 160);
  }

  std::vector<Container> open;
  // Comes from the library's detail namespace, which is not public interface, so check this class
  // when the library is upgraded.
  nlohmann::detail::json_sax_dom_parser<json> dom;
};

// Offset of the first bracket that opens a level deeper than `limit`, or npos. Strings are
// skipped, so brackets inside texts do not count.
size_t TooDeepAt(const std::string& bytes, int limit) {
  // A plain scan without recursion, so hostile depth costs nothing but the loop. With a limit of
  // 2, "[[[" returns offset 2. It does not match bracket kinds, and stray closing brackets merely
  // lower the count; such errors are left to the parser.
  int depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (inString) {
      // The character after a backslash is skipped unseen, so an escaped quote does not end the
      // string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

std::string ReadWholeFile(const std::string& file) {
  // Non-blocking, so that opening a FIFO returns at once; the type check below refuses it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because building the message could change errno.
    const int e = errno;
    if (e == ENOENT) throw DataError(file + ": cannot open the file: no such file");
    throw DataError(file + ": cannot open the file: " + std::strerror(e));
  }
  // Closes the descriptor on every way out from here, including the throws below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    throw DataError(file + ": cannot read the file: " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw DataError(file + ": is a folder, not a data file");
  if (!S_ISREG(st.st_mode))
    throw DataError(file + ": not a regular file (a device, FIFO or socket is not read)");
  const std::string tooBig = file + ": the file is larger than " +
                             std::to_string(DataReader::kMaxFileBytes >> 20) + " MiB";
  // Checked before the buffer is made, so an oversized file costs no memory.
  if (static_cast<unsigned long long>(st.st_size) > DataReader::kMaxFileBytes)
    throw DataError(tooBig);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  // The file may grow while it is read: read on past its size, but never past the limit.
  for (;;) {
    // A full buffer means there may be more. It grows by up to 4096 bytes but to no more than one
    // byte past the limit, and that byte is the test: if it gets filled, the file is too big. A
    // file of exactly the limit reads zero bytes into it and passes. An empty file takes the same
    // path and yields an empty text.
    if (got == bytes.size()) {
      if (bytes.size() > DataReader::kMaxFileBytes) throw DataError(tooBig);
      bytes.resize(std::min(bytes.size() + 4096, DataReader::kMaxFileBytes + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      // A signal interrupted the read before any data came; that is no error, so try again.
      if (errno == EINTR) continue;
      throw DataError(file + ": cannot read the file: " + std::strerror(errno));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  // Drops the zero bytes of the buffer that were not filled, as happens after growing or when the
  // file shrank.
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::string DataReader::Printable(std::string_view text, size_t limit) {
  return PrintableText(text, limit);
}

// At most 40 bytes: the sketch aims at 37, and anything over 40 is cut to 37 plus dots. The cut
// may split a multi-byte character, which Fail then prints as \x escapes.
std::string DataReader::ShortDump(const nlohmann::json& value) {
  std::string s;
  Sketch(value, 0, s, 37);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// Stores the address of the value, not a copy. The parsed document must outlive this reader and
// those derived from it, so do not pass a temporary.
DataReader::DataReader(std::string file, const nlohmann::json& value, std::string path)
    : fileName(std::move(file)), node(&value), place(std::move(path)) {}

nlohmann::json DataReader::ParseFile(const std::string& file) {
  return ParseText(file, ReadWholeFile(file));
}

nlohmann::json DataReader::ParseText(const std::string& file, const std::string& bytes) {
  if (const size_t at = TooDeepAt(bytes, kMaxDepth); at != std::string::npos)
    throw DataError(file + ": " + LineAndColumn(bytes, at) + ": nested more than " +
                    std::to_string(kMaxDepth) + " levels deep");
  nlohmann::json result;
  Builder builder(result);
  const bool ok = nlohmann::json::sax_parse(bytes, &builder);
  if (builder.duplicate) throw DataError(file + ": " + builder.place + ": " + builder.problem);
  if (!ok || builder.failed) {
    // The library reports the offset just past the byte it stopped at.
    const size_t at = builder.errorAt > 0 ? builder.errorAt - 1 : 0;
    throw DataError(file + ": " + LineAndColumn(bytes, at) + ": " +
                    (builder.failed ? builder.problem : std::string("not valid JSON")));
  }
  return result;
}

std::string DataReader::Describe() const {
  return fileName + ": " + (place.empty() ? "/" : place);
}

void DataReader::Fail(const std::string& problem) const {
  // Problems quote the file's own texts; whatever a reader puts in, the line stays one short
  // line of printable text.
  throw DataError(Printable(Describe(), 200) + ": " + Printable(problem, 400));
}

// Catches misspelt keys, which would otherwise be ignored and silently leave a fallback in force.
// It does not ask that the allowed keys be present; operator[] reports a missing one.
void DataReader::Keys(std::initializer_list<std::string_view> allowed) const {
  if (!node->is_object()) Fail("expected an object, got " + ShortDump(*node));
  for (auto it = node->begin(); it != node->end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed) known = known || it.key() == a;
    if (!known) {
      std::string list;
      for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      Fail("unknown key \"" + Printable(it.key(), 40) + "\" (known keys: " + list + ")");
    }
  }
}

// A key whose value is null counts as present, so the getters with a fallback then fail on its
// type. A value that is no object has no keys, and this says false instead of failing.
bool DataReader::Has(std::string_view key) const {
  return node->is_object() && node->contains(key);
}

// The child's path grows by the escaped key: "waves" under /levels/3 becomes /levels/3/waves.
DataReader DataReader::operator[](std::string_view key) const {
  if (!node->is_object()) Fail("expected an object, got " + ShortDump(*node));
  auto it = node->find(key);
  if (it == node->end()) Fail("missing key \"" + std::string(key) + "\"");
  return DataReader(fileName, *it, place + "/" + EscapeKey(key));
}

size_t DataReader::Size() const {
  if (!node->is_array()) Fail("expected a list, got " + ShortDump(*node));
  return node->size();
}

size_t DataReader::Size(size_t minimum, size_t maximum) const {
  const size_t n = Size();
  if (n < minimum || n > maximum) {
    // Equal bounds mean a fixed length, which reads better as "exactly 3" than as "from 3 to 3".
    if (minimum == maximum)
      Fail("expected exactly " + std::to_string(minimum) + " entries, got " + std::to_string(n));
    Fail("expected from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
         " entries, got " + std::to_string(n));
  }
  return n;
}

DataReader DataReader::At(size_t index) const {
  // Size also fails if the value is not a list, so the indexing below is reached only with a list
  // and an index inside it.
  if (index >= Size()) Fail("no entry " + std::to_string(index));
  return DataReader(fileName, (*node)[index], place + "/" + std::to_string(index));
}

int DataReader::Int(int minimum, int maximum) const {
  // Tests how the number was written, so 3.0 is refused although its value is whole.
  if (!node->is_number_integer()) Fail("expected an integer, got " + ShortDump(*node));
  // Integers above the signed 64-bit range are kept unsigned; reading them as signed would
  // wrap 18446744073709551615 round to -1.
  const bool huge = node->is_number_unsigned() &&
                    node->get<unsigned long long>() >
                        static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  const long long v = huge ? std::numeric_limits<long long>::max() : node->get<long long>();
  if (huge || v < minimum || v > maximum)
    Fail("expected an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
         ", got " + node->dump());
  // Cannot lose digits: the value lies between two ints by now.
  return static_cast<int>(v);
}

float DataReader::Float(float minimum, float maximum) const {
  // Integers are accepted too, so a file may write 2 for 2.0.
  if (!node->is_number()) Fail("expected a number, got " + ShortDump(*node));
  const double v = node->get<double>();
  if (!std::isfinite(v) || v < minimum || v > maximum) {
    std::ostringstream m;
    m << "expected a number from " << minimum << " to " << maximum << ", got " << v;
    Fail(m.str());
  }
  return static_cast<float>(v);
}

bool DataReader::Bool() const {
  if (!node->is_boolean()) Fail("expected true or false, got " + ShortDump(*node));
  return node->get<bool>();
}

std::string DataReader::String() const {
  if (!node->is_string()) Fail("expected a text, got " + ShortDump(*node));
  return node->get<std::string>();
}

Color DataReader::ColorValue() const {
  const std::string s = String();
  const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#';
  uint32_t v = 0;
  bool digitsOk = shapeOk;
  // Stops at the first bad digit; until then each digit shifts the value by four bits, so
  // "#5E7A3A" gives 0x5E7A3A. Eight digits fill the 32 bits exactly. The length then tells
  // Color::Hex whether alpha is included.
  for (size_t i = 1; digitsOk && i < s.size(); ++i) {
    const int d = HexDigit(s[i]);
    digitsOk = d >= 0;
    v = (v << 4) | static_cast<uint32_t>(d < 0 ? 0 : d);
  }
  if (!digitsOk) Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + ShortDump(*node));
  return Color::Hex(v, s.size() == 9);
}

// The shape is tested here to give a message about pairs. The parts go through At, so a bad second
// number is reported at the path ending in /1, and they are limited to a million either way.
Vector2 DataReader::Vec2() const {
  if (!node->is_array() || node->size() != 2)
    Fail("expected a pair [x, y], got " + ShortDump(*node));
  const float big = 1e6f;
  return {At(0).Float(-big, big), At(1).Float(-big, big)};
}

Vector3 DataReader::Vec3() const {
  if (!node->is_array() || node->size() != 3)
    Fail("expected a triple [x, y, z], got " + ShortDump(*node));
  const float big = 1e6f;
  return {At(0).Float(-big, big), At(1).Float(-big, big), At(2).Float(-big, big)};
}

// The fallback stands in for a missing key only and is not checked against the range. A key that
// is present with a wrong value still fails, so mistakes in the file do not hide behind the
// fallback. The float version below behaves alike.
int DataReader::Int(std::string_view key, int fallback, int minimum, int maximum) const {
  return Has(key) ? (*this)[key].Int(minimum, maximum) : fallback;
}

float DataReader::Float(std::string_view key, float fallback, float minimum, float maximum) const {
  return Has(key) ? (*this)[key].Float(minimum, maximum) : fallback;
}
