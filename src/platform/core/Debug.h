#pragma once
#include <string>

// Logging and programming-error reporting. Fatal prints and aborts: it marks
// mistakes in code or data wiring (an unknown callable name, say), never player input.
struct Debug {
  static void Log(const std::string& message);
  static void LogWarning(const std::string& message);
  [[noreturn]] static void Fatal(const std::string& message);
  // Tests may silence ordinary logs.
  static void SetQuiet(bool quiet);
};
