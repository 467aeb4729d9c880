/*
 * Turns the program's arguments into a CommandLine and prints the help and version text. The
 * option tables feed only Groups and Usage, while Parse matches the spellings in its own chain of
 * comparisons, so a new option has to be added in both places. Parse walks the arguments once,
 * stops at the first problem with a one-line error, and checks combinations of options after the
 * walk. The small number parsers above it do the strict reading of values.
 */
#include "platform/app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

// Succeeds only if the whole text is one number that fits T. from_chars skips no spaces and takes
// no leading plus sign, and it accepts a minus only for signed types, so "-1" fails for the
// unsigned seed.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  // The end check refuses trailing characters: "60fps" reads 60 but stops at the "f". By then
  // `out` already holds the 60, so callers must not rely on it after a false.
  return ec == std::errc() && p == end;
}

// Splits at the first x of either case: "720x1280" gives w = 720 and h = 1280. A missing side, as
// in "720x", leaves an empty piece that ParseNumber refuses. Both sides must lie in 1 to 16384.
bool ParseSize(std::string_view s, int& w, int& h) {
  const size_t x = s.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  return ParseNumber(s.substr(0, x), w) && ParseNumber(s.substr(x + 1), h) && w > 0 && h > 0 &&
         w <= 16384 && h <= 16384;
}

// "3-7" gives a = 3 and b = 7, and a lone "5" gives 5 for both. A leading dash leaves the first
// half empty, so "-3" is refused, as is a falling range such as "7-3".
bool ParseLevels(std::string_view s, int& a, int& b) {
  const size_t dash = s.find('-');
  if (dash == std::string_view::npos) {
    if (!ParseNumber(s, a) || a < 1) return false;
    b = a;
    return true;
  }
  return ParseNumber(s.substr(0, dash), a) && ParseNumber(s.substr(dash + 1), b) && a >= 1 &&
         b >= a;
}

// Every option the parser below knows, in the groups --help shows them in.
constexpr CommandLine::Option kPlay[] = {
    {"--size", "WxH", "window size in pixels (default 720x1280, shrunk to fit the screen)"},
    {"--gles", "", "ask for an OpenGL ES 3.0 context, as on phones"},
    {"--demo", "", "the platform demo scene (rigs, particles, interface) instead of the game"},
};
constexpr CommandLine::Option kBot[] = {
    {"--headless", "", "run without a window or sound (600 frames unless told)"},
    {"--frames", "N", "run N frames, then exit"},
    {"--autoplay", "", "the built-in bot plays; one line per finished level"},
    {"--levels", "A-B", "the levels the bot plays (or one level A); needs --autoplay"},
    {"--horde", "", "the bot plays one horde run, one line per wave; needs --autoplay"},
    {"--horde-wave", "N", "a developer's check: the run starts at wave N and stores nothing"},
    {"--seed", "N", "seed of the run's randomness (default 1)"},
};
constexpr CommandLine::Option kRecord[] = {
    {"--record", "FILE", "keep the seed and every frame's input (with --headless --autoplay)"},
    {"--replay", "FILE", "run a recording again, exactly (with --headless)"},
    {"--hash-log", "FILE", "write every frame's state digest to FILE, - for stdout (--headless)"},
    {"--dump-frame", "N", "also write every object's pose and health of frame N to the hash log"},
};
constexpr CommandLine::Option kData[] = {
    {"--data", "DIR", "the game's data files (default: $LEGION_DATA, else the installed ones)"},
    {"--store", "PATH", "the progress database (default: ~/.local/share/legion-launch/)"},
};
constexpr CommandLine::Option kDiagnostics[] = {
    {"--stats", "", "the stats overlay (F3 toggles it); a summary line at exit"},
    {"--screenshot", "FILE", "write the last frame (see --frames) as a PNG, then exit"},
    {"-h, --help", "", "show this list and exit"},
    {"--version", "", "print the version and exit"},
};
// The order here is the order of the groups in the help text. The spans point at the arrays above,
// which live as long as the program, so what Groups returns stays valid.
constexpr CommandLine::OptionGroup kGroups[] = {
    {"play", kPlay},           {"headless and bot", kBot},    {"record and replay", kRecord},
    {"data and store", kData}, {"diagnostics", kDiagnostics},
};

}  // namespace

std::span<const CommandLine::OptionGroup> CommandLine::Groups() {
  return kGroups;
}

// Works in two passes: the first finds the widest left column over all groups, the second pads
// each option to it so the descriptions line up. The widest is "--screenshot FILE" with 17
// characters, so every description starts after 2 + 17 + 2 = 21 characters.
std::string CommandLine::Usage() {
  auto left = [](const Option& o) {
    return std::string(o.names) + (o.value.empty() ? "" : " ") + std::string(o.value);
  };
  size_t width = 0;
  for (const OptionGroup& g : kGroups)
    for (const Option& o : g.options) width = std::max(width, left(o).size());
  std::string text =
      "usage: legion [OPTION]...\nLegion Launch: merge unit cards, launch the army, win "
      "the battle.\n";
  for (const OptionGroup& g : kGroups) {
    text += "\n" + std::string(g.title) + ":\n";
    for (const Option& o : g.options) {
      std::string l = left(o);
      l.resize(width, ' ');
      text += "  " + l + "  " + std::string(o.help) + "\n";
    }
  }
  return text;
}

std::string CommandLine::VersionLine() {
  return std::string("legion-launch ") + LEGION_VERSION;
}

bool CommandLine::Parse(int argc, char** argv, CommandLine& out, std::string& error) {
  std::vector<std::string_view> args;
  // Starts at 1 to leave out the program name. The views point into argv and are needed only
  // during the call, since Parse copies the text it keeps.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(args, out, error);
}

bool CommandLine::Parse(std::span<const std::string_view> args, CommandLine& out,
                        std::string& error) {
  // Starts from the defaults, so nothing from an earlier parse survives. After a failure `out`
  // still holds whatever was read before the problem.
  out = CommandLine{};
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view flag = args[i];
    std::string_view inlineValue;
    // Kept apart from the text so that "--store=" counts as a given but empty value and doesn't
    // take the next argument instead.
    bool hasInline = false;
    // Accept an option with its value after "=" as well as in the next argument.
    if (flag.starts_with("--")) {
      // Only the first "=" splits, so "--data=a=b" gives the value "a=b".
      const size_t eq = flag.find('=');
      if (eq != std::string_view::npos) {
        inlineValue = flag.substr(eq + 1);
        flag = flag.substr(0, eq);
        hasInline = true;
      }
    }
    // Advancing i here makes the outer loop skip the argument used as a value. That argument is
    // taken whatever it starts with, which lets "--hash-log -" work.
    auto value = [&](std::string_view& v) {
      if (hasInline) {
        v = inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = std::string(flag) + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    auto noValue = [&]() {
      if (!hasInline) return true;
      error = std::string(flag) + " takes no value";
      return false;
    };
    std::string_view v;
    if (flag == "--headless") {
      if (!noValue()) return false;
      out.headless = true;
    } else if (flag == "--autoplay") {
      if (!noValue()) return false;
      out.autoplay = true;
    } else if (flag == "--horde") {
      if (!noValue()) return false;
      out.horde = true;
    } else if (flag == "--gles") {
      if (!noValue()) return false;
      out.gles = true;
    } else if (flag == "--demo") {
      if (!noValue()) return false;
      out.demo = true;
    } else if (flag == "--stats") {
      if (!noValue()) return false;
      out.stats = true;
    } else if (flag == "--help" || flag == "-h") {
      out.help = true;
    } else if (flag == "--version") {
      if (!noValue()) return false;
      out.version = true;
    } else if (flag == "--frames") {
      if (!value(v)) return false;
      if (!ParseNumber(v, out.frames) || out.frames < 1) {
        error = "--frames wants a positive whole number, not '" + std::string(v) + "'";
        return false;
      }
    } else if (flag == "--horde-wave") {
      if (!value(v)) return false;
      if (!ParseNumber(v, out.hordeWave) || out.hordeWave < 1) {
        error = "--horde-wave wants a wave number (1 or more), not '" + std::string(v) + "'";
        return false;
      }
    } else if (flag == "--dump-frame") {
      if (!value(v)) return false;
      if (!ParseNumber(v, out.dumpFrame) || out.dumpFrame < 0) {
        error = "--dump-frame wants a frame number (0 or more), not '" + std::string(v) + "'";
        return false;
      }
    } else if (flag == "--size") {
      if (!value(v)) return false;
      if (!ParseSize(v, out.width, out.height)) {
        error = "--size wants WIDTHxHEIGHT in pixels (like 720x1280), not '" + std::string(v) + "'";
        return false;
      }
      out.sizeGiven = true;
    } else if (flag == "--seed") {
      if (!value(v)) return false;
      if (!ParseNumber(v, out.seed)) {
        error = "--seed wants a whole number, not '" + std::string(v) + "'";
        return false;
      }
      out.seedGiven = true;
    } else if (flag == "--levels") {
      if (!value(v)) return false;
      if (!ParseLevels(v, out.levelFrom, out.levelTo)) {
        error = "--levels wants A-B with 1 <= A <= B (or one level), not '" + std::string(v) + "'";
        return false;
      }
    } else if (flag == "--screenshot" || flag == "--store" || flag == "--data" ||
               flag == "--record" || flag == "--replay" || flag == "--hash-log") {
      if (!value(v)) return false;
      // Catches both "--store=" and an empty argument. An empty string in these fields means the
      // option wasn't given, as the checks after the loop rely on.
      if (v.empty()) {
        error = std::string(flag) + " needs a path";
        return false;
      }
      // The last arm stands for --replay, so a path option added to the condition above also needs
      // its own arm here, or its value would land in `replay`. A repeated option overwrites the
      // earlier value.
      std::string& dst = flag == "--screenshot" ? out.screenshot
                         : flag == "--store"    ? out.store
                         : flag == "--data"     ? out.data
                         : flag == "--record"   ? out.record
                         : flag == "--hash-log" ? out.hashLog
                                                : out.replay;
      dst = std::string(v);
    } else {
      // Quotes the whole argument, including any "=value" part that was cut from `flag`.
      error = "unknown option '" + std::string(args[i]) + "' (try --help)";
      return false;
    }
  }
  // Checked after the loop so the options may come in either order. Frame 0 is a valid request,
  // which is why the default of -1 marks it as not given.
  if (out.dumpFrame >= 0 && out.hashLog.empty()) {
    error = "--dump-frame writes into the hash log: add --hash-log";
    return false;
  }
  if (!out.record.empty() && !out.replay.empty()) {
    error = "--record and --replay cannot be used together";
    return false;
  }
  if (!out.screenshot.empty() && out.headless) {
    error =
        "--screenshot needs a window: drop --headless (SDL_VIDEODRIVER=offscreen works without a "
        "display)";
    return false;
  }
  return true;
}
