// The options the parser knows, what `legion --help` prints and what the manual page says are
// held together: an option added to one and not the others fails here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/CommandLine.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every spelling the parser compares an argument with ("--frames", "-h" ...), read from its
// source, so that a branch added there without a line in the option table is seen too.
std::set<std::string> ParserOptions() {
  const std::string source = ReadFile(LEGION_SOURCE_DIR "/src/platform/app/CommandLine.cpp");
  const std::regex compared(R"(flag == "(-[-a-z0-9]+)\")");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), compared);
       it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

// The options named in the option column of a text: "--frames N" of --help, "-h , --help" of
// the manual page.
std::vector<std::string> Named(const std::vector<std::string>& heads) {
  const std::regex option(R"((^|[ ,])(-{1,2}[a-z][-a-z0-9]*))");
  std::vector<std::string> names;
  for (const std::string& head : heads) {
    for (auto it = std::sregex_iterator(head.begin(), head.end(), option);
         it != std::sregex_iterator(); ++it)
      names.push_back((*it)[2]);
  }
  return names;
}

std::string Help(int& status) {
  std::string out;
  FILE* p = popen("'" LEGION_BINARY_DIR "/legion' --help", "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int raw = pclose(p);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// The lines of --help that describe an option ("  --frames N   run N frames, then exit").
std::vector<std::string> HelpOptionLines() {
  int status = -1;
  std::istringstream help(Help(status));
  EXPECT_EQ(status, 0);
  std::vector<std::string> lines;
  for (std::string line; std::getline(help, line);)
    if (line.starts_with("  -")) lines.push_back(line.substr(2));
  return lines;
}

// The heading line after each .TP of the manual page's OPTIONS section (".BI \-\-frames " N""),
// as plain text.
std::vector<std::string> ManualOptionLines() {
  std::istringstream page(ReadFile(LEGION_BINARY_DIR "/packaging/legion.6"));
  std::vector<std::string> lines;
  bool inOptions = false, heading = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".SH")) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (heading) {
      std::string plain = std::regex_replace(line, std::regex(R"(\\-)"), "-");
      plain = std::regex_replace(plain, std::regex(R"(^\.B[IR]? |")"), "");
      lines.push_back(plain);
    }
    heading = line == ".TP";
  }
  return lines;
}

std::multiset<std::string> AsMultiset(const std::vector<std::string>& v) {
  return {v.begin(), v.end()};
}

TEST(OptionDocs, TheParserIsReadForItsOptions) {
  const std::set<std::string> parsed = ParserOptions();
  // A sample of what must be there: if the parser's spelling changes, the reading above has to.
  for (const char* name : {"--headless", "--frames", "--replay", "-h", "--help", "--version"})
    EXPECT_TRUE(parsed.contains(name)) << name;
}

TEST(OptionDocs, HelpNamesEachParserOptionOnOneLineAndNothingElse) {
  const std::set<std::string> parsed = ParserOptions();
  const std::vector<std::string> lines = HelpOptionLines();
  std::vector<std::string> heads;  // the option column, before the two spaces of the text
  for (const std::string& line : lines) heads.push_back(line.substr(0, line.find("  ")));
  const std::multiset<std::string> named = AsMultiset(Named(heads));
  for (const std::string& name : parsed)
    EXPECT_EQ(named.count(name), 1u)
        << name << " is in the parser; --help lists it " << named.count(name) << " times";
  for (const std::string& name : named)
    EXPECT_TRUE(parsed.contains(name))
        << "--help lists " << name << ", the parser has no such option";
  for (const std::string& line : lines) EXPECT_LE(line.size(), 98u) << line;
}

TEST(OptionDocs, TheManualPageNamesEachParserOptionOnceAndNothingElse) {
  const std::set<std::string> parsed = ParserOptions();
  const std::vector<std::string> lines = ManualOptionLines();
  ASSERT_FALSE(lines.empty()) << "no .TP entries in the manual page's OPTIONS section";
  const std::multiset<std::string> named = AsMultiset(Named(lines));
  for (const std::string& name : parsed)
    EXPECT_EQ(named.count(name), 1u)
        << name << " is in the parser; the manual page lists it " << named.count(name) << " times";
  for (const std::string& name : named)
    EXPECT_TRUE(parsed.contains(name))
        << "the manual page lists " << name << ", the parser has no such option";
}

TEST(OptionDocs, EveryListedOptionIsAccepted) {
  for (const CommandLine::OptionGroup& group : CommandLine::Groups()) {
    for (const CommandLine::Option& option : group.options) {
      const std::string names(option.names);
      const std::string name = names.substr(names.rfind(' ') + 1);  // "-h, --help": "--help"
      std::vector<std::string_view> args{name};
      const std::string value = option.value == "WxH"   ? "64x64"
                                : option.value == "A-B" ? "1-2"
                                : option.value == "N"   ? "3"
                                                        : "x";
      if (!option.value.empty()) args.push_back(value);
      CommandLine cl;
      std::string error;
      CommandLine::Parse(args, cl, error);
      EXPECT_EQ(error.find("unknown option"), std::string::npos) << name << ": " << error;
    }
  }
}

TEST(OptionDocs, VersionIsTheProjectsOnTheCommandLineAndInTheManualPage) {
  FILE* p = popen("'" LEGION_BINARY_DIR "/legion' --version", "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {};
  const size_t n = fread(buf, 1, sizeof buf - 1, p);
  EXPECT_EQ(WEXITSTATUS(pclose(p)), 0);
  EXPECT_EQ(std::string(buf, n), "legion-launch " LEGION_PROJECT_VERSION "\n");
  const std::string page = ReadFile(LEGION_BINARY_DIR "/packaging/legion.6");
  EXPECT_NE(page.find("\"legion\\-launch " LEGION_PROJECT_VERSION "\""), std::string::npos);
}

}  // namespace
