#include "scene/GameScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "board/CardManager.h"
#include "board/CellOfGrid.h"
#include "board/GridManager.h"
#include "effects/CameraWidthFit.h"
#include "effects/DamageEnabler.h"
#include "effects/Enabler.h"
#include "effects/HideTimer.h"
#include "enemies/FormationManager.h"
#include "match/GameManager.h"
#include "meta/MenuController.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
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
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/ArmySceneBuilder.h"
#include "scene/CardFactory.h"
#include "scene/DataReloadBuilder.h"
#include "scene/EnemyTemplates.h"
#include "scene/EnvironmentFactory.h"
#include "scene/FormationBuilder.h"
#include "scene/GameData.h"
#include "scene/HudBuilder.h"
#include "scene/Layers.h"
#include "scene/MenuBuilder.h"
#include "scene/MeshPart.h"
#include "scene/PowerupBuilder.h"
#include "scene/ProgressionPages.h"
#include "scene/SaveWarningBuilder.h"
#include "scene/SoundBuilder.h"
#include "scene/UiFactory.h"
#include "scene/UnitSceneBuilder.h"
#include "scene/VehicleTemplates.h"

namespace {

using UI = UiFactory;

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
  menuCam.AddComponent<CameraWidthFit>().fieldOfView = 55;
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
  camObj.AddComponent<CameraWidthFit>().fieldOfView = 55;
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
    gm.designEnemyHealth.push_back(l.enemyHealth);
    gm.designKillCoins.push_back(l.killCoins);
    gm.designEnemyDamage.push_back(l.enemyDamage);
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
  gm.hordeRules = data.horde;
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
  b.hudRoot =
      &HudBuilder::Build(scene, {data, gm, *b.cardManager, *b.mainCamera, tutFrame1, tutFrame2});
  BuildMenu(scene, b);
  BuildSaveWarning(scene);
  BuildDataReload(scene);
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
