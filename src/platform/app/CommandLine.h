#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The program's options. Parse fills what it finds; every option has a default.
class CommandLine {
 public:
  bool headless = false;
  int frames = -1;  // -1: run until closed (windowed) or the demo length (headless)
  std::string screenshot;
  int width = 720, height = 1280;  // portrait phone by default
  bool sizeGiven = false;
  uint64_t seed = 1;
  bool seedGiven = false;
  std::string store;
  std::string data;
  bool autoplay = false;
  bool horde = false;                // --horde: the bot plays a horde run
  int hordeWave = 0;                 // --horde-wave: it starts at that wave; 0 when not given
  int levelFrom = -1, levelTo = -1;  // --levels A-B; -1 when not given
  std::string record;
  std::string replay;
  std::string hashLog;  // --hash-log: every frame's state digest, one line each ("-": stdout)
  int dumpFrame = -1;   // --dump-frame: the named values of that frame too, in the hash log
  bool gles = false;    // ask for an OpenGL ES 3.0 context, as on phones
  bool demo = false;    // the platform demo scene instead of the game
  bool stats = false;   // the stats overlay from the start; a summary line at exit
  bool help = false;
  bool version = false;

  // One line of --help: the option's spellings, its value's name ("" for a switch), what it
  // does. The manual page lists the same options; a test holds the three together.
  struct Option {
    std::string_view names;
    std::string_view value;
    std::string_view help;
  };
  struct OptionGroup {
    std::string_view title;
    std::span<const Option> options;
  };
  static std::span<const OptionGroup> Groups();

  // args excludes the program name. On failure `error` is one line naming the problem.
  static bool Parse(std::span<const std::string_view> args, CommandLine& out, std::string& error);
  static bool Parse(int argc, char** argv, CommandLine& out, std::string& error);
  // The whole --help text, grouped, one line per option.
  static std::string Usage();
  // "legion-launch 1.2.3": the package and the version it was built as.
  static std::string VersionLine();
};
