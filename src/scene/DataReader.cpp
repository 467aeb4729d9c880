#include "scene/DataReader.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// JSON pointer escaping of one key.
std::string EscapeKey(std::string_view key) {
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

std::string ShortDump(const nlohmann::json& v) {
  std::string s = v.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

DataReader::DataReader(std::string file, const nlohmann::json& value, std::string path)
    : fileName(std::move(file)), node(&value), place(std::move(path)) {}

nlohmann::json DataReader::ParseFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(file + ": cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  try {
    return nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::parse_error& e) {
    // The library reports a byte offset; designers look for a line and a column.
    size_t line = 1, column = 1;
    const size_t end = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, bytes.size());
    for (size_t i = 0; i < end; ++i) {
      if (bytes[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: ".
    if (auto colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
    throw DataError(file + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                    ": " + what);
  }
}

std::string DataReader::Describe() const {
  return fileName + ": " + (place.empty() ? "/" : place);
}

void DataReader::Fail(const std::string& problem) const {
  throw DataError(Describe() + ": " + problem);
}

void DataReader::Keys(std::initializer_list<std::string_view> allowed) const {
  if (!node->is_object()) Fail("expected an object, got " + ShortDump(*node));
  for (auto it = node->begin(); it != node->end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed) known = known || it.key() == a;
    if (!known) {
      std::string list;
      for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      Fail("unknown key \"" + it.key() + "\" (known keys: " + list + ")");
    }
  }
}

bool DataReader::Has(std::string_view key) const {
  return node->is_object() && node->contains(key);
}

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
    if (minimum == maximum)
      Fail("expected exactly " + std::to_string(minimum) + " entries, got " + std::to_string(n));
    Fail("expected from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
         " entries, got " + std::to_string(n));
  }
  return n;
}

DataReader DataReader::At(size_t index) const {
  if (index >= Size()) Fail("no entry " + std::to_string(index));
  return DataReader(fileName, (*node)[index], place + "/" + std::to_string(index));
}

int DataReader::Int(int minimum, int maximum) const {
  if (!node->is_number_integer()) Fail("expected an integer, got " + ShortDump(*node));
  const long long v = node->get<long long>();
  if (v < minimum || v > maximum)
    Fail("expected an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
         ", got " + std::to_string(v));
  return static_cast<int>(v);
}

float DataReader::Float(float minimum, float maximum) const {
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
  for (size_t i = 1; digitsOk && i < s.size(); ++i) {
    const int d = HexDigit(s[i]);
    digitsOk = d >= 0;
    v = (v << 4) | static_cast<uint32_t>(d < 0 ? 0 : d);
  }
  if (!digitsOk) Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
  return Color::Hex(v, s.size() == 9);
}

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

int DataReader::Int(std::string_view key, int fallback, int minimum, int maximum) const {
  return Has(key) ? (*this)[key].Int(minimum, maximum) : fallback;
}

float DataReader::Float(std::string_view key, float fallback, float minimum, float maximum) const {
  return Has(key) ? (*this)[key].Float(minimum, maximum) : fallback;
}
