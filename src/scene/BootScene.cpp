/*
 * Builds the boot scene: a camera with a flat background, a canvas with the title and loading
 * text, and a LevelLoader. The loader comes last because it is given the gold line's image, which
 * has to exist by then.
 */
#include "scene/BootScene.h"

#include "match/LevelLoader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scene/UiFactory.h"

void BuildBootScene(Scene& scene) {
  GameObject& cam = scene.CreateObject("Boot Camera");
  cam.SetTag("MainCamera");
  Camera& camera = cam.AddComponent<Camera>();
  camera.backgroundColor = UiFactory::kInk;
  // With no sky drawn, the background colour fills the view behind the canvas.
  camera.drawSky = false;

  GameObject& canvas = UiFactory::ScreenCanvas(scene, "Boot Canvas", 0);
  Transform& c = canvas.transform();
  UiFactory::Label(scene, c, "Title", "LEGION LAUNCH", UiFactory::kCenter, {0, 120}, {1000, 160},
                   110, Color::white());
  Image& line = UiFactory::Panel(scene, c, "LoadingLine", UiFactory::kCenter, {0, -40}, {600, 26},
                                 UiFactory::kGold);
  UiFactory::Label(scene, c, "Loading", "loading...", UiFactory::kCenter, {0, -110}, {600, 70}, 44,
                   Color::Hex(0xC8D2E6), TextAnchor::MiddleCenter, false);

  GameObject& loader = scene.CreateObject("LevelLoader");
  LevelLoader& l = loader.AddComponent<LevelLoader>();
  l.loadingLine = &line;
}
