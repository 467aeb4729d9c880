/*
 * Builds a red panel with a fixed text on a screen canvas of its own, hides it, and hands it to a
 * SaveWarning component.
 */
#include "scene/SaveWarningBuilder.h"

#include "match/SaveWarning.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scene/UiFactory.h"

using UI = UiFactory;

void BuildSaveWarning(Scene& scene) {
  GameObject& canvas = UI::ScreenCanvas(scene, "SaveWarning", 40);
  Image& panel = UI::Panel(scene, canvas.transform(), "Panel", UI::kTop, {0, -330}, {960, 170},
                           Color(0.55f, 0.08f, 0.1f, 0.88f));
  panel.raycastTarget = false;
  // The notice only tells; presses go through it to whatever lies below.
  Text& text = UI::Label(scene, panel.gameObject().transform(), "Text",
                         "Progress could not be saved.\nIt will be tried again.", UI::kCenter,
                         {0, 0}, {920, 150}, 54, Color::white());
  text.raycastTarget = false;
  // Hidden from the start. The component sits on the canvas and not on this panel, so hiding the
  // panel does not deactivate the component as well.
  panel.gameObject().SetActive(false);
  canvas.AddComponent<SaveWarning>().panel = &panel.gameObject();
}
