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
  // The value of key kept within [lowest, highest]; missing when the key is not there. A value
  // outside is played as the nearer end and told once per key on stderr, naming the store,
  // the key, what it holds and what is played instead; the file keeps it until the game next
  // writes the key.
  static int GetIntInRange(const std::string& key, int lowest, int highest, int missing);
  static void SetInt(const std::string& key, int value);
  static void Save();
};
