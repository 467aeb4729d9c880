#include "app/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "army/SoldierController.h"
#include "board/CardController.h"
#include "board/CardManager.h"
#include "board/CardState.h"
#include "board/CellOfGrid.h"
#include "board/GridManager.h"
#include "launch/CatapultController.h"
#include "match/GameManager.h"
#include "match/HandTut.h"
#include "meta/InfoPanel.h"
#include "meta/MenuController.h"
#include "meta/UpgradePanel.h"
#include "meta/UpgradeSlot.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneParts.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "scene/GameData.h"

namespace {

// Frames a finger takes to carry a card from the hand to the board.
constexpr int kDragFrames = 10;
// Frames the bot waits, finger down on the drop point, for the card to settle over its cells
// before it gives the drag up.
constexpr int kDropPatience = 45;
// Frames the bot looks at a result panel before pressing on.
constexpr int kPanelLook = 60;
// Frames after a decided level without any panel before the bot goes home by itself.
constexpr int kNoPanelWait = 240;
// Rerolls a launch the bot allows itself while the coins and the board allow.
constexpr int kMaxRerollsPerWave = 2;
// Past those, each reroll that brought a card the bot played earns another, while the coins
// keep this much besides for the battle's power-ups (a stone, a mine, the gun and more): a rich
// board is filled instead of launching a handful of cards with the coins piled up unspent.
constexpr int kBattleReserve = 150;
constexpr int kLookAfterLoad = 10;
// Failed hand-card drags are remembered per target: a cell index, or this plus a placed card's
// index for a merge.
constexpr int kMergeKey = 1000;
// Aim: how close the catapult's aim must come to the wanted one (degrees), the largest finger
// step per frame (pixels), and how long the bot gives the bucket to turn there.
constexpr float kAimTolerance = 0.05f;
constexpr float kMaxAimStep = 40;
constexpr int kAimSteerFrames = 300;
constexpr int kAimSettleFrames = 150;
constexpr float kSettledAngle = 0.3f;
// How far ahead of the board the card units' fire covers the whole ring.
constexpr float kCoverLine = 56;

// The first active object of that name under `root`, depth first.
GameObject* FindActive(GameObject& root, std::string_view name) {
  if (!root.activeInHierarchy()) return nullptr;
  if (root.name() == name) return &root;
  for (Transform* child : root.transform().children())
    if (GameObject* found = FindActive(child->gameObject(), name)) return found;
  return nullptr;
}

Button* UsableButton(GameObject* obj) {
  if (!obj || !obj->activeInHierarchy()) return nullptr;
  Button* b = obj->GetComponent<Button>();
  return b && b->IsInteractable() ? b : nullptr;
}

// The first button a player could press inside a panel.
Button* FirstButtonIn(GameObject& root) {
  for (Button* b : root.GetComponentsInChildren<Button>(false))
    if (b->IsInteractable()) return b;
  return nullptr;
}

bool RectOf(const GameObject& ui, Rect& out) {
  const RectTransform* rt = ui.GetComponent<RectTransform>();
  if (!rt) return false;
  out = rt->WorldRect();
  return out.width > 0 && out.height > 0;
}

bool OnScreen(Vector2 p) {
  return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(Screen::width()) &&
         p.y <= static_cast<float>(Screen::height());
}

// Where a finger must be for the control to take the press: its rectangle's middle.
bool PressPoint(const GameObject& ui, Vector2& out) {
  Rect r;
  if (!RectOf(ui, r)) return false;
  out = r.center();
  return OnScreen(out);
}

// The interface element a press at `point` would land on: the last-drawn raycast target under
// it, screen canvases in their sorting order, each drawn in hierarchy order. The bot works this
// out itself instead of asking the event system, whose raycast lays the interface out and so
// would change the scene between frames.
void TopTargetIn(GameObject& obj, Vector2 point, GameObject*& top) {
  if (!obj.activeSelf()) return;
  for (const Graphic* g : obj.GetComponents<Graphic>())
    if (g->enabled() && g->raycastTarget)
      if (const RectTransform* rt = obj.GetComponent<RectTransform>();
          rt && rt->ContainsScreenPoint(point)) {
        top = &obj;
        break;
      }
  for (Transform* child : obj.transform().children()) TopTargetIn(child->gameObject(), point, top);
}

GameObject* TopTargetAt(const Scene& scene, Vector2 point) {
  std::vector<Canvas*> roots;
  for (Canvas* c : Canvas::all())
    if (&c->scene() == &scene && c->isActiveAndEnabled() && c->isRootCanvas() &&
        c->renderMode == RenderMode::ScreenSpace)
      roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  GameObject* top = nullptr;
  for (Canvas* c : roots) TopTargetIn(c->gameObject(), point, top);
  return top;
}

bool IsWithin(const GameObject* obj, const GameObject& root) {
  for (const Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

Vector2 ScreenOf(const Camera& camera, Vector3 world) {
  const Vector3 p = camera.WorldToScreenPoint(world);
  return {p.x, p.y};
}

// Where the middle of a card's piece lies from its origin (the anchor cell), in the world.
Vector3 PieceMiddle(const GameObject& card) {
  const Transform* body = card.transform().Find("Body");
  if (!body) return {};
  const Vector3 m = card.transform().rotation() * body->localPosition();
  return {m.x, 0, m.z};
}

Vector2 ClampToScreen(Vector2 p) {
  return {Mathf::Clamp(p.x, 1.0f, static_cast<float>(Screen::width() - 1)),
          Mathf::Clamp(p.y, 1.0f, static_cast<float>(Screen::height() - 1))};
}

struct BoardCell {
  GameObject* cell = nullptr;
  Vector3 position;
  bool free = false;
};

// A cell takes a card when it is tagged free and its volume is on (a cell still for sale is not).
std::vector<BoardCell> ReadCells(const CardManager& cm) {
  std::vector<BoardCell> cells;
  for (const Ref<GameObject>& c : cm.cells) {
    BoardCell b;
    if (c) {
      b.cell = c.get();
      b.position = c->transform().position();
      const BoxCollider* volume = c->GetComponent<BoxCollider>();
      b.free = c->CompareTag("FreeCell") && volume && volume->enabled();
    }
    cells.push_back(b);
  }
  return cells;
}

int CellAt(const std::vector<BoardCell>& cells, Vector3 p) {
  const float tolerance = GameData::kGridSize * 0.25f;
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i].cell && std::fabs(cells[i].position.x - p.x) < tolerance &&
        std::fabs(cells[i].position.z - p.z) < tolerance)
      return static_cast<int>(i);
  return -1;
}

// The cells a card of this footprint covers when it stands on `anchor`; empty when it would
// stick out of the board.
std::vector<int> Covered(const std::vector<BoardCell>& cells, const GameData::Footprint& f,
                         int anchor) {
  std::vector<int> out;
  const float pitch = GameData::kGridSize;
  for (int dr = f.minRow; dr < f.minRow + f.rows; ++dr)
    for (int dc = f.minColumn; dc < f.minColumn + f.columns; ++dc) {
      const Vector3 p = cells[anchor].position + Vector3(dc * pitch, 0, dr * pitch);
      const int i = CellAt(cells, p);
      if (i < 0) return {};
      out.push_back(i);
    }
  return out;
}

const GameData::CardDesign* DesignOf(int totalCardIndex) {
  const GameData& data = GameData::Current();
  if (totalCardIndex < 0 || totalCardIndex >= static_cast<int>(data.designs.size())) return nullptr;
  return &data.designs[totalCardIndex];
}

std::vector<CardController*> PlacedCards(const GameManager& gm) {
  std::vector<CardController*> out;
  for (const Ref<GameObject>& c : gm.currentCards)
    if (c && c->activeInHierarchy())
      if (auto* card = c->GetComponent<CardController>(); card && card->onGround)
        out.push_back(card);
  return out;
}

bool CanRise(const CardController& c) {
  return c.cardLevel < c.maxLevel();
}

// The top of a placed card's volume, where a finger picks it up: the ray from the camera meets
// this card before any other there, since no card stands taller.
Vector3 PickPoint(const CardController& card) {
  const Transform& t = card.transform();
  if (const BoxCollider* volume = card.GetComponent<BoxCollider>())
    return t.TransformPoint(volume->center.get() +
                            Vector3(0, volume->size.get().y * 0.5f - 0.05f, 0));
  return t.position();
}

}  // namespace

AutoplayBot::AutoplayBot(Options options) : options_(options) {}

bool AutoplayBot::Failed(const GameObject* card, int target) const {
  for (const auto& [c, t] : failed_)
    if (c.get() == card && t == target) return true;
  return false;
}

// ------------------------------------------------------------------ gestures

void AutoplayBot::Press(Vector2 point) {
  queue_.push_back({point, true});
}

void AutoplayBot::MoveTo(Vector2 point, int frames) {
  const Vector2 from = queue_.empty() ? pointer_.point : queue_.back().point;
  const bool held = queue_.empty() ? pointer_.held : queue_.back().held;
  for (int i = 1; i <= frames; ++i)
    queue_.push_back({Vector2::Lerp(from, point, static_cast<float>(i) / frames), held});
}

void AutoplayBot::Hold(int frames) {
  const PointerFrame last = queue_.empty() ? pointer_ : queue_.back();
  for (int i = 0; i < frames; ++i) queue_.push_back(last);
}

void AutoplayBot::Release(int settleFrames) {
  PointerFrame last = queue_.empty() ? pointer_ : queue_.back();
  last.held = false;
  queue_.push_back(last);
  Hold(settleFrames);
}

void AutoplayBot::Tap(Vector2 point, int settleFrames) {
  Press(point);
  Release(settleFrames);
}

void AutoplayBot::Feed(const PointerFrame& f) {
  pointer_ = f;
  Input::SetPointer(f.point, f.held);
}

// ------------------------------------------------------------------ the frame

void AutoplayBot::Step(Engine& engine) {
  Scene* scene = engine.scene();
  if (engine.loadCount() != load_) {
    load_ = engine.loadCount();
    gm_.Reset();
    queue_.clear();
    mode_ = Mode::Look;
    modeFrames_ = 0;
    sceneFrames_ = 0;
    matchSeen_ = false;
    endFrames_ = 0;
    hiddenTaps_ = 0;
    chooserSlides_ = 0;
    rerollsThisWave_ = 0;
    fruitlessRerolls_ = 0;
    ResetShopping();
    lastWave_ = 0;
    panelStillFrames_ = 0;
    fastForwardPressed_ = false;
    failed_.clear();
    watchingLandings_ = false;
    landingSeen_.clear();
    landingCount_ = 0;
    landingSum_ = {};
    // A finger still down from the old scene lifts first.
    if (pointer_.held) Release(1);
  }
  // A fresh scene gets a moment to start (level 1 begins its match by itself), as a player's eye
  // takes a moment to find the screen.
  ++sceneFrames_;
  if (!gm_ && scene) gm_ = scene->FindObjectOfType<GameManager>(true);  // none in the boot scene
  if (queue_.empty() && gm_ && sceneFrames_ > kLookAfterLoad) {
    GameManager& gm = *gm_;
    CardManager* cm = gm.cardManager.get();
    CatapultController* catapult = gm.catapultController.get();
    switch (mode_) {
      case Mode::Look:
        Decide(gm);
        break;
      case Mode::CardDrag:
        if (cm)
          DragStep(gm, *cm);
        else
          mode_ = Mode::Look;
        break;
      case Mode::CardCheck:
        CheckStep(gm);
        break;
      case Mode::Aim:
        if (catapult)
          AimStep(gm, *catapult);
        else
          mode_ = Mode::Look;
        break;
    }
  }
  if (!queue_.empty()) {
    Feed(queue_.front());
    queue_.pop_front();
  } else {
    Feed(pointer_);
  }
}

void AutoplayBot::Decide(GameManager& gm) {
  if (gm.gameIsRunning) matchSeen_ = true;
  if (LevelEnded(gm)) return;
  if (!gm.gameIsRunning) {
    Menu(gm);
    return;
  }
  if (Chooser(gm)) return;
  CatapultController* catapult = gm.catapultController.get();
  const bool aiming = catapult && !catapult->threw;
  if (options_.fastForward && !fastForwardPressed_ && !aiming && !gm.gameIsPaused &&
      Time::timeScale() == 1.0f && gm.game) {
    fastForwardPressed_ = true;
    Vector2 at;
    if (Button* ff = UsableButton(FindActive(*gm.game, "FastForwardButton"));
        ff && PressPoint(ff->gameObject(), at)) {
      activity_ = "fast forward";
      Tap(at);
      return;
    }
  }
  if (!gm.battleBtnIsPressed) {
    if (CardManager* cm = gm.cardManager.get()) Board(gm, *cm);
    return;
  }
  WatchLandings(gm);
  if (aiming && catapult->aimingCircle && catapult->aimingCircle->activeInHierarchy())
    StartAim(gm, *catapult);
  else if (!aiming && Powerups(gm))
    return;
  else
    activity_ = "battle";
}

// ------------------------------------------------------------------ menu, chooser, level end

bool AutoplayBot::LevelEnded(GameManager& gm) {
  if (!matchSeen_ || gm.gameIsRunning) return false;
  ++endFrames_;
  GameObject* panel = nullptr;
  if (gm.winPanel && gm.winPanel->activeInHierarchy()) panel = gm.winPanel.get();
  if (gm.losePanel && gm.losePanel->activeInHierarchy()) panel = gm.losePanel.get();
  Vector2 at;
  if (panel) {
    activity_ = "result panel";
    if (endFrames_ < kPanelLook) return true;
    if (Button* b = FirstButtonIn(*panel); b && PressPoint(b->gameObject(), at)) {
      Tap(at, 30);
      return true;
    }
  }
  if (endFrames_ < kNoPanelWait) return true;
  // No way on from the panel: the home button leaves the match the same way.
  if (gm.game)
    if (Button* home = UsableButton(FindActive(*gm.game, "HomeButton"));
        home && PressPoint(home->gameObject(), at)) {
      activity_ = "home";
      Tap(at, 30);
    }
  return true;
}

bool AutoplayBot::Menu(GameManager& gm) {
  if (!gm.menuCanvas || !gm.menuCanvas->activeInHierarchy()) return false;
  GameObject& menu = *gm.menuCanvas;
  if (Shop(gm)) return true;
  Vector2 at;
  Button* play = nullptr;
  if (options_.horde) play = UsableButton(FindActive(menu, "HordeButton"));
  if (!play) play = UsableButton(FindActive(menu, "PlayButton"));
  if (!play) {
    // Another page is on screen: back to the home page, the middle one of the bottom bar.
    MenuController* mc = gm.menuController.get();
    if (mc && mc->bottomBtns.size() > 1 && mc->bottomBtns[1])
      if (Button* home = UsableButton(&mc->bottomBtns[1]->gameObject());
          home && PressPoint(home->gameObject(), at)) {
        activity_ = "menu: home page";
        Tap(at, 10);
        return true;
      }
    return false;
  }
  if (!PressPoint(play->gameObject(), at)) return false;
  GameObject* top = TopTargetAt(menu.scene(), at);
  if (top && !IsWithin(top, play->gameObject())) {
    // Something lies over the play button (the new-card panel): press that panel's own button.
    for (Transform* t = &top->transform(); t && &t->gameObject() != &menu; t = t->parent())
      if (Button* b = FirstButtonIn(t->gameObject());
          b && b != play && PressPoint(b->gameObject(), at)) {
        activity_ = "menu: close " + t->gameObject().name();
        Tap(at, 20);
        return true;
      }
    activity_ = "menu: play covered";
    return false;
  }
  activity_ = "menu: play";
  Tap(at, 10);
  return true;
}

bool AutoplayBot::Chooser(GameManager& gm) {
  Vector2 at;
  const bool open = gm.levelChooser && gm.levelChooser->activeInHierarchy();
  if (chooserGaveUp_ && open) {
    // It lies over the board: shut it.
    if (Button* close = UsableButton(FindActive(*gm.levelChooser, "Close"));
        close && PressPoint(close->gameObject(), at)) {
      activity_ = "level chooser: close";
      Tap(at, 4);
      return true;
    }
  }
  if (options_.levelFrom <= gm.currentLevel || !gm.game || chooserGaveUp_) return false;
  if (open && gm.choosingSlider) {
    Slider& slider = *gm.choosingSlider;
    if (static_cast<int>(slider.value()) != options_.levelFrom) {
      if (++chooserSlides_ > 3) {
        // Out of the slider's range: the levels before are played instead.
        chooserGaveUp_ = true;
        return true;
      }
      // Drag the handle, held by its middle, to the point of the wanted level (its middle, so the
      // dropped fraction cannot fall short).
      Rect area, handle;
      if (!slider.handleRect || !RectOf(slider.handleRect->gameObject(), handle)) return true;
      Transform* parent = slider.handleRect->transform().parent();
      if (!parent || !RectOf(parent->gameObject(), area)) return true;
      const float range = slider.maxValue - slider.minValue;
      const float t =
          range > 0 ? Mathf::Clamp01((options_.levelFrom + 0.5f - slider.minValue) / range) : 0.0f;
      activity_ = "level chooser: slide";
      Press(handle.center());
      MoveTo({area.x + t * area.width, handle.center().y}, 12);
      Release(4);
      return true;
    }
    if (Button* go = UsableButton(FindActive(*gm.levelChooser, "Choose"));
        go && PressPoint(go->gameObject(), at)) {
      activity_ = "level chooser: go";
      Tap(at, 4);
    }
    return true;
  }
  if (hiddenTaps_ >= 10) {  // the chooser never opened: the levels before are played instead
    chooserGaveUp_ = true;
    return false;
  }
  if (GameObject* hidden = FindActive(*gm.game, "HiddenButton");
      UsableButton(hidden) && PressPoint(*hidden, at)) {
    ++hiddenTaps_;
    activity_ = "level chooser: tap";
    Tap(at, 2);
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ the board

bool AutoplayBot::Board(GameManager& gm, CardManager& cm) {
  if (gm.waveNumber != lastWave_) {
    lastWave_ = gm.waveNumber;
    rerollsThisWave_ = 0;
    fruitlessRerolls_ = 0;
    cellTriedThisWave_ = false;
  }
  // The hand is played once the bottom panel has come up and stopped.
  Rect panel;
  if (!gm.bottomPanel || !RectOf(gm.bottomPanel->gameObject(), panel)) return false;
  if (panel.y != lastPanelY_) {
    lastPanelY_ = panel.y;
    panelStillFrames_ = 0;
  } else {
    ++panelStillFrames_;
  }
  if (panel.y < -1 || panelStillFrames_ < 3) {
    activity_ = "board: waiting for the hand";
    return false;
  }
  if (MergePlacedPair(gm, cm)) return true;
  if (BuyCell(gm, cm)) return true;
  if (PlayHandCard(gm, cm)) return true;
  if (Reroll(gm, cm)) return true;
  Vector2 at;
  if (gm.readyForBattle)
    if (Button* battle = UsableButton(FindActive(*gm.game, "BattleButton"));
        battle && PressPoint(battle->gameObject(), at)) {
      activity_ = "board: battle";
      Tap(at, 4);
      return true;
    }
  activity_ = "board: nothing to do";
  return false;
}

bool AutoplayBot::MergePlacedPair(GameManager& gm, CardManager& cm) {
  const Camera* camera = cm.mainCamera.get();
  if (!camera) return false;
  const std::vector<CardController*> placed = PlacedCards(gm);
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j) {
      CardController& keep = *placed[i];
      CardController& moved = *placed[j];
      if (!keep.IsEqualTo(moved) || !CanRise(keep)) continue;
      if (Failed(&moved.gameObject(), -1 - static_cast<int>(i))) continue;
      const Vector2 from = ScreenOf(*camera, PickPoint(moved));
      // The carried card's middle goes over the middle of the one it joins.
      const Vector3 target = keep.transform().position() + PieceMiddle(keep.gameObject());
      const Vector2 to = ScreenOf(*camera, {target.x, target.y + cm.mouseOffset.y, target.z});
      if (!OnScreen(from) || !OnScreen(to)) continue;
      dragKind_ = DragKind::MergePlaced;
      dragCard_ = &moved.gameObject();
      partner_ = &keep.gameObject();
      dragAnchor_ = -1 - static_cast<int>(i);
      dragFrom_ = from;
      partnerLevelBefore_ = keep.cardLevel;
      cardsBefore_ = gm.currentCards.size();
      activity_ = "board: merge two placed cards";
      Press(from);
      MoveTo(to, kDragFrames);
      mode_ = Mode::CardDrag;
      modeFrames_ = 0;
      return true;
    }
  return false;
}

bool AutoplayBot::PlayHandCard(GameManager& gm, CardManager& cm) {
  const Camera* camera = cm.mainCamera.get();
  if (!camera) return false;
  const GameData& data = GameData::Current();
  const std::vector<BoardCell> cells = ReadCells(cm);
  const std::vector<CardController*> placed = PlacedCards(gm);
  // The drop point of a card anchored on a cell: the middle of the piece it covers, at the
  // height the piece is carried, is what goes under the finger.
  auto dropPoint = [&](Vector3 cellPosition, const CardController* look) {
    const Vector3 middle = look ? PieceMiddle(look->gameObject()) : Vector3();
    return ScreenOf(*camera, {cellPosition.x + middle.x, cellPosition.y + cm.mouseOffset.y,
                              cellPosition.z + middle.z});
  };
  // A tutorial hand on screen shows which card goes where: the card nearest the hand's start
  // first, onto the place nearest where it points. Without one, the hand's order and the first
  // place that fits.
  Vector2 hintFrom, hintTo;
  const bool hinted = PointingHand(gm, hintFrom, hintTo);
  auto worse = [&](Vector2 a, Vector2 b, Vector2 goal) {
    return hinted && Vector2::Distance(a, goal) > Vector2::Distance(b, goal);
  };

  struct Candidate {
    GameObject* hand;
    const CardState* state;
    const CardController* look;
    const GameData::CardDesign* design;
    Vector2 from;
  };
  std::vector<Candidate> hands;
  for (const Ref<GameObject>& handRef : cm.freeCards) {
    GameObject* hand = handRef.get();
    const CardState* state = hand ? hand->GetComponent<CardState>() : nullptr;
    if (!UsableButton(hand) || !state) continue;
    if (CardState::Price(gm, state->cardType, state->neededCells) > gm.coinCount) continue;
    Candidate c{hand, state, nullptr, DesignOf(state->totalCardIndex), {}};
    if (GameObject* preview = cm.PreviewCard(state->totalCardIndex))
      c.look = preview->GetComponent<CardController>();
    if (c.look && c.design && PressPoint(*hand, c.from)) hands.push_back(c);
  }
  std::stable_sort(hands.begin(), hands.end(), [&](const Candidate& x, const Candidate& y) {
    return worse(y.from, x.from, hintFrom);
  });

  for (const Candidate& c : hands) {
    auto start = [&](DragKind kind, Vector2 to, int anchor, GameObject* partner) {
      dragKind_ = kind;
      dragCard_ = c.hand;
      partner_ = partner;
      dragDesign_ = c.state->totalCardIndex;
      dragAnchor_ = anchor;
      dragFrom_ = c.from;
      cardsBefore_ = gm.currentCards.size();
      partnerLevelBefore_ = 0;
      if (partner)
        if (auto* p = partner->GetComponent<CardController>()) partnerLevelBefore_ = p->cardLevel;
      Press(c.from);
      MoveTo(to, kDragFrames);
      mode_ = Mode::CardDrag;
      modeFrames_ = 0;
    };

    // An equal card on the board takes it as a merge: same type, shape and level (hand cards
    // are level 1).
    int partner = -1;
    Vector2 partnerAt;
    for (size_t k = 0; k < placed.size(); ++k) {
      const CardController& p = *placed[k];
      if (p.cardType != c.look->cardType || p.shapeType != c.look->shapeType || p.cardLevel != 1 ||
          !CanRise(p) || Failed(c.hand, kMergeKey + static_cast<int>(k)))
        continue;
      const Vector2 to = dropPoint(p.transform().position(), c.look);
      if (OnScreen(to) && (partner < 0 || worse(partnerAt, to, hintTo))) {
        partner = static_cast<int>(k);
        partnerAt = to;
      }
    }
    if (partner >= 0) {
      activity_ = "board: merge a hand card";
      start(DragKind::MergeHand, partnerAt, kMergeKey + partner, &placed[partner]->gameObject());
      return true;
    }
    // Else free cells its footprint fits.
    const GameData::Footprint& footprint = data.FootprintOf(*c.design);
    int anchor = -1;
    Vector2 anchorAt, anchorMiddle;
    for (size_t a = 0; a < cells.size(); ++a) {
      if (!cells[a].free || Failed(c.hand, static_cast<int>(a))) continue;
      const std::vector<int> covered = Covered(cells, footprint, static_cast<int>(a));
      if (covered.empty() || static_cast<int>(covered.size()) != c.state->neededCells) continue;
      bool allFree = true;
      Vector3 middle;
      for (int k : covered) {
        allFree = allFree && cells[k].free;
        middle += cells[k].position / static_cast<float>(covered.size());
      }
      const Vector2 to = dropPoint(cells[a].position, c.look);
      if (!allFree || !OnScreen(to)) continue;
      const Vector2 seen = ScreenOf(*camera, middle);
      if (anchor < 0 || worse(anchorMiddle, seen, hintTo)) {
        anchor = static_cast<int>(a);
        anchorAt = to;
        anchorMiddle = seen;
      }
    }
    if (anchor >= 0) {
      activity_ = "board: place a card";
      start(DragKind::Place, anchorAt, anchor, nullptr);
      return true;
    }
  }
  return false;
}

bool AutoplayBot::PointingHand(GameManager& gm, Vector2& from, Vector2& to) const {
  for (const Ref<GameObject>& part : gm.tutParts) {
    if (!part || !part->activeInHierarchy()) continue;
    const HandTut* hand = part->GetComponentInChildren<HandTut>();
    Rect target;
    if (!hand || !hand->target || !RectOf(*hand->target, target)) continue;
    from = {hand->startPos.x, hand->startPos.y};
    to = target.center();
    return true;
  }
  return false;
}

bool AutoplayBot::Reroll(GameManager& gm, CardManager& cm) {
  const bool extra = rerollsThisWave_ >= kMaxRerollsPerWave;
  if ((extra && fruitlessRerolls_ > 0) || !gm.rerollBtn) return false;
  Button* reroll = UsableButton(gm.rerollBtn.get());
  Vector2 at;
  if (!reroll || !PressPoint(reroll->gameObject(), at)) return false;
  // Worth it only when a fresh hand could be bought and placed: the coins cover the reroll and
  // the cheapest two-cell card, and the board has room.
  int cheapest = 0;
  for (int price : gm.cardBasePrices)
    if (price > 0 && (cheapest == 0 || price < cheapest)) cheapest = price;
  if (gm.coinCount < cm.rerollPrice + 2 * cheapest + (extra ? kBattleReserve : 0)) return false;
  int freeCells = 0;
  for (const BoardCell& c : ReadCells(cm)) freeCells += c.free ? 1 : 0;
  if (freeCells < 2) return false;
  ++rerollsThisWave_;
  ++fruitlessRerolls_;
  activity_ = "board: reroll";
  Tap(at, 4);
  return true;
}

bool AutoplayBot::BuyCell(GameManager& gm, CardManager& cm) {
  // The tutorial's coins are counted for its own cards.
  if (cellTriedThisWave_ || !gm.game || gm.tutorial || gm.currentLevel == 1) return false;
  const Camera* camera = cm.mainCamera.get();
  CellOfGrid* sale = gm.game->scene().FindObjectOfType<CellOfGrid>();
  if (!camera || !sale || !sale->gridManager || !sale->sellCanvas ||
      !sale->sellCanvas->activeInHierarchy())
    return false;
  // Worth it once half the board is taken, with the coins for the cell and a card to put on it.
  int freeCells = 0;
  for (const BoardCell& c : ReadCells(cm)) freeCells += c.free ? 1 : 0;
  int cheapest = 0;
  for (int price : gm.cardBasePrices)
    if (price > 0 && (cheapest == 0 || price < cheapest)) cheapest = price;
  if (freeCells > 12 || gm.coinCount < sale->gridManager->currentCellPrice + 2 * cheapest)
    return false;
  GameObject* buy = FindActive(*sale->sellCanvas, "Buy");
  if (!UsableButton(buy)) return false;
  // The offer stands on the board: a finger presses it where the camera shows it.
  const Vector3 p = camera->WorldToScreenPoint(buy->transform().position());
  const Vector2 at{p.x, p.y};
  if (p.z <= 0 || !OnScreen(at)) return false;
  cellTriedThisWave_ = true;
  activity_ = "board: buy the cell";
  Tap(at, 4);
  return true;
}

void AutoplayBot::DragStep(GameManager&, CardManager& cm) {
  ++modeFrames_;
  bool ready = false;
  const CardController* dragged = nullptr;
  if (dragKind_ == DragKind::MergePlaced) {
    dragged = dragCard_ ? dragCard_->GetComponent<CardController>() : nullptr;
  } else if (GameObject* preview = cm.PreviewCard(dragDesign_);
             preview && preview->activeInHierarchy()) {
    dragged = preview->GetComponent<CardController>();
  }
  if (dragged) {
    if (dragKind_ == DragKind::Place) {
      const std::vector<BoardCell> cells = ReadCells(cm);
      const GameData::CardDesign* design = DesignOf(dragDesign_);
      if (design && dragAnchor_ >= 0 && dragAnchor_ < static_cast<int>(cells.size())) {
        const std::vector<int> covered =
            Covered(cells, GameData::Current().FootprintOf(*design), dragAnchor_);
        ready = !covered.empty() && dragged->touchingCells.size() == covered.size();
        for (int c : covered) {
          bool touching = false;
          for (const Ref<GameObject>& t : dragged->touchingCells)
            touching = touching || t.get() == cells[c].cell;
          ready = ready && touching;
        }
      }
    } else {
      ready = dragged->readyToMerge && partner_ && dragged->mergingCard == partner_.get();
    }
  }
  if (ready) {
    Release(4);
    mode_ = Mode::CardCheck;
    return;
  }
  if (modeFrames_ < kDropPatience) {
    Hold(1);
    return;
  }
  // It never settled: a hand card goes back below the board line, where letting go buys
  // nothing; a placed card slides back by itself.
  if (dragKind_ != DragKind::MergePlaced) MoveTo(dragFrom_, 6);
  Release(4);
  mode_ = Mode::CardCheck;
}

void AutoplayBot::CheckStep(GameManager& gm) {
  bool took = false;
  switch (dragKind_) {
    case DragKind::Place:
      took = gm.currentCards.size() > cardsBefore_;
      break;
    case DragKind::MergeHand:
    case DragKind::MergePlaced:
      if (partner_)
        if (auto* p = partner_->GetComponent<CardController>())
          took = p->cardLevel > partnerLevelBefore_;
      break;
  }
  if (!took && dragCard_) failed_.emplace_back(dragCard_, dragAnchor_);
  // A hand card played: the last reroll paid off, and the next hand may be rerolled again as
  // long as the coins and the board allow.
  if (took && dragKind_ != DragKind::MergePlaced) fruitlessRerolls_ = 0;
  mode_ = Mode::Look;
}

// ------------------------------------------------------------------ the catapult

void AutoplayBot::WatchLandings(GameManager& gm) {
  if (!watchingLandings_) return;
  for (const Ref<GameObject>& s : gm.currentSoldiers) {
    if (!s) continue;
    const SoldierController* soldier = s->GetComponent<SoldierController>();
    if (!soldier || !soldier->landed) continue;
    if (std::find(landingSeen_.begin(), landingSeen_.end(), s) != landingSeen_.end()) continue;
    landingSeen_.push_back(s);
    landingSum_ += s->transform().position();
    ++landingCount_;
  }
}

bool AutoplayBot::StartAim(GameManager& gm, CatapultController& catapult) {
  const Vector3 origin = catapult.transform().position();
  // The last launch tells how far a push carries: fold it into the range model.
  if (landingCount_ > 0 && launchStrength_ > 0) {
    const Vector3 landing = landingSum_ / static_cast<float>(landingCount_);
    const Vector3 d = landing - launchOrigin_;
    const float reach = std::sqrt(d.x * d.x + d.z * d.z);
    if (reach > 1) rangeFactor_ = reach / (launchStrength_ * launchStrength_);
  }
  watchingLandings_ = false;
  landingSeen_.clear();
  landingSum_ = {};
  landingCount_ = 0;

  // Aim at the middle of the living enemies.
  Vector3 sum;
  int n = 0;
  for (const Ref<GameObject>& e : gm.currentEnemies)
    if (e && e->activeInHierarchy()) {
      sum += e->transform().position();
      ++n;
    }
  const float midTilt = (catapult.yMin + catapult.yMax) * 0.5f;
  aimYaw_ = 0;
  aimTilt_ = midTilt;
  if (n > 0) {
    Vector3 aim = sum / static_cast<float>(n);
    // Cards that carry shooting units cover the near field: land there, short of the enemies,
    // so the ring gathers where the units' fire reaches it.
    bool covered = false;
    for (const Ref<GameObject>& c : gm.currentCards)
      if (const CardController* card = c ? c->GetComponent<CardController>() : nullptr)
        covered = covered || GameData::Current().units.ForType(card->cardType) != nullptr;
    const float coverLine = GameData::Current().board.center.z + kCoverLine;
    if (covered && aim.z > coverLine) aim.z = coverLine;
    const Vector3 d = aim - origin;
    aimYaw_ = Mathf::Clamp(Mathf::Atan2(d.x, d.z) * Mathf::kRad2Deg, catapult.xMin, catapult.xMax);
    const float distance = std::sqrt(d.x * d.x + d.z * d.z);
    const float strength = std::sqrt(distance / rangeFactor_);
    if (catapult.yForceFactor != 0)
      aimTilt_ = Mathf::Clamp((strength - catapult.forceMagnitude) / catapult.yForceFactor,
                              catapult.yMin, catapult.yMax);
  }
  Rect circle;
  aimPoint_ = {Screen::width() * 0.5f, Screen::height() * 0.3f};
  if (catapult.aimingCircle && RectOf(*catapult.aimingCircle, circle)) aimPoint_ = circle.center();
  aimPoint_ = ClampToScreen(aimPoint_);
  launchOrigin_ = origin;
  aimSettled_ = false;
  activity_ = "aim";
  Press(aimPoint_);
  Hold(1);
  mode_ = Mode::Aim;
  modeFrames_ = 0;
  return true;
}

void AutoplayBot::AimStep(GameManager&, CatapultController& catapult) {
  ++modeFrames_;
  if (catapult.threw) {  // the aim ended some other way
    if (pointer_.held) Release(2);
    mode_ = Mode::Look;
    return;
  }
  // The catapult turns a finger's travel into aim at rotationSpeed degrees per pixel-second.
  const float dt = std::min(options_.frameTime, Time::kMaximumDeltaTime) * Time::timeScale();
  const float ex = aimYaw_ - catapult.mouseX;
  const float ey = aimTilt_ - catapult.mouseY;
  const bool steering = std::fabs(ex) > kAimTolerance || std::fabs(ey) > kAimTolerance;
  if (steering && !aimSettled_ && modeFrames_ < kAimSteerFrames && dt > 0 &&
      catapult.rotationSpeed > 0) {
    const float k = catapult.rotationSpeed * dt;
    const Vector2 step{Mathf::Clamp(ex / k, -kMaxAimStep, kMaxAimStep),
                       Mathf::Clamp(ey / k, -kMaxAimStep, kMaxAimStep)};
    queue_.push_back({ClampToScreen(pointer_.point + step), true});
    return;
  }
  if (!aimSettled_) {
    aimSettled_ = true;
    modeFrames_ = 0;
  }
  // Hold still until the bucket has turned to the aim, then let go.
  const Quaternion aimed = Quaternion::Euler(0, catapult.mouseX, -catapult.mouseY);
  const bool turned = !catapult.bucketT ||
                      Quaternion::Angle(catapult.bucketT->localRotation(), aimed) < kSettledAngle;
  if (!turned && modeFrames_ < kAimSettleFrames) {
    Hold(1);
    return;
  }
  launchStrength_ = catapult.forceMagnitude + catapult.mouseY * catapult.yForceFactor;
  watchingLandings_ = true;
  activity_ = "launch";
  Release(2);
  mode_ = Mode::Look;
}

// ------------------------------------------------------------------ shopping between levels

namespace {
// Taps the bot may spend in one menu visit before it plays anyway.
constexpr int kMaxShopSteps = 400;
constexpr int kMaxSkillRecentres = 40;

bool RectInside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
         inner.x + inner.width <= outer.x + outer.width + 0.5f &&
         inner.y + inner.height <= outer.y + outer.height + 0.5f;
}
}  // namespace

void AutoplayBot::ResetShopping() {
  shopDone_ = false;
  upgradesDone_ = false;
  shopSteps_ = 0;
  skillRecentres_ = 0;
}

bool AutoplayBot::TapControl(GameObject* control, const std::string& what, int settleFrames) {
  Vector2 at;
  if (!UsableButton(control) || !PressPoint(*control, at)) return false;
  // Only what a finger there would press: a panel over the control keeps it from being shopped.
  if (GameObject* top = TopTargetAt(control->scene(), at); top && !IsWithin(top, *control))
    return false;
  activity_ = what;
  Tap(at, settleFrames);
  return true;
}

bool AutoplayBot::Shop(GameManager& gm) {
  MenuController* mc = gm.menuController.get();
  if (!mc || shopDone_) return false;
  // The new-card panel is closed first, the way the menu shows it.
  if (Shown(mc->newCardsParent)) return false;
  if (++shopSteps_ > kMaxShopSteps) {
    shopDone_ = true;
    return false;
  }
  if (!upgradesDone_ && ShopUpgrades(gm)) return true;
  upgradesDone_ = true;
  if (ShopSkills(gm)) return true;
  shopDone_ = true;
  return false;
}

bool AutoplayBot::ShopUpgrades(GameManager& gm) {
  MenuController& mc = *gm.menuController;
  if (mc.panels.size() < 3 || mc.bottomBtns.empty() || !mc.panels[0]) return false;
  UpgradePanel* up = mc.panels[0]->GetComponent<UpgradePanel>();
  if (!up) return false;
  if (!mc.panels[0]->activeInHierarchy())
    return TapControl(&mc.bottomBtns[0]->gameObject(), "menu: upgrades page", 8);
  if (mc.cardGroups.size() > 0 && mc.cardGroups[0] && !mc.cardGroups[0]->activeSelf() &&
      mc.titleImages.size() > 0 && mc.titleImages[0])
    return TapControl(&mc.titleImages[0]->gameObject(), "menu: force cards");

  // The cheapest upgrade of a card on show (a slot still under its lock is not on show).
  int best = -1, bestPrice = 0;
  for (int i = 0; i < static_cast<int>(up->upgradeCards.size()); ++i) {
    const Ref<UpgradeSlot>& slot = up->upgradeCards[i];
    if (!slot || !slot->gameObject().activeSelf()) continue;
    const int price = up->UpgradePrice(i);
    if (price <= mc.moneyCount && (best < 0 || price < bestPrice)) {
      best = i;
      bestPrice = price;
    }
  }
  // An open info panel: upgrade there when it is the one wanted, else close it.
  for (int i = 0; i < static_cast<int>(up->infoPanels.size()); ++i) {
    const Ref<InfoPanel>& info = up->infoPanels[i];
    if (!info || !info->gameObject().activeInHierarchy()) continue;
    if (i == best)
      return TapControl(FindActive(info->gameObject(), "UpgradeButton"),
                        "menu: upgrade " + info->gameObject().name(), 8);
    return TapControl(FindActive(info->gameObject(), "CloseButton"), "menu: close info");
  }
  for (const Ref<InfoPanel>& info : up->powerupInfoPanels)
    if (info && info->gameObject().activeInHierarchy())
      return TapControl(FindActive(info->gameObject(), "CloseButton"), "menu: close info");
  if (best < 0) return false;
  return TapControl(&up->upgradeCards[best]->gameObject(), "menu: open card", 8);
}

bool AutoplayBot::ShopSkills(GameManager& gm) {
  MenuController& mc = *gm.menuController;
  if (mc.panels.size() < 3 || mc.bottomBtns.size() < 3 || !mc.panels[2]) return false;
  const int n = mc.skillLevel;
  if (n < 1 || n > mc.maxSkillLevel || n > static_cast<int>(mc.skillPrices.size()) ||
      n > static_cast<int>(mc.skillBtns.size()) || mc.gemCount < mc.skillPrices[n - 1])
    return false;
  if (!mc.panels[2]->activeInHierarchy())
    return TapControl(&mc.bottomBtns[2]->gameObject(), "menu: skill tree", 8);
  Button* next = mc.skillBtns[n - 1].get();
  Rect button, view;
  const bool seen = next && mc.scrollRect && RectOf(next->gameObject(), button) &&
                    RectOf(mc.scrollRect->gameObject(), view) && RectInside(button, view);
  if (seen) return TapControl(&next->gameObject(), "menu: buy skill " + std::to_string(n), 8);
  // Out of sight up the tree: leaving and opening the page again brings the last bought skill
  // to the middle, with the next one just above it.
  if (++skillRecentres_ > kMaxSkillRecentres) return false;
  return TapControl(&mc.bottomBtns[1]->gameObject(), "menu: home page", 4);
}
