/*
 * Splits steady-clock time into named, back-to-back steps by moving one shared start point, and
 * formats the stored list on request.
 */
#include "platform/core/StartupSteps.h"

#include <chrono>
#include <cstdio>

namespace {
using Clock = std::chrono::steady_clock;
struct State {
  Clock::time_point last = Clock::now();
  std::vector<StartupSteps::Step> steps;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void StartupSteps::Begin() {
  S().last = Clock::now();
  S().steps.clear();
}

void StartupSteps::Mark(const std::string& name) {
  State& s = S();
  // One reading ends this step and starts the next, so no time falls between them.
  const Clock::time_point now = Clock::now();
  s.steps.push_back({name, std::chrono::duration<double, std::milli>(now - s.last).count()});
  s.last = now;
}

void StartupSteps::Wait() {
  // Stores no step: after a mark at 0 ms, Wait at 30 and Mark at 42 record 12 ms.
  S().last = Clock::now();
}

const std::vector<StartupSteps::Step>& StartupSteps::Steps() {
  return S().steps;
}

std::string StartupSteps::Line() {
  std::string line;
  double total = 0;
  char part[128];
  for (const Step& step : S().steps) {
    std::snprintf(part, sizeof part, "%s%s %.1f ms", line.empty() ? "" : ", ", step.name.c_str(),
                  step.ms);
    line += part;
    total += step.ms;
  }
  if (line.empty()) return line;
  std::snprintf(part, sizeof part, " (total %.1f ms)", total);
  return line + part;
}
