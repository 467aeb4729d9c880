#include "scene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/CardManager.h"
#include "board/CellOfGrid.h"
#include "board/GridManager.h"
#include "effects/AppearController.h"
#include "effects/DamageEnabler.h"
#include "effects/Enabler.h"
#include "effects/HideTimer.h"
#include "effects/OJig.h"
#include "enemies/FormationManager.h"
#include "match/GameManager.h"
#include "match/HandTut.h"
#include "meta/MenuController.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkyMaterial.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scene/ArmySceneBuilder.h"
#include "scene/CardFactory.h"
#include "scene/EnemyTemplates.h"
#include "scene/EnvironmentFactory.h"
#include "scene/FormationBuilder.h"
#include "scene/GameData.h"
#include "scene/Layers.h"
#include "scene/MatchPanels.h"
#include "scene/MenuBuilder.h"
#include "scene/MeshPart.h"
#include "scene/ModelPictures.h"
#include "scene/PowerupBuilder.h"
#include "scene/SaveWarningBuilder.h"
#include "scene/SoundBuilder.h"
#include "scene/UiFactory.h"
#include "scene/UnitSceneBuilder.h"
#include "scene/VehicleTemplates.h"

namespace {

using UI = UiFactory;

// The bottom panel stands this tall on its shown place, at the bottom of the screen.
constexpr float kPanelHeight = 640;
// The hand's cards sit this far above the panel's middle.
constexpr float kHandY = 110;

// What the sections of the builder hand to each other.
struct Built {
  const GameData* data = nullptr;
  GameManager* gameManager = nullptr;
  CardManager* cardManager = nullptr;
  MenuController* menuController = nullptr;
  Camera* mainCamera = nullptr;
  Light* sun = nullptr;
  GameObject* hudRoot = nullptr;
  GameObject* menuRoot = nullptr;
};

std::shared_ptr<Material> Glow(Color c) {
  auto m = Material::Create(c, c * 0.6f);
  m->unlit = true;
  return m;
}

std::shared_ptr<Material> SeeThrough(Color c) {
  auto m = Material::Create(c);
  m->transparent = true;
  return m;
}

// Canvas units from the bottom-centre of a screen canvas, for a world point.
Vector2 CanvasPointOf(const Camera& camera, Vector3 world) {
  const Vector3 p = camera.WorldToScreenPoint(world);
  const float s = Canvas::ScreenScaleFactor();
  return {(p.x - Screen::width() * 0.5f) / s, p.y / s};
}

// ------------------------------------------------------------------ world

void BuildWorld(Scene& scene, Built& b) {
  const GameData& data = *b.data;
  GameObject& sunObj = scene.CreateObject("Sun");
  sunObj.transform().SetEulerAngles({52, -28, 0});
  Light& sun = sunObj.AddComponent<Light>();
  sun.intensity = 1.05f;
  sun.shadowStrength = 0.55f;
  b.sun = &sun;
  RenderSettings::shadowDistance = 60;

  // The menu's camera looks out over the field of battle. It is created first and tagged as
  // the main camera too, so that while it is on, the world's labels place themselves for it
  // (the board behind it shows none); the match turns it off and the board camera takes over.
  GameObject& menuCam = scene.CreateObject("Menu Camera");
  menuCam.SetTag("MainCamera");
  menuCam.transform().SetPosition({0, 9, 14});
  menuCam.transform().SetEulerAngles({9, 0, 0});
  Camera& menuCamera = menuCam.AddComponent<Camera>();
  // Above the minimap (depth 1), which it covers while the menu shows.
  menuCamera.depth = 2;
  menuCamera.fieldOfView = 55;
  menuCamera.farClipPlane = 400;
  b.gameManager->menuCamera = &menuCam;

  // The match camera hangs on a rig placed at the level's board view.
  GameObject& rig = scene.CreateObject("CameraHolder");
  const GameData::CameraPose& pose = data.levels[0].camera;
  rig.transform().SetPosition(pose.position);
  rig.transform().SetEulerAngles(pose.eulerAngles);
  GameObject& camObj = scene.CreateObject("Main Camera", &rig.transform());
  camObj.SetTag("MainCamera");
  Camera& camera = camObj.AddComponent<Camera>();
  camera.fieldOfView = 55;
  camera.farClipPlane = 400;
  b.mainCamera = &camera;
  // One start pose per level design, for the camera rig's level placement.
  GameObject& states = scene.CreateObject("CameraStates");
  for (size_t i = 0; i < data.levels.size(); ++i) {
    GameObject& s = scene.CreateObject("Pose " + std::to_string(i + 1), &states.transform());
    s.transform().SetPosition(data.levels[i].camera.position);
    s.transform().SetEulerAngles(data.levels[i].camera.eulerAngles);
  }
}

// ------------------------------------------------------------------ board

void BuildBoard(Scene& scene, Built& b, std::vector<Ref<GameObject>>& cells, GameObject*& tutFrame1,
                GameObject*& tutFrame2) {
  const GameData& data = *b.data;
  const GameData::Board& board = data.board;
  CardManager& cm = *b.cardManager;
  GameObject& root = scene.CreateObject("Board");
  root.transform().SetPosition(board.center);
  Transform& t = root.transform();
  const float pitch = GameData::kGridSize;
  const float w = board.columns * pitch, d = board.rows * pitch;

  // A slate tray with a raised frame; the cells are light tiles on it.
  MeshPart(scene, t, "Frame", Mesh::RoundedBox(0.25f), CardFactory::Paint(Color::Hex(0x24324A)),
           {0, -0.05f, 0}, {w + 1.2f, 0.3f, d + 1.2f});
  MeshPart(scene, t, "Tray", Mesh::RoundedBox(0.15f), CardFactory::Paint(Color::Hex(0x34496B)),
           {0, 0.02f, 0}, {w + 0.3f, 0.2f, d + 0.3f});

  // The surfaces rays meet: the ground plane for dragged cards and the board's own area.
  GameObject& surface = scene.CreateObject("BoardSurface", &t);
  surface.SetLayer(Layers::kBoardSurface);
  BoxCollider& sc = surface.AddComponent<BoxCollider>();
  sc.isTrigger = true;
  sc.size = {400, 0.02f, 400};
  GameObject& area = scene.CreateObject("BoardArea", &t);
  area.SetLayer(Layers::kBoardArea);
  BoxCollider& ac = area.AddComponent<BoxCollider>();
  ac.isTrigger = true;
  ac.size = {w + 0.6f, 0.04f, d + 0.6f};

  auto markerMat = SeeThrough(Color(0.92f, 0.96f, 1.0f, 0.55f));
  const int count = board.columns * board.rows;
  for (int n = 1; n <= count; ++n) {
    GameObject& cell = scene.CreateObject("Cell " + std::to_string(n), &t);
    cell.transform().SetPosition(board.CellCenter(n));
    cell.SetLayer(Layers::kCells);
    cell.SetTag("FreeCell");
    BoxCollider& volume = cell.AddComponent<BoxCollider>();
    volume.isTrigger = true;
    // Tall, so a card lifted above the board still overlaps the cells under it.
    volume.center = {0, 1.0f, 0};
    volume.size = {2.0f, 3.0f, 2.0f};
    GameObject& marker =
        MeshPart(scene, cell.transform(), "Marker", Mesh::RoundedBox(0.2f), markerMat,
                 {0, 0.14f, 0}, {board.cellMarkerSize, 0.05f, board.cellMarkerSize});
    marker.GetComponent<MeshRenderer>()->castShadows = false;
    cells.push_back(&cell);
  }

  // The cell that is sold during the match waits closed under its offer.
  if (board.buyableCell > 0) {
    GameObject& cell = *cells[board.buyableCell - 1];
    GridManager& grid = root.AddComponent<GridManager>();
    grid.currentCellPrice = board.cellPrice;
    grid.addingPrice = board.addingPrice;
    CellOfGrid& sale = cell.AddComponent<CellOfGrid>();
    sale.gameManager = b.gameManager;
    sale.gridManager = &grid;
    BoxCollider* volume = cell.GetComponent<BoxCollider>();
    volume->SetEnabled(false);
    sale.thisCollider = volume;
    GameObject& offer = scene.CreateObject("Offer", &cell.transform());
    offer.SetLayer(Layers::kUi);
    Canvas& canvas = offer.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::WorldSpace;
    RectTransform::Of(offer).SetSizeDelta({240, 120});
    offer.transform().SetLocalPosition({0, 1.1f, 0});
    offer.transform().SetLocalScale({0.009f, 0.009f, 0.009f});
    Button& buy =
        UI::MakeButton(scene, offer.transform(), "Buy", UI::kCenter, {0, 0}, {240, 120}, UI::kGreen,
                       UI::kGreenLip, "coin", std::to_string(board.cellPrice), 56);
    Ref<CellOfGrid> saleRef = &sale;
    buy.onClick.AddListener([saleRef] {
      if (saleRef) saleRef->BuyCellBtn();
    });
    if (Transform* caption = buy.transform().Find("Face/Caption"))
      grid.priceTexts.push_back(caption->gameObject().GetComponent<Text>());
    sale.sellCanvas = &offer;
    // Its tile reads as not yet part of the board.
    if (Transform* m = cell.transform().Find("Marker"))
      m->gameObject().GetComponent<MeshRenderer>()->SetMaterial(
          SeeThrough(Color(0.1f, 0.12f, 0.2f, 0.45f)));
  }

  // The tutorial's highlight frames around the two pairs of cells it opens.
  auto frameAround = [&](const char* name, int a, int c) -> GameObject* {
    GameObject& f = scene.CreateObject(name);
    const Vector3 pa = board.CellCenter(a), pc = board.CellCenter(c);
    f.transform().SetPosition((pa + pc) * 0.5f);
    const float fw = std::fabs(pa.x - pc.x) + pitch, fd = std::fabs(pa.z - pc.z) + pitch;
    auto glow = Glow(Color::Hex(0xFFD23F));
    const float th = 0.16f;
    MeshPart(scene, f.transform(), "Edge", Mesh::Box(), glow, {0, 0.2f, fd * 0.5f}, {fw, 0.1f, th});
    MeshPart(scene, f.transform(), "Edge", Mesh::Box(), glow, {0, 0.2f, -fd * 0.5f},
             {fw, 0.1f, th});
    MeshPart(scene, f.transform(), "Edge", Mesh::Box(), glow, {fw * 0.5f, 0.2f, 0}, {th, 0.1f, fd});
    MeshPart(scene, f.transform(), "Edge", Mesh::Box(), glow, {-fw * 0.5f, 0.2f, 0},
             {th, 0.1f, fd});
    f.SetActive(false);
    return &f;
  };
  tutFrame1 = frameAround("TutFrame1", 13, 14);
  tutFrame2 = frameAround("TutFrame2", 12, 17);

  // The flash shown where a merge happens; it puts itself away after its burst.
  GameObject& merge = scene.CreateObject("MergeEffect");
  ParticleSystem& ps = merge.AddComponent<ParticleSystem>();
  ParticlePresets::Burst(ps, Color::Hex(0xFFE066));
  HideTimer& hide = merge.AddComponent<HideTimer>();
  hide.showTime = 1.0f;
  hide.popTime = 0;
  merge.SetActive(false);
  cm.mergeParticle = &merge;

  cm.cells = cells;
  cm.mouseOffset = board.mouseOffset;
  cm.layerMask = Layers::Bit(Layers::kBoardSurface);
  cm.hitLayer = Layers::Bit(Layers::kPlacedCards);
  cm.waterMask = Layers::Bit(Layers::kBoardArea);
  cm.inGameCardsParent = &root;

  // The previews, one per design, in design order; the placed-card and hand-card recipes.
  GameObject& previews = scene.CreateObject("PreviewCards");
  cm.transObjectsParent = &previews;
  const CardFactory::Wiring wiring{b.gameManager, b.cardManager};
  for (size_t i = 0; i < data.designs.size(); ++i) {
    CardFactory::BuildPreviewCard(scene, data, static_cast<int>(i), wiring, previews.transform());
    cm.mainObjectsParent.push_back(CardFactory::PlacedCard(data, static_cast<int>(i), wiring));
  }
  std::vector<Template> handCards;
  for (size_t i = 0; i < data.designs.size(); ++i)
    handCards.push_back(CardFactory::HandCard(data, static_cast<int>(i), wiring));
  std::vector<Template>* lists[] = {&cm.totalCard1, &cm.totalCard2, &cm.totalCard3, &cm.totalCard4,
                                    &cm.totalCard5};
  for (int l = 0; l < GameData::kCardListCount; ++l)
    for (int index : data.cardLists[l]) lists[l]->push_back(handCards[index]);
  // The first frame of level 1 deals from the list before the board controller has started.
  cm.totalCards = cm.totalCard1;
  cm.cardsCountInLevel = data.cardsCountInLevel;

  AudioSource& audio = root.AddComponent<AudioSource>();
  cm.audioSource = &audio;
  cm.drawCardSound = SoundLibrary::Get("card_pick");
  cm.releaseCardSound = SoundLibrary::Get("card_drop");
}

// ------------------------------------------------------------------ the match interface

GameObject& Counter(Scene& scene, Transform& parent, const char* name, Vector2 anchor, Vector2 at,
                    Vector2 size, const char* icon, Color iconColor, const std::string& text,
                    Color textColor, Text*& label) {
  Image& panel = UI::Panel(scene, parent, name, anchor, at, size, UI::kPanel);
  panel.raycastTarget = false;
  Transform& t = panel.gameObject().transform();
  const float icon_ = size.y * 0.72f;
  UI::Icon(scene, t, "Icon", icon, {-size.x * 0.5f + icon_ * 0.5f + 14, 0}, {icon_, icon_},
           iconColor);
  label = &UI::Label(scene, t, "Value", text, UI::kCenter, {icon_ * 0.5f + 4, 0},
                     {size.x - icon_ - 40, size.y - 14}, size.y * 0.62f, textColor);
  return panel.gameObject();
}

GameObject& Hint(Scene& scene, Transform& parent, const char* name, const std::string& text) {
  GameObject& hint = UI::Fill(scene, parent, name);
  Image& bubble = UI::Panel(scene, hint.transform(), "Bubble", UI::kTop, {0, -370}, {920, 150},
                            Color::Hex(0xFFFDF4));
  bubble.raycastTarget = false;
  UI::Label(scene, bubble.gameObject().transform(), "Text", text, UI::kCenter, {0, 0}, {860, 120},
            54, UI::kInk, TextAnchor::MiddleCenter, false);
  return hint;
}

// A pointing hand that swings from `from` to `to` (canvas units from the bottom-centre).
void PointingHand(Scene& scene, Transform& hint, Vector2 from, Vector2 to) {
  GameObject& target = UI::Element(scene, hint, "HandTarget", UI::kBottom, to, {10, 10});
  Image& hand =
      UI::Icon(scene, hint, "Hand", "hand", from, {150, 150}, Color::white(), UI::kBottom);
  HandTut& h = hand.gameObject().AddComponent<HandTut>();
  h.target = &target;
  h.smoothTimeToTarget = 0.45f;
  h.smoothTimeBack = 0.3f;
}

// An arrow bobbing over a control.
void PointingArrow(Scene& scene, Transform& hint, Vector2 at) {
  Image& arrow = UI::Icon(scene, hint, "Arrow", "arrow", at, {120, 120}, UI::kGold, UI::kBottom);
  arrow.gameObject().transform().SetLocalEulerAngles({0, 0, 180});
  OJig& bob = arrow.gameObject().AddComponent<OJig>();
  bob.jigRotation = false;
  bob.jigScale = false;
  bob.power = 1;
  bob.positionJigAmount = {0, 26, 0};
  bob.positionFrequency = 7;
}

void BuildHud(Scene& scene, Built& b, GameObject* tutFrame1, GameObject* tutFrame2) {
  const GameData& data = *b.data;
  GameManager& gm = *b.gameManager;
  CardManager& cm = *b.cardManager;
  GameObject& hud = UI::ScreenCanvas(scene, "Game", 10);
  b.hudRoot = &hud;
  Transform& h = hud.transform();
  Ref<GameManager> gmRef = &gm;
  Ref<CardManager> cmRef = &cm;

  // Shown while paused: a curtain under the controls, which stay bright and usable.
  GameObject& pause = UI::Fill(scene, h, "PausePanel");
  UI::AddImage(pause, Color(0.04f, 0.06f, 0.12f, 0.55f), "white").raycastTarget = false;
  UI::Label(scene, pause.transform(), "Paused", "PAUSED", UI::kCenter, {0, 120}, {900, 180}, 130,
            Color::white());
  pause.SetActive(false);
  gm.pauseObject = &pause;

  // ---- top bar
  Text* label = nullptr;
  Image& levelBadge =
      UI::Panel(scene, h, "LevelBadge", UI::kTopLeft, {120, -90}, {200, 130}, UI::kPanel);
  levelBadge.raycastTarget = false;
  gm.levelText = &UI::Label(scene, levelBadge.gameObject().transform(), "Text", "Level\n1",
                            UI::kCenter, {0, 0}, {180, 116}, 44, Color::white());
  // Five taps on the level badge open the developer's level chooser.
  GameObject& hidden = UI::Element(scene, h, "HiddenButton", UI::kTopLeft, {120, -90}, {200, 130});
  UI::AddImage(hidden, Color(1, 1, 1, 0), "white");
  hidden.AddComponent<Button>().onClick.AddListener([gmRef] {
    if (gmRef) gmRef->HiddenBtn();
  });
  Counter(scene, h, "Coins", UI::kTopLeft, {385, -90}, {300, 110}, "coin", UI::kGold, "0",
          UI::kGoldText, label);
  gm.coinCountText = label;
  Counter(scene, h, "Waves", UI::kTopLeft, {160, -222}, {240, 86}, "shield", Color::Hex(0x8FC7FF),
          "0/0", Color::white(), label);
  gm.waveText = label;
  Counter(scene, h, "Enemies", UI::kTopLeft, {420, -222}, {240, 86}, "sword", Color::Hex(0xFF8A80),
          "0", Color::white(), label);
  gm.enemyCountText = label;

  Button& home = UI::MakeButton(scene, h, "HomeButton", UI::kTopRight, {-80, -90}, {124, 124},
                                UI::kBlue, UI::kBlueLip, "home");
  home.onClick.AddListener([gmRef] {
    if (gmRef) gmRef->HomeBtn();
  });
  Button& pauseButton = UI::MakeButton(scene, h, "PauseButton", UI::kTopRight, {-214, -90},
                                       {124, 124}, UI::kBlue, UI::kBlueLip, "play");
  // The pause picture covers the resume picture while the game runs.
  if (Transform* face = pauseButton.transform().Find("Face")) {
    Image& playing = UI::Panel(scene, *face, "Playing", UI::kCenter, {0, 0}, {124, 110}, UI::kBlue);
    playing.raycastTarget = false;
    UI::Icon(scene, playing.gameObject().transform(), "Icon", "pause", {0, 0}, {70, 70},
             Color::white());
    gm.playObject = &playing.gameObject();
  }
  pauseButton.onClick.AddListener([gmRef] {
    if (gmRef) gmRef->SettingBtn();
  });
  Button& fast = UI::MakeButton(scene, h, "FastForwardButton", UI::kTopRight, {-348, -90},
                                {124, 124}, UI::kBlue, UI::kBlueLip, "forward");
  fast.onClick.AddListener([gmRef] {
    if (gmRef) gmRef->FastForwardBtn();
  });

  // ---- the bottom panel, loaded 700 units below its shown place
  GameObject& line = UI::Element(scene, h, "BottomLine", UI::kBottom, {0, kPanelHeight}, {1080, 4});
  cm.bottomLine = RectTransform::Of(line);
  GameObject& panel =
      UI::Element(scene, h, "BottomPanel", UI::kBottom, {0, -GameManager::kBottomPanelTravel},
                  {1080, kPanelHeight}, {0.5f, 0});
  gm.bottomPanel = RectTransform::Of(panel);
  Transform& p = panel.transform();
  UI::Panel(scene, p, "Back", UI::kCenter, {0, -14}, {1050, kPanelHeight - 10}, UI::kPanel)
      .raycastTarget = false;
  GameObject& hand = UI::Element(scene, p, "Hand", UI::kCenter, {0, kHandY}, {1080, 370});
  for (size_t i = 0; i < data.board.handSlots.size(); ++i) {
    const auto& s = data.board.handSlots[i];
    Image& slot = UI::Panel(scene, hand.transform(), "Slot " + std::to_string(i), UI::kCenter,
                            s.position, {280, 350}, Color(1, 1, 1, 0.1f));
    slot.raycastTarget = false;
    slot.gameObject().transform().SetLocalEulerAngles({0, 0, s.rotation});
    cm.freePlaces.push_back(&slot.gameObject());
  }
  // Dealt cards go in their own layer above the empty slots.
  GameObject& dealt = UI::Fill(scene, hand.transform(), "Dealt");
  cm.inGameCardsT = &dealt;

  Button& battle = UI::MakeButton(scene, p, "BattleButton", UI::kBottom, {130, 105}, {540, 156},
                                  UI::kGreen, UI::kGreenLip, "lock", "BATTLE", 70);
  if (Transform* icon = battle.transform().Find("Face/Icon"))
    gm.battleBtnImage = icon->gameObject().GetComponent<Image>();
  gm.battleBtnSprites = {Sprite::Get("lock"), Sprite::Get("sword")};
  battle.onClick.AddListener([gmRef] {
    if (gmRef) gmRef->BattleBtn();
  });
  Button& reroll =
      UI::MakeButton(scene, p, "RerollButton", UI::kBottom, {-330, 105}, {300, 156}, UI::kBlue,
                     UI::kBlueLip, "coin", std::to_string(cm.rerollPrice), 66);
  UI::Label(scene, reroll.transform(), "Title", "REROLL", UI::kTop, {0, 16}, {260, 50}, 38,
            Color::white());
  reroll.onClick.AddListener([cmRef] {
    if (cmRef) cmRef->RerollBtn();
  });
  gm.rerollBtn = &reroll.gameObject();

  // ---- the power-up buttons, slid in at the first landing of a wave
  GameObject& powerups = UI::Element(scene, h, "PowerupPanel", {1, 0.5f}, {-100, -40}, {180, 720});
  AppearController& appear = powerups.AddComponent<AppearController>();
  appear.disappearPos = {260, -40};
  Button& gun = UI::MakeButton(scene, powerups.transform(), "AirArrowButton", UI::kCenter, {0, 255},
                               {160, 160}, Color::Hex(0xF0883E), Color::Hex(0xB35A1C),
                               ModelPictures::PowerupPicture(ModelPictures::Powerup::Gun),
                               std::to_string(gm.airArrowPrice), 44);
  gun.gameObject().SetActive(false);
  gm.airArrowBtn = &gun.gameObject();
  Button& stone = UI::MakeButton(scene, powerups.transform(), "AirStoneButton", UI::kCenter,
                                 {0, 85}, {160, 160}, Color::Hex(0x9B6CFF), Color::Hex(0x6A3FC4),
                                 ModelPictures::PowerupPicture(ModelPictures::Powerup::Stone),
                                 std::to_string(gm.airStonePrice), 44);
  stone.gameObject().SetActive(false);
  gm.airStoneBtn = &stone.gameObject();

  // ---- warnings; each hides itself again
  Image& coinsWarning =
      UI::Panel(scene, h, "NotEnoughCoins", UI::kCenter, {0, 160}, {800, 150}, UI::kRed);
  coinsWarning.raycastTarget = false;
  UI::Icon(scene, coinsWarning.gameObject().transform(), "Coin", "coin", {-320, 0}, {96, 96},
           UI::kGold);
  UI::Label(scene, coinsWarning.gameObject().transform(), "Text", "Not enough coins!", UI::kCenter,
            {50, 0}, {620, 110}, 62, Color::white());
  coinsWarning.gameObject().AddComponent<HideTimer>().showTime = 1.2f;
  coinsWarning.gameObject().SetActive(false);
  // The attempt warning, with one icon per wave of the longest level.
  int maxWaves = 1;
  for (const auto& l : data.levels) maxWaves = std::max(maxWaves, l.waveCount);
  GameObject& attemptWarning = MatchPanels::BuildAttemptWarning(scene, h, gm, maxWaves);
  gm.warnings = {&coinsWarning.gameObject(), &attemptWarning};
  MatchPanels::BuildLostCountMarker(scene, h, gm);

  // ---- level-1 tutorial hints; hint 0 shows with its root
  GameObject& tut = UI::Fill(scene, h, "Tutorial");
  const Camera& cam = *b.mainCamera;
  const GameData::Board& board = data.board;
  auto cellsPoint = [&](int a, int c) {
    return CanvasPointOf(cam,
                         (board.CellCenter(a) + board.CellCenter(c)) * 0.5f + Vector3(0, 0.6f, 0));
  };
  auto slotPoint = [&](int i) {
    const Vector2 s = board.handSlots[i].position;
    return Vector2(s.x, kPanelHeight * 0.5f + kHandY + s.y - 40);
  };
  const Vector2 battlePoint{130, 105 + 170};
  GameObject& h0 =
      Hint(scene, tut.transform(), "Hint0", "Drag the free card into the yellow frame");
  PointingHand(scene, h0.transform(), slotPoint(1), cellsPoint(13, 14));
  GameObject& h1 = Hint(scene, tut.transform(), "Hint1", "Now drag the second card into its frame");
  PointingHand(scene, h1.transform(), slotPoint(2), cellsPoint(12, 17));
  GameObject& h2 = Hint(scene, tut.transform(), "Hint2", "Tap BATTLE to send your army!");
  PointingArrow(scene, h2.transform(), battlePoint);
  GameObject& h3 = Hint(scene, tut.transform(), "Hint3",
                        "Drop the same card on it: two equal cards merge into a stronger one!");
  PointingHand(scene, h3.transform(), slotPoint(1), cellsPoint(13, 14));
  GameObject& h4 = Hint(scene, tut.transform(), "Hint4", "Merge the second card with its twin too");
  PointingHand(scene, h4.transform(), slotPoint(2), cellsPoint(12, 17));
  GameObject& h5 = Hint(scene, tut.transform(), "Hint5", "Stronger now: tap BATTLE!");
  PointingArrow(scene, h5.transform(), battlePoint);
  for (GameObject* hint : {&h1, &h2, &h3, &h4, &h5}) hint->SetActive(false);
  tut.SetActive(false);
  gm.tutParent = &tut;
  gm.tutParts = {&h0, &h1, &h2, &h3, &h4, &h5};
  gm.tutFrame1 = tutFrame1;
  gm.tutFrame2 = tutFrame2;

  // ---- the developer's level chooser
  Image& chooser = UI::Panel(scene, h, "LevelChooser", UI::kCenter, {0, 0}, {880, 560},
                             UI::kInk.WithAlpha(0.96f));
  Transform& ch = chooser.gameObject().transform();
  UI::Label(scene, ch, "Title", "Level chooser", UI::kTop, {0, -70}, {800, 100}, 64,
            Color::white());
  GameObject& sliderObj = UI::Element(scene, ch, "Slider", UI::kCenter, {0, 40}, {720, 60});
  UI::AddImage(sliderObj, Color(1, 1, 1, 0.2f));
  GameObject& fillArea = UI::Fill(scene, sliderObj.transform(), "FillArea");
  GameObject& fill = UI::Fill(scene, fillArea.transform(), "Fill");
  UI::AddImage(fill, UI::kGold).raycastTarget = false;
  GameObject& handleArea = UI::Fill(scene, sliderObj.transform(), "HandleArea");
  GameObject& handle =
      UI::Element(scene, handleArea.transform(), "Handle", UI::kCenter, {0, 0}, {80, 100});
  UI::AddImage(handle, Color::white(), "circle").raycastTarget = false;
  Slider& slider = sliderObj.AddComponent<Slider>();
  slider.fillRect = RectTransform::Of(fill);
  slider.handleRect = RectTransform::Of(handle);
  slider.minValue = 1;
  slider.maxValue = 60;
  slider.SetValueWithoutNotify(1);
  slider.onValueChanged.AddListener([gmRef](float) {
    if (gmRef) gmRef->ChoosingSliderText();
  });
  gm.choosingSlider = &slider;
  gm.choosingSliderText = &UI::Label(scene, ch, "Value", "choose 1", UI::kCenter, {0, -60},
                                     {700, 90}, 60, UI::kGoldText);
  Button& go = UI::MakeButton(scene, ch, "Choose", UI::kBottom, {120, 95}, {320, 130}, UI::kGreen,
                              UI::kGreenLip, {}, "GO", 64);
  go.onClick.AddListener([gmRef] {
    if (gmRef) gmRef->ChooseLevelBtn();
  });
  Button& close = UI::MakeButton(scene, ch, "Close", UI::kBottom, {-220, 95}, {220, 130}, UI::kRed,
                                 UI::kRedLip, "cross");
  Ref<GameObject> chooserRef = &chooser.gameObject();
  close.onClick.AddListener([chooserRef] {
    if (chooserRef) chooserRef->SetActive(false);
  });
  chooser.gameObject().SetActive(false);
  gm.levelChooser = &chooser.gameObject();

  // The outcome panels cover everything else of the match.
  MatchPanels::BuildEndPanels(scene, h, gm);

  gm.game = &hud;
  hud.SetActive(false);
}

// ------------------------------------------------------------------ the menu

void BuildMenu(Scene& scene, Built& b) {
  // The wallet, the pages, the rewards and the new cards.
  const MenuBuilder::Built menu = MenuBuilder::Build(scene, *b.data, *b.gameManager, b.cardManager);
  b.menuRoot = menu.root;
  b.menuController = menu.controller;
}

// ------------------------------------------------------------------ level designs

void BuildLevels(Scene& scene, Built& b) {
  const GameData& data = *b.data;
  GameManager& gm = *b.gameManager;
  std::vector<GameObject*> themeEnvs;
  for (size_t i = 0; i < data.themes.size(); ++i)
    themeEnvs.push_back(
        &EnvironmentFactory::BuildEnvironment(scene, data.themes[i], static_cast<int>(i), b.sun));
  std::vector<std::shared_ptr<SkyMaterial>> themeSkies;
  for (const auto& t : data.themes) themeSkies.push_back(EnvironmentFactory::Sky(t));

  for (size_t i = 0; i < data.levels.size(); ++i) {
    const GameData::LevelDesign& l = data.levels[i];
    gm.firstCoins.push_back(l.firstCoins);
    gm.waveCountInLevels.push_back(l.waveCount);
    gm.designEnemyHealth.push_back(data.difficulty.enemyHealth[i]);
    gm.designKillCoins.push_back(data.difficulty.killCoins[i]);
    gm.designEnemyDamage.push_back(data.difficulty.enemyDamage[i]);
    // Designs of one theme share its environment object.
    gm.envs.push_back(themeEnvs[l.theme]);
    gm.skyboxes.push_back(themeSkies[l.theme]);
  }
  // The formations, the ring and the reserve's way in.
  FormationBuilder::Build(scene, data, gm);
  // The first design's look is on screen until a level is prepared.
  if (!gm.envs.empty() && gm.envs[0]) gm.envs[0]->SetActive(true);
  if (!gm.skyboxes.empty()) RenderSettings::skybox = gm.skyboxes[0];

  GameObject& places = scene.CreateObject("FreeSoldierPlaces");
  for (size_t i = 0; i < data.board.soldierPlaces.size(); ++i) {
    GameObject& place = scene.CreateObject("Place " + std::to_string(i), &places.transform());
    place.transform().SetPosition(data.board.soldierPlaces[i]);
    gm.freeSoldierPlaces.push_back(&place);
  }
}

}  // namespace

void BuildGameScene(Scene& scene) {
  const GameData& data = GameData::Current();
  Layers::SetUpCollisions();
  RenderSettings::Reset();
  Built b;
  b.data = &data;

  // The event system routes presses before the board reads the pointer, so a press on a hand
  // card starts its drag in the same frame.
  scene.CreateObject("EventSystem").AddComponent<EventSystem>();
  // The board controller starts before the match controller, which may deal at once.
  GameObject& cmObj = scene.CreateObject("CardManager");
  b.cardManager = &cmObj.AddComponent<CardManager>();
  GameObject& gmObj = scene.CreateObject("GameManager");
  GameManager& gm = gmObj.AddComponent<GameManager>();
  b.gameManager = &gm;
  b.cardManager->gameManager = &gm;

  gm.reduceHealthFactor = data.reduceHealthFactor;
  for (const auto& u : data.unitTypes) {
    gm.upgradeLevels.push_back(1);
    gm.cardDamages.push_back(u.damage);
    gm.cardUpAmounts.push_back(u.upgradeAmount);
    gm.cardBasePrices.push_back(u.basePrice);
  }
  gm.cardManager = b.cardManager;

  BuildWorld(scene, b);
  b.cardManager->mainCamera = b.mainCamera;
  std::vector<Ref<GameObject>> cells;
  GameObject* tutFrame1 = nullptr;
  GameObject* tutFrame2 = nullptr;
  BuildBoard(scene, b, cells, tutFrame1, tutFrame2);
  BuildLevels(scene, b);
  BuildHud(scene, b, tutFrame1, tutFrame2);
  BuildMenu(scene, b);
  BuildSaveWarning(scene);
  // The catapult, the camera rig's views, the soldiers and their effects.
  const BattleEffects::Pools pools = ArmySceneBuilder::Build(
      scene, {&gm, b.cardManager, b.mainCamera, &b.hudRoot->transform(),
              data.levels[0].camera.position, data.levels[0].camera.eulerAngles});
  // The units that shoot, their rounds and hits, the archers' arrows, the emplacements.
  UnitSceneBuilder::Build(scene, data, gm, pools);
  // The foot soldiers of every kind, sharing the battle's blood and numbers.
  gm.allEnemies = EnemyTemplates::Recipes(
      data.enemyKinds, {&gm, gm.formationManager, b.mainCamera, pools.blood, pools.damageNumbers});
  // The cars, the player's base and the breakable props of the field.
  VehicleTemplates::BuildBattlefield(scene, data, gm, b.mainCamera, pools.damageNumbers);

  // The gun, the stone, the mines and the barrage, on the buttons of the match.
  PowerupBuilder::Build(scene, data, {&gm, b.mainCamera, &b.hudRoot->transform()});

  SoundBuilder::Build(scene, gm, *b.cardManager);

  // Screen canvases take their place now, so positions read in pixels from the first frame.
  for (Canvas* c : scene.FindObjectsOfType<Canvas>(true)) c->SyncRootTransform();
}
