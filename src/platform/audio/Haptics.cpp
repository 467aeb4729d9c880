#include "platform/audio/Haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
// A launch thumps, a hit on the base jolts, a win rings twice, a loss is one long drone.
constexpr int kLaunch[] = {35};
constexpr int kBaseHit[] = {70};
constexpr int kWin[] = {60, 80, 60, 80, 140};
constexpr int kLoss[] = {400};
int counts[4] = {};
bool on = true;
}  // namespace

namespace Haptics {
std::span<const int> Pattern(Moment moment) {
  switch (moment) {
    case Moment::Launch:
      return kLaunch;
    case Moment::BaseHit:
      return kBaseHit;
    case Moment::Win:
      return kWin;
    case Moment::Loss:
      return kLoss;
  }
  return {};
}

bool Buzz(Moment moment) {
  if (!on) return false;
  ++counts[static_cast<int>(moment)];
#ifdef __EMSCRIPTEN__
  const std::span<const int> pattern = Pattern(moment);
  EM_ASM(
      {
        if (!navigator.vibrate) return;
        navigator.vibrate(Array.from(HEAP32.subarray($0 >> 2, ($0 >> 2) + $1)));
      },
      pattern.data(), static_cast<int>(pattern.size()));
#else
  (void)moment;
#endif
  return true;
}

void SetOn(bool state) {
  on = state;
}

int Count(Moment moment) {
  return counts[static_cast<int>(moment)];
}
}  // namespace Haptics
