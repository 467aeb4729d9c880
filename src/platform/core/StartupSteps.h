#pragma once
#include <string>
#include <vector>

// Where the time before the first frame goes: the start-up marks each step as it ends, and
// the line is printed with --stats (and handed to the page in the browser build).
namespace StartupSteps {
struct Step {
  std::string name;
  double ms = 0;
};
// The clock starts: the first step is measured from here.
void Begin();
// The step since the previous mark (or Begin) ends now, under this name.
void Mark(const std::string& name);
// The time since the previous mark went waiting (for the browser's next task), not starting:
// it is left out.
void Wait();
const std::vector<Step>& Steps();
// "data 12.0 ms, store 3.1 ms, ... (total 140.2 ms)"; empty before any mark.
std::string Line();
}  // namespace StartupSteps
