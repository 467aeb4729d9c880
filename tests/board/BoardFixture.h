/*
 * Builds a small card board in memory for each test: a card manager and a match manager that point
 * at each other, 25 numbered cells, and cards made on request. Setup installs a fresh store and
 * clock before the scene exists, then lets a derived fixture add to the scene through Configure
 * before construction ends. Tests then advance the clock and the scene together, one frame at a
 * time. The scene owns every object handed out, so the raw pointers and references are valid only
 * until teardown.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "army/BoxController.h"
#include "army/WeaponController.h"
#include "board/CardController.h"
#include "board/CardManager.h"
#include "board/CardState.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/CardClips.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

// A board controller, a match controller and hand-made cells and cards, stepped frame by frame.
class BoardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    store = ProgressStore::OpenInMemory();
    // Written before the managers are created, so a fixture that wants another level must change
    // it before this SetUp runs; Configure is too late for the store.
    store->SetInt("currentLevel", level);
    PlayerPrefs::SetStore(store.get());
    scene = std::make_unique<Scene>(11);
    scene->BeginConstruction();
    cm = &scene->CreateObject("CardManager").AddComponent<CardManager>();
    gm = &scene->CreateObject("GameManager").AddComponent<GameManager>();
    for (int i = 0; i < 10; ++i) gm->formations.push_back(&scene->CreateObject("Formation"));
    gm->cardBasePrices = {10, 20, 30, 10, 10, 10, 10, 10, 10};
    gm->coinCountText = &scene->CreateObject("Coins").AddComponent<Text>();
    gm->cardManager = cm;
    gm->coinCount = 100;
    cm->gameManager = gm;
    mergeEffect = &scene->CreateObject("MergeEffect");
    mergeEffect->SetActive(false);
    cm->mergeParticle = mergeEffect;
    // Numbers start at 1 but the vector at 0: cell n is cells[n - 1], and the manager gets the
    // same order.
    for (int n = 1; n <= 25; ++n) cells.push_back(&Cell(n));
    cm->cells.assign(cells.begin(), cells.end());
    Configure();
    scene->EndConstruction();
  }
  void TearDown() override {
    // The scene goes first, while the store is still installed for anything its destruction may
    // run. The global store pointer is then cleared before the fixture frees the store.
    scene.reset();
    PlayerPrefs::SetStore(nullptr);
    Time::Reset();
  }
  virtual void Configure() {}

  // Cells 2.65 apart, row by row from the far left corner, like the real board.
  GameObject& Cell(int n) {
    GameObject& c = scene->CreateObject("Cell " + std::to_string(n));
    // Integer division picks the row. Cell 1 lands at (-5.3, 0, 5.3), cell 7 at (-2.65, 0, 2.65),
    // cell 13 at the origin and cell 25 at (5.3, 0, -5.3).
    c.transform().SetPosition({((n - 1) % 5 - 2) * 2.65f, 0, (2 - (n - 1) / 5) * 2.65f});
    c.SetTag("FreeCell");
    BoxCollider& box = c.AddComponent<BoxCollider>();
    box.isTrigger = true;
    scene->CreateObject("Marker", &c.transform());
    return c;
  }

  struct CardSpec {
    int type = 1, shape = 2, cells = 2, level = 1;
    bool placed = true;
    // Ignored for a preview, which gets no box controller.
    int weapons = 2, extras = 0;
  };
  CardController& Card(CardSpec s, Vector3 at = {}) {
    GameObject& g = scene->CreateObject(s.placed ? "Placed" : "Preview");
    g.transform().SetPosition(at);
    if (s.placed) g.SetTag("Soldier");
    BoxCollider& box = g.AddComponent<BoxCollider>();
    box.isTrigger = true;
    GameObject& body = scene->CreateObject("Body", &g.transform());
    Animator& anim = body.AddComponent<Animator>(CardClips::Controller());
    MeshRenderer& r = body.AddComponent<MeshRenderer>();
    // Starts on a material that is not in the merge list, so a switch to a level's material can be
    // told apart.
    r.material = plain;
    CardController& c = g.AddComponent<CardController>();
    c.cardType = s.type;
    c.shapeType = s.shape;
    c.neededCells = s.cells;
    c.cardLevel = s.level;
    c.onGround = s.placed;
    c.cardManager = cm;
    c.gameManager = gm;
    c.forceAnimator = &anim;
    c.mergeRenderers = {&r};
    c.mergeMats = levels;
    c.mergeAppearPlace = &scene->CreateObject("MergePoint", &g.transform());
    // Local, so the point stays 1.5 above the card wherever the card is placed.
    c.mergeAppearPlace->transform().SetLocalPosition({0, 1.5f, 0});
    if (s.placed) {
      BoxController& boxc = g.AddComponent<BoxController>();
      for (int i = 0; i < s.weapons; ++i)
        boxc.weapons.push_back(&scene->CreateObject("Weapon", &g.transform())
                                    .AddComponent<WeaponController>()
                                    .gameObject());
      for (int i = 0; i < s.extras; ++i) {
        GameObject& e = scene->CreateObject("Extra", &g.transform());
        e.AddComponent<WeaponController>().itsExtra = true;
        boxc.extraWeapons.push_back(&e);
      }
      boxc.hasExtraWeapons = s.extras > 0;
      c.boxController = &boxc;
    }
    return c;
  }

  static Collider& ColliderOf(GameObject& g) { return *g.GetComponent<Collider>(); }
  static Collider& ColliderOf(CardController& c) { return *c.GetComponent<Collider>(); }
  static bool MarkerShown(GameObject& cell) {
    // Finds the child by name without a null check, so pass only cells made by Cell().
    return cell.transform().Find("Marker")->gameObject().activeSelf();
  }

  void Frame(float dt = 1.0f / 60.0f) {
    // The clock moves first, so that code run by the scene sees this frame's time step.
    Time::BeginFrame(dt);
    scene->RunFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  int level = 3;
  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<Scene> scene;
  CardManager* cm = nullptr;
  GameManager* gm = nullptr;
  GameObject* mergeEffect = nullptr;
  std::vector<GameObject*> cells;
  std::shared_ptr<Material> plain = Material::Create(Color::white());
  std::vector<std::shared_ptr<Material>> levels = {Material::Create(Color::Hex(0xC9803F)),
                                                   Material::Create(Color::Hex(0xD5DCE4))};
};
