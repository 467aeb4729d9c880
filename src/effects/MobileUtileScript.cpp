/*
 * Smooths the real frame time in Update, then formats and draws it in LateUpdate.
 */
#include "effects/MobileUtileScript.h"

#include <cstdio>

#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/ui/DebugOverlay.h"

void MobileUtileScript::Update() {
  // Moves a tenth of the way to the newest frame: from 16 ms, one 36 ms frame gives 18 ms.
  deltaTime += (Time::unscaledDeltaTime() - deltaTime) * 0.1f;
}

std::string MobileUtileScript::Label() const {
  char text[64];
  const double fps = deltaTime > 0 ? 1.0 / deltaTime : 0.0;
  std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", deltaTime * 1000.0, fps);
  return text;
}

void MobileUtileScript::LateUpdate() {
  // The overlay draws at the end of this frame's interface.
  const int h = Screen::height();
  // Integer division drops the fraction: a height of 1080 gives size 21.
  const float size = static_cast<float>(h * 2 / 100);
  DebugOverlay::Label(Label(), {0, static_cast<float>(h)}, size, Color(0, 0, 0.5f, 1));
}
