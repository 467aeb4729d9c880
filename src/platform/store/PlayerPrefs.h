#pragma once
#include <string>

class ProgressStore;

// The progress store as game code reaches it. The host opens the real store and
// sets it; without one (scenes built in tests) a fresh in-memory store is used.
class PlayerPrefs {
 public:
  static void SetStore(ProgressStore* store);
  static ProgressStore& Store();

  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue);
  static void SetInt(const std::string& key, int value);
  static void Save();
};
