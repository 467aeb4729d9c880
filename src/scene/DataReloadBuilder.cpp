#include "scene/DataReloadBuilder.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scene/DataReloader.h"
#include "scene/UiFactory.h"

using UI = UiFactory;

void BuildDataReload(Scene& scene) {
  GameObject& canvas = UI::ScreenCanvas(scene, "DataReload", 41);
  Image& panel = UI::Panel(scene, canvas.transform(), "Panel", UI::kCenter, {0, 0}, {1000, 520},
                           Color(0.55f, 0.08f, 0.1f, 0.92f));
  panel.raycastTarget = false;
  // The notice only tells; presses go through it to whatever lies below.
  Text& text = UI::Label(scene, panel.gameObject().transform(), "Text", "", UI::kCenter, {0, 0},
                         {940, 470}, 44, Color::white(), TextAnchor::MiddleLeft, false);
  text.raycastTarget = false;
  text.bestFit = true;
  text.bestFitMinSize = 22;
  panel.gameObject().SetActive(false);
  DataReloader& reloader = canvas.AddComponent<DataReloader>();
  reloader.panel = &panel.gameObject();
  reloader.message = &text;
#ifdef __EMSCRIPTEN__
  // The page's data is packed into it: nothing on disk to watch.
  reloader.watchFiles = false;
#endif
}
