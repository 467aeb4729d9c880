#pragma once
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

// A scene with an event system and a screen canvas on a portrait phone of the
// reference size (one canvas unit is one pixel), stepped frame by frame with
// scripted pointer input.
struct UiFixture {
  UiFixture() {
    Time::Reset();
    Input::Reset();
    Screen::SetSize(1080, 1920);
    events = &scene.CreateObject("EventSystem").AddComponent<EventSystem>();
    canvas = &scene.CreateObject("Canvas").AddComponent<Canvas>();
  }
  ~UiFixture() {
    Input::Reset();
    Time::Reset();
    Screen::SetSize(720, 1280);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      script.Step();
      Time::BeginFrame(1.0f / 60.0f);
      scene.RunFrame();
    }
  }
  // Runs the script to its end, then one more frame.
  void RunScript() {
    while (!script.Done()) Step();
    Step();
  }

  // A child element with fixed centred anchors at `pos` (canvas units from the
  // parent's centre) and `size`.
  GameObject& Element(const std::string& name, Vector2 pos, Vector2 size,
                      Transform* parent = nullptr) {
    GameObject& g = scene.CreateObject(name, parent ? parent : &canvas->transform());
    RectTransform& rt = RectTransform::Of(g);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return g;
  }
  // A button with an image, counting its clicks.
  Button& MakeButton(const std::string& name, Vector2 pos, Vector2 size, int* clicks,
                     Transform* parent = nullptr) {
    GameObject& g = Element(name, pos, size, parent);
    g.AddComponent<Image>();
    Button& b = g.AddComponent<Button>();
    b.colors.fadeDuration = 0;
    if (clicks) b.onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // Screen pixel at the centre of an element.
  static Vector2 Centre(const GameObject& g) {
    return g.GetComponent<RectTransform>()->WorldRect().center();
  }

  Scene scene{3};
  ScriptedInput script;
  EventSystem* events = nullptr;
  Canvas* canvas = nullptr;
};
