#pragma once
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "scene/DataError.h"

// Typed, checked access to one place of a parsed data file. Every read that fails throws a
// DataError naming the file and the JSON pointer of the place ("/levels/3/waves"), so a
// designer's typo stops start-up with a line that says where to look.
class DataReader {
 public:
  DataReader(std::string file, const nlohmann::json& value, std::string path = "");

  // Parses a whole file; a syntax error names its line and column. Only a regular file of at
  // most kMaxFileBytes is read, nested at most kMaxDepth deep: a FIFO, a device or a folder is
  // refused at once instead of blocking or reading without end, and the deepest nesting the
  // game's files need is a handful of levels.
  static nlohmann::json ParseFile(const std::string& file);
  // The same for text already in memory; `file` only names it in errors.
  static nlohmann::json ParseText(const std::string& file, const std::string& bytes);
  static constexpr size_t kMaxFileBytes = 16u << 20;
  static constexpr int kMaxDepth = 64;

  // `text` made safe for a one-line message: control characters and bytes that are not UTF-8
  // become \xNN, and the result is cut to about `limit` bytes.
  static std::string Printable(std::string_view text, size_t limit = 60);
  // A JSON value shown in at most about 40 characters, however large or deep it is.
  static std::string ShortDump(const nlohmann::json& value);

  const std::string& file() const { return fileName; }
  const std::string& path() const { return place; }
  const nlohmann::json& json() const { return *node; }

  // Object access. Keys checks that every key of the object is one of `allowed`, so a
  // misspelt key is an error instead of a silently ignored value.
  void Keys(std::initializer_list<std::string_view> allowed) const;
  bool Has(std::string_view key) const;
  DataReader operator[](std::string_view key) const;

  // Array access.
  size_t Size() const;
  DataReader At(size_t index) const;
  // Size checked against bounds, for lists whose length the game depends on.
  size_t Size(size_t minimum, size_t maximum) const;

  int Int(int minimum, int maximum) const;
  float Float(float minimum, float maximum) const;
  bool Bool() const;
  std::string String() const;
  // "#RRGGBB" or "#RRGGBBAA".
  Color ColorValue() const;
  // [x, y] and [x, y, z].
  Vector2 Vec2() const;
  Vector3 Vec3() const;

  // Reads with a default when the key is absent.
  int Int(std::string_view key, int fallback, int minimum, int maximum) const;
  float Float(std::string_view key, float fallback, float minimum, float maximum) const;

  [[noreturn]] void Fail(const std::string& problem) const;

 private:
  std::string Describe() const;

  std::string fileName;
  const nlohmann::json* node;
  std::string place;
};
