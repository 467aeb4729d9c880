#pragma once
#include <stdexcept>
#include <string>

// A data file the game cannot use. The message names the file, the place in it and what is
// wrong, for example "data/levels/04.json: /waves: expected an integer from 1 to 9, got 0".
// Thrown only while the data is loaded at start-up, never from frame logic.
class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& message) : std::runtime_error(message) {}
};
