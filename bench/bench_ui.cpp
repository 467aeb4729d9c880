// Interface cost per frame with 500 elements on a screen canvas: layout alone,
// raycasts, the drawing pass (headless: text layout and the walk, no GL), and a
// whole frame with the event system routing a finger that drags across buttons.
#include <benchmark/benchmark.h>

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
#include "platform/ui/Text.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiTree.h"

namespace {

constexpr int kRows =
    50;  // each row: panel, button, label, icon, badge, badge text, bar, fill, lock, price = 10

GameObject& Element(Scene& s, const std::string& name, Transform& parent, Vector2 anchorMin,
                    Vector2 anchorMax, Vector2 pos, Vector2 size) {
  GameObject& g = s.CreateObject(name, &parent);
  RectTransform& rt = RectTransform::Of(g);
  rt.SetAnchors(anchorMin, anchorMax);
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(pos);
  return g;
}

// A card list like the upgrade page: rows of buttons with labels, icons and bars.
struct UiScene {
  Scene scene{11};
  EventSystem* events = nullptr;
  int clicks = 0;
  int elements = 0;

  UiScene() {
    Time::Reset();
    Input::Reset();
    Screen::SetSize(1080, 2340);
    events = &scene.CreateObject("EventSystem").AddComponent<EventSystem>();
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    Transform& root = canvas.transform();
    for (int i = 0; i < kRows; ++i) {
      const float y = -20.0f - 44.0f * i;
      const std::string n = std::to_string(i);
      GameObject& panel = Element(scene, "panel" + n, root, {0, 1}, {1, 1}, {0, y}, {-40, 40});
      panel.GetComponent<RectTransform>()->SetPivot({0.5f, 1});
      panel.AddComponent<Image>().SetSprite("rounded");
      GameObject& button = Element(scene, "button" + n, panel.transform(), {1, 0.5f}, {1, 0.5f},
                                   {-100, 0}, {180, 36});
      button.AddComponent<Image>().color = Color(0.2f, 0.8f, 0.3f);
      button.AddComponent<Button>().onClick.AddListener([this] { ++clicks; });
      Element(scene, "label" + n, button.transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0})
          .AddComponent<Text>("Upgrade " + n)
          .alignment = TextAnchor::MiddleCenter;
      Element(scene, "icon" + n, panel.transform(), {0, 0.5f}, {0, 0.5f}, {30, 0}, {36, 36})
          .AddComponent<Image>()
          .SetSprite("sword");
      GameObject& badge =
          Element(scene, "badge" + n, panel.transform(), {0, 1}, {0, 1}, {60, -6}, {40, 20});
      badge.AddComponent<Image>().SetSprite("circle");
      badge.AddComponent<Button>();
      Element(scene, "badgeText" + n, badge.transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0})
          .AddComponent<Text>("<color=#FFD700>" + n + "</color>")
          .fontSize = 18;
      GameObject& bar =
          Element(scene, "bar" + n, panel.transform(), {0.2f, 0.2f}, {0.6f, 0.4f}, {0, 0}, {0, 0});
      bar.AddComponent<Image>().color = Color(0, 0, 0, 0.5f);
      Image& fill = Element(scene, "fill" + n, bar.transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0})
                        .AddComponent<Image>();
      fill.type = ImageType::Filled;
      fill.SetFillAmount((i % 10) / 10.0f);
      Element(scene, "lock" + n, panel.transform(), {0.7f, 0.5f}, {0.7f, 0.5f}, {0, 0}, {30, 30})
          .AddComponent<Image>()
          .SetSprite("lock");
      Element(scene, "price" + n, panel.transform(), {0.2f, 0.5f}, {0.6f, 1}, {0, 0}, {0, 0})
          .AddComponent<Text>("Damage 120 <color=green>(+24)</color>")
          .fontSize = 20;
    }
    elements = static_cast<int>(scene.objectCount()) - 2;
  }
  ~UiScene() {
    Input::Reset();
    Time::Reset();
  }
};

void BM_UiLayout(benchmark::State& state) {
  UiScene ui;
  UiTree tree;
  for (auto _ : state) {
    tree.Build(ui.scene);
    benchmark::DoNotOptimize(tree.elements().data());
  }
  state.counters["elements"] = ui.elements;
  state.counters["graphics"] = static_cast<double>(tree.elements().size());
}
BENCHMARK(BM_UiLayout)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
  UiScene ui;
  UiTree tree;
  tree.Build(ui.scene);
  float y = 0;
  for (auto _ : state) {
    y = y >= 2340 ? 0 : y + 7;
    benchmark::DoNotOptimize(tree.Raycast({700, y}));
  }
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

void BM_UiDrawPass(benchmark::State& state) {
  UiScene ui;
  UiRenderer::DrawAll(ui.scene);  // text layouts are cached after the first pass
  for (auto _ : state) UiRenderer::DrawAll(ui.scene);
}
BENCHMARK(BM_UiDrawPass)->Unit(benchmark::kMicrosecond);

// A whole frame: every component's Update (the buttons' looks), the event
// system's layout and routing, with a finger dragging down the list and tapping.
void BM_UiFrameWithRouting(benchmark::State& state) {
  UiScene ui;
  ScriptedInput script;
  for (auto _ : state) {
    if (script.Done()) script.Drag({880, 2300}, {880, 100}, 120).Tap({960, 2300});
    script.Step();
    Time::BeginFrame(1.0f / 60.0f);
    ui.scene.RunFrame();
  }
  state.counters["clicks"] = ui.clicks;
}
BENCHMARK(BM_UiFrameWithRouting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
