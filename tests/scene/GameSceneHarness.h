#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/CardController.h"
#include "board/CardManager.h"
#include "board/CardState.h"
#include "match/GameManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/MemoryAnalyticsSink.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/BootScene.h"
#include "scene/GameData.h"
#include "scene/GameScene.h"

// The real game scene, headless on a 720 x 1280 portrait screen, driven by pointer presses at
// screen points computed from the camera and the interface, the way a finger would.
class GameSceneHarness : public ::testing::Test {
 protected:
  // A fixed step instead of the real clock, so a test simulates the same time on a slow machine as
  // on a fast one.
  static constexpr float kFrame = 1.0f / 60.0f;

  // Clears static state left by an earlier test, then installs the store and sink before the
  // engine exists, so whatever a scene reads or logs while loading goes to them.
  void SetUp() override {
    Time::Reset();
    Input::Reset();
    Screen::SetSize(720, 1280);
    store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
    Analytics::SetSink(&sink);
    engine = std::make_unique<Engine>(42);
    engine->RegisterScene(0, BuildBootScene);
    engine->RegisterScene(1, BuildGameScene);
  }
  // The engine goes first, while store and sink are still installed, so objects that save or log
  // as they are destroyed still reach them. Both are handed out as raw pointers, so they are
  // cleared before the members behind them die.
  void TearDown() override {
    engine.reset();
    Analytics::SetSink(nullptr);
    PlayerPrefs::SetStore(nullptr);
    Input::Reset();
    Time::Reset();
    RenderSettings::Reset();
  }

  // Loads the game scene on a store whose level is `level` (0 leaves the store fresh) and runs
  // its first frame.
  void StartAt(int level) {
    if (level > 0) {
      store->SetInt("currentLevel", level);
      store->Save();
    }
    // Scene 1 is loaded directly, without passing through the boot scene. The level has to be in
    // the store by now for the scene to start on it.
    engine->LoadScene(1);
    Frame();
  }

  // The script steps first so that the engine sees this frame's pointer state, not the last one's.
  void Frame() {
    script.Step();
    engine->Frame(kFrame);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Adding a half rounds to the nearest frame. 1.5 seconds is 90 frames, and a quotient a hair
  // under 90 would otherwise be cut to 89.
  void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
  void RunScript() {
    while (!script.Done()) Frame();
    // Two more frames let the scene react to the last pointer event before the test looks.
    Frames(2);
  }

  Scene& scene() { return *engine->scene(); }
  GameManager& gm() { return *scene().FindObjectOfType<GameManager>(true); }
  CardManager& cm() { return *scene().FindObjectOfType<CardManager>(true); }
  const GameData& data() { return GameData::Current(); }
  GameObject& Find(const std::string& name) {
    for (Transform* t : AllRoots())
      if (Transform* found = FindDeep(*t, name)) return found->gameObject();
    ADD_FAILURE() << "no object " << name;
    static GameObject* none = nullptr;
    return *none;
  }

  // Uses the camera as it stands at the call, so compute the point again after the camera moves.
  Vector2 ScreenOf(Vector3 world) {
    const Vector3 p = cm().mainCamera->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  Vector2 ScreenOf(GameObject& ui) { return RectTransform::Of(ui).WorldRect().center(); }
  // Cells are numbered from 1 and stored from 0: Cell(13) is entry 12. The number must lie on the
  // board.
  GameObject& Cell(int n) { return *cm().cells[n - 1]; }
  Vector2 CellPoint(int n) { return ScreenOf(Cell(n).transform().position()); }
  bool MarkerShown(int n) { return Cell(n).transform().Find("Marker")->gameObject().activeSelf(); }

  // The hand card of a design, or null.
  GameObject* HandCardOf(int design) {
    for (auto& c : cm().freeCards)
      if (c && c->activeSelf())
        if (auto* s = c->GetComponent<CardState>(); s && s->totalCardIndex == design)
          return c.get();
    return nullptr;
  }
  std::vector<GameObject*> Hand() {
    std::vector<GameObject*> out;
    for (auto& c : cm().freeCards)
      if (c && c->activeSelf()) out.push_back(c.get());
    return out;
  }
  static int Design(GameObject& handCard) {
    return handCard.GetComponent<CardState>()->totalCardIndex;
  }

  // Finger down on `from`, along to `to` in a few frames, a short hold, and up.
  void Drag(Vector2 from, Vector2 to, int steps = 8, int hold = 4) {
    script.Press(from);
    for (int i = 1; i <= steps; ++i)
      script.MoveTo(Vector2::Lerp(from, to, static_cast<float>(i) / steps));
    script.Wait(hold).Release().Wait(2);
    RunScript();
  }
  void DragHandCard(GameObject& card, Vector2 to) { Drag(ScreenOf(card), to); }
  // Where a player puts the finger to drop a hand card with its anchor on cell n: over the
  // middle of the piece it covers, at the height the piece is carried.
  Vector2 DropPoint(GameObject& handCard, int n) {
    GameObject* preview = cm().PreviewCard(Design(handCard));
    Vector3 middle;
    if (preview)
      if (Transform* body = preview->transform().Find("Body")) middle = body->localPosition();
    const Vector3 cell = Cell(n).transform().position();
    return ScreenOf(Vector3(cell.x + middle.x, cell.y + cm().mouseOffset.y, cell.z + middle.z));
  }
  void DropHandCard(GameObject& card, int n) { DragHandCard(card, DropPoint(card, n)); }
  void Tap(Vector2 at) {
    script.Tap(at).Wait(1);
    RunScript();
  }
  void Tap(GameObject& ui) { Tap(ScreenOf(ui)); }

  // The placed card standing on a cell, or null.
  CardController* PlacedOn(int n) {
    // Compares cells by identity against those the card last covered, so a card spanning cells 13
    // and 14 is found from either number.
    for (auto& c : gm().currentCards)
      if (c && c->activeInHierarchy())
        if (auto* card = c->GetComponent<CardController>())
          for (auto& cell : card->lastCells)
            if (cell.get() == &Cell(n)) return card;
    return nullptr;
  }

  // Members are destroyed from the last to the first, so the engine goes before the sink and store
  // it uses even without TearDown.
  std::unique_ptr<ProgressStore> store;
  MemoryAnalyticsSink sink;
  std::unique_ptr<Engine> engine;
  ScriptedInput script;

 private:
  std::vector<Transform*> AllRoots() {
    std::vector<Transform*> roots;
    for (auto* c : scene().FindObjectsOfType<Transform>(true))
      if (!c->parent()) roots.push_back(c);
    return roots;
  }
  // Searches depth first and includes `t` itself; when names repeat, the first match wins.
  static Transform* FindDeep(Transform& t, const std::string& name) {
    if (t.gameObject().name() == name) return &t;
    for (Transform* c : t.children())
      if (Transform* f = FindDeep(*c, name)) return f;
    return nullptr;
  }
};
