/*
 * Turns a card design into objects: the card on the board, its preview and the card in the hand.
 * LookOf first gathers what a card needs from GameData into a CardLook. BuildCard makes both board
 * forms from it, and its `placed` flag decides on tag, layer, weapon controllers, box and units,
 * while HandCard lays out the interface card. PlacedCard and HandCard only return templates that
 * build on demand; BuildPreviewCard builds at once. Paint and LevelMaterials keep materials in
 * static caches, so cards share them.
 */
#include "scene/CardFactory.h"

#include <algorithm>
#include <map>
#include <string>

#include "army/BoxController.h"
#include "army/WeaponController.h"
#include "board/CardController.h"
#include "board/CardManager.h"
#include "board/CardState.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/CardClips.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/CardUnitsBuilder.h"
#include "scene/Layers.h"
#include "scene/MeshPart.h"
#include "scene/SoldierTemplates.h"
#include "scene/UiFactory.h"
#include "scene/UnitKinds.h"

namespace {

constexpr float kPitch = GameData::kGridSize;
constexpr Color kSteel = Color::Hex(0xC9D1DA);
constexpr Color kDarkSteel = Color::Hex(0x4A5260);
constexpr Color kWood = Color::Hex(0x9A6234);
constexpr Color kOlive = Color::Hex(0x5E7A3A);

Color Darker(Color c, float k) {
  return Color::Lerp(c, Color::black(), k);
}

// Where the footprint's middle lies from the anchor cell.
Vector3 FootprintCentre(const GameData::Footprint& f) {
  // Columns 0 and 1 average to 0.5 pitches from the anchor; columns -1 to 1 average to 0, which
  // puts the middle on the anchor itself. Rows work the same along z.
  return {(f.minColumn + (f.columns - 1) * 0.5f) * kPitch, 0,
          (f.minRow + (f.rows - 1) * 0.5f) * kPitch};
}

// What a build needs, copied out of GameData by value, so that a template can keep it in its
// lambda and build later without reading the data again.
struct CardLook {
  std::string name;
  int cardType = 1;
  int shapeType = 1;
  int neededCells = 1;
  GameData::Footprint footprint;
  Color typeColor;
  std::vector<std::shared_ptr<Material>> levels;  // level 1 first
  UnitsData units;                                // what the card's standing units are
};

// `designIndex` counts from 0 while card types count from 1, hence the minus one for `unitTypes`.
// The caller must pass an existing design whose type has an entry in that list.
CardLook LookOf(const GameData& data, int designIndex) {
  const GameData::CardDesign& d = data.designs[designIndex];
  CardLook look;
  look.name = d.name;
  look.cardType = d.cardType;
  look.shapeType = d.shapeType;
  look.neededCells = d.neededCells;
  look.footprint = data.FootprintOf(d);
  look.typeColor = data.unitTypes[d.cardType - 1].color;
  look.levels = CardFactory::LevelMaterials(data);
  look.units = data.units;
  return look;
}

// The card's root: the record, a kinematic body and a trigger over exactly its cells; the body
// and its weapons hang below it, and a pop animation scales only the body.
GameObject& BuildCard(Scene& scene, const CardLook& look, bool placed, CardFactory::Wiring wiring,
                      Transform* parent) {
  GameObject& root = scene.CreateObject((placed ? "Card " : "Preview ") + look.name, parent);
  root.SetLayer(placed ? Layers::kPlacedCards : Layers::kPreviewCards);
  if (placed) root.SetTag("Soldier");
  const GameData::Footprint& f = look.footprint;
  const Vector3 centre = FootprintCentre(f);
  const float w = f.columns * kPitch, d = f.rows * kPitch;

  Rigidbody& body = root.AddComponent<Rigidbody>();
  body.isKinematic = true;
  body.useGravity = false;
  BoxCollider& volume = root.AddComponent<BoxCollider>();
  volume.isTrigger = true;
  // Overlaps its own cells' volumes and stops short of every neighbour's; tall enough that a
  // card lifted over the board still meets the cards standing on it.
  volume.center = centre + Vector3(0, 1.0f, 0);
  // Each side ends 0.325 inside the footprint's edge. Upwards the volume runs from -0.2 to 2.2,
  // since it is 2.4 tall around a height of 1.
  volume.size = {w - 0.65f, 2.4f, d - 0.65f};

  GameObject& bodyObj = scene.CreateObject("Body", &root.transform());
  // Placed on the middle so that the pop scales the body about its own centre and not about the
  // anchor cell.
  bodyObj.transform().SetLocalPosition(centre);
  Transform& b = bodyObj.transform();
  // A pop when a card lands: placed cards start with it, previews rest.
  static const ControllerPtr placedPop = [] {
    auto c = std::make_shared<AnimatorController>("PlacedCard");
    c->AddTrigger("scale");
    c->AddState("Scale", CardClips::Scale()).AddState("Idle", nullptr);
    // From any state the trigger starts the pop again; after one full play it falls back to Idle,
    // which has no clip.
    c->AddTransition(AnimatorController::kAnyState, "Scale").OnTrigger("scale").Blend(0);
    c->AddTransition("Scale", "Idle").ExitTime(1.0f).Blend(0);
    return ControllerPtr(c);
  }();
  static const ControllerPtr previewPop = CardClips::Controller();
  const ControllerPtr& controller = placed ? placedPop : previewPop;
  Animator& animator = bodyObj.AddComponent<Animator>(controller);

  // The white given here and to the rim is only a start: the level 1 material replaces it at once,
  // since these two parts show the card's level. `levels` must therefore hold at least one entry.
  GameObject& base = MeshPart(scene, b, "Base", Mesh::RoundedBox(0.12f), Color::white(),
                              {0, 0.2f, 0}, {w - 0.3f, 0.4f, d - 0.3f});
  MeshRenderer* baseRenderer = base.GetComponent<MeshRenderer>();
  baseRenderer->SetMaterial(look.levels[0]);
  GameObject& rim = MeshPart(scene, b, "Rim", Mesh::RoundedBox(0.1f), Color::white(), {0, 0.43f, 0},
                             {w - 0.42f, 0.1f, d - 0.42f});
  MeshRenderer* rimRenderer = rim.GetComponent<MeshRenderer>();
  rimRenderer->SetMaterial(look.levels[0]);
  // The upper face lies at 0.5 + 0.08 / 2 = 0.54, the same height that is passed to
  // CardUnitsBuilder below; move one and the other has to follow.
  MeshPart(scene, b, "Top", Mesh::RoundedBox(0.1f), look.typeColor, {0, 0.5f, 0},
           {w - 0.75f, 0.08f, d - 0.75f});
  // Corner studs in the type's darker shade make the box read as one piece.
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      MeshPart(scene, b, "Stud", Mesh::Cylinder(), Darker(look.typeColor, 0.35f),
               {sx * (w * 0.5f - 0.42f), 0.52f, sz * (d * 0.5f - 0.42f)}, {0.22f, 0.06f, 0.22f});

  CardController& card = root.AddComponent<CardController>();
  card.cardType = look.cardType;
  card.shapeType = look.shapeType;
  card.neededCells = look.neededCells;
  card.onGround = placed;
  card.cardManager = wiring.cardManager;
  card.gameManager = wiring.gameManager;
  card.forceAnimator = &animator;
  card.mergeRenderers = {baseRenderer, rimRenderer};
  // Level 1 is already on the renderers, so the list starts one later: mergeMats[0] is level 2 and
  // mergeMats[1] level 3.
  card.mergeMats.assign(look.levels.begin() + 1, look.levels.end());

  // Hangs on the root and not on the body, so the pop's scaling does not move it; for that reason
  // it needs `centre` in its position.
  GameObject& appear = scene.CreateObject("MergePoint", &root.transform());
  appear.transform().SetLocalPosition(centre + Vector3(0, 1.4f, 0));
  card.mergeAppearPlace = &appear;

  // One main weapon per covered cell, each lying on its own cell.
  GameObject& box = scene.CreateObject("Box", &b);
  std::vector<Ref<GameObject>> weapons;
  std::vector<Ref<GameObject>> extraWeapons;
  for (int r = 0; r < f.rows; ++r)
    for (int c = 0; c < f.columns; ++c) {
      GameObject& slot = scene.CreateObject("WeaponSlot", &box.transform());
      const Vector3 cell{(f.minColumn + c) * kPitch, CardFactory::kCardHeight + 0.06f,
                         (f.minRow + r) * kPitch};
      // The box hangs under the body, which already sits at `centre`, so that offset comes off
      // again. With two columns from 0 the slots land half a pitch to either side of the middle.
      slot.transform().SetLocalPosition(cell - centre);
      // The models are built upright along y; -90 about z lays them on their side and 35 about y
      // turns them askew across the cell.
      slot.transform().SetLocalEulerAngles({0, 35, -90});
      // Weapons read at a glance from the board view: larger than life on the card.
      slot.transform().SetLocalScale({1.45f, 1.45f, 1.45f});
      GameObject& weapon =
          CardFactory::BuildWeaponModel(scene, slot.transform(), look.cardType, look.typeColor);
      WeaponController* main = placed ? &weapon.AddComponent<WeaponController>() : nullptr;
      if (main) main->flySound = SoundLibrary::Get("weapon_fly");
      weapons.push_back(&weapon);
      // The type's extra weapon (a shield) joins its main weapon's soldier.
      if (GameObject* extra =
              SoldierTemplates::BuildCardExtraWeapon(scene, slot.transform(), look.cardType, main))
        extraWeapons.push_back(extra);
    }
  if (placed) {
    BoxController& boxController = root.AddComponent<BoxController>();
    boxController.weapons = weapons;
    boxController.hasExtraWeapons = !extraWeapons.empty();
    boxController.extraWeapons = extraWeapons;
    card.boxController = &boxController;
    // The units standing on the card and shooting from it.
    CardUnitsBuilder::Build(
        scene, {&card, &root.transform(), &b, look.cardType, w, d, 0.54f, look.levels[0]},
        look.units);
  }
  return root;
}

}  // namespace

// Channels are rounded to bytes and packed as red, green, blue, alpha, so opaque red becomes
// 0xFF0000FF and a channel of 0.5 becomes 128. Colours that round to the same bytes get the same
// material, and a change to a returned material shows on every part painted with it.
std::shared_ptr<Material> CardFactory::Paint(Color color) {
  static std::map<uint32_t, std::shared_ptr<Material>> cache;
  auto byte = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  const uint32_t key =
      byte(color.r) << 24 | byte(color.g) << 16 | byte(color.b) << 8 | byte(color.a);
  auto& m = cache[key];
  if (!m) m = Material::Create(color);
  return m;
}

// Reuses the cached materials while the data's colours, emission and smoothness match those they
// were made from; a changed name alone does not cause a rebuild. After a rebuild new looks get new
// materials, while cards already built hold on to the old ones through their shared pointers.
std::vector<std::shared_ptr<Material>> CardFactory::LevelMaterials(const GameData& data) {
  static std::vector<std::shared_ptr<Material>> cache;
  static std::vector<GameData::LevelMaterial> cachedFrom;
  bool same = cachedFrom.size() == data.levelMaterials.size();
  for (size_t i = 0; same && i < cachedFrom.size(); ++i)
    same = cachedFrom[i].color == data.levelMaterials[i].color &&
           cachedFrom[i].emissive == data.levelMaterials[i].emissive &&
           cachedFrom[i].smoothness == data.levelMaterials[i].smoothness;
  if (!same) {
    cache.clear();
    for (const auto& lm : data.levelMaterials) {
      auto m = Material::Create(lm.color, lm.emissive, lm.name);
      m->smoothness = lm.smoothness;
      cache.push_back(m);
    }
    cachedFrom = data.levelMaterials;
  }
  return cache;
}

// An object is returned in either case: a card type with no UnitKind just gets an empty one, so
// callers can attach components without a null check.
GameObject& CardFactory::BuildWeaponModel(Scene& scene, Transform& parent, int cardType,
                                          Color accent) {
  GameObject& w = scene.CreateObject("Weapon", &parent);
  if (const UnitKind* kind = UnitKinds::Of(cardType))
    kind->cardWeapon(scene, w.transform(), accent);
  return w;
}

// This and the models below are assembled around the slot's origin with their length along y, as
// the slot's tilt expects. The unnamed colour is the accent, which only the hammer and the spear
// use; the others accept it so that all share one signature.
void CardFactory::RifleModel(Scene& scene, Transform& t, Color) {
  auto box = Mesh::RoundedBox(0.04f);
  MeshPart(scene, t, "Stock", box, kWood, {0, -0.62f, 0}, {0.26f, 0.5f, 0.16f});
  MeshPart(scene, t, "Body", box, kDarkSteel, {0, -0.05f, 0}, {0.18f, 0.8f, 0.18f});
  MeshPart(scene, t, "Barrel", Mesh::Cylinder(), kDarkSteel, {0, 0.62f, 0}, {0.08f, 0.7f, 0.08f});
  MeshPart(scene, t, "Magazine", box, Darker(kWood, 0.3f), {0.14f, -0.02f, 0},
           {0.14f, 0.24f, 0.1f});
}

void CardFactory::RocketTubeModel(Scene& scene, Transform& t, Color) {
  auto box = Mesh::RoundedBox(0.04f);
  MeshPart(scene, t, "Tube", Mesh::Cylinder(), kOlive, {0, 0, 0}, {0.3f, 1.45f, 0.3f});
  MeshPart(scene, t, "Warhead", Mesh::Cone(), Color::Hex(0xE04A3A), {0, 0.92f, 0},
           {0.3f, 0.4f, 0.3f});
  MeshPart(scene, t, "Grip", box, kDarkSteel, {0.2f, -0.15f, 0}, {0.12f, 0.3f, 0.1f});
}

void CardFactory::LauncherModel(Scene& scene, Transform& t, Color) {
  auto box = Mesh::RoundedBox(0.04f);
  MeshPart(scene, t, "Rack", box, Color::Hex(0x6C6F93), {0, 0, 0}, {0.72f, 1.3f, 0.3f});
  // Each tip shares its rocket's x and z, and 0.18 puts the centres of both just beyond the rack's
  // face at 0.15, so they show when seen from that side.
  for (float x : {-0.22f, 0.0f, 0.22f}) {
    MeshPart(scene, t, "Rocket", Mesh::Cylinder(), kSteel, {x, 0.2f, 0.18f}, {0.16f, 1.1f, 0.16f});
    MeshPart(scene, t, "Tip", Mesh::Cone(), Color::Hex(0xE04A3A), {x, 0.85f, 0.18f},
             {0.16f, 0.22f, 0.16f});
  }
}

void CardFactory::HammerModel(Scene& scene, Transform& t, Color accent) {
  auto box = Mesh::RoundedBox(0.04f);
  MeshPart(scene, t, "Handle", Mesh::Cylinder(), kWood, {0, -0.15f, 0}, {0.13f, 1.4f, 0.13f});
  MeshPart(scene, t, "Head", box, kSteel, {0, 0.62f, 0}, {0.78f, 0.4f, 0.4f});
  // At 0.44 the band is thicker than the 0.4 head and stands out 0.02 on each side; at equal size
  // the faces would coincide and the accent could flicker.
  MeshPart(scene, t, "Band", box, accent, {0, 0.62f, 0}, {0.3f, 0.44f, 0.44f});
}

void CardFactory::AntitankGunModel(Scene& scene, Transform& t, Color) {
  auto box = Mesh::RoundedBox(0.04f);
  MeshPart(scene, t, "Barrel", Mesh::Cylinder(), Color::Hex(0x4B5E34), {0, 0.25f, 0},
           {0.17f, 1.5f, 0.17f});
  MeshPart(scene, t, "Breech", box, Color::Hex(0x3C4A2A), {0, -0.55f, 0}, {0.4f, 0.4f, 0.34f});
  MeshPart(scene, t, "Shield", box, kOlive, {0, -0.2f, 0}, {0.7f, 0.08f, 0.5f});
  for (float x : {-0.32f, 0.32f})
    MeshPart(scene, t, "Wheel", Mesh::Cylinder(), Color::Hex(0x2B2B2B), {x, -0.55f, 0},
             {0.42f, 0.1f, 0.42f}, {0, 0, 90});
}

void CardFactory::FlameThrowerModel(Scene& scene, Transform& t, Color) {
  MeshPart(scene, t, "Tank", Mesh::Capsule(), Color::Hex(0xD9412F), {0, -0.35f, 0},
           {0.4f, 0.42f, 0.4f});
  MeshPart(scene, t, "Nozzle", Mesh::Cylinder(), kDarkSteel, {0, 0.45f, 0}, {0.1f, 0.9f, 0.1f});
  MeshPart(scene, t, "Flame", Mesh::Cone(), Color::Hex(0xFFB020), {0, 1.0f, 0},
           {0.22f, 0.3f, 0.22f});
}

void CardFactory::SpearModel(Scene& scene, Transform& t, Color accent) {
  MeshPart(scene, t, "Shaft", Mesh::Cylinder(), kWood, {0, -0.1f, 0}, {0.09f, 1.7f, 0.09f});
  MeshPart(scene, t, "Point", Mesh::Cone(), kSteel, {0, 0.92f, 0}, {0.2f, 0.42f, 0.2f});
  MeshPart(scene, t, "Tassel", Mesh::Sphere(), accent, {0, 0.68f, 0}, {0.16f, 0.16f, 0.16f});
}

void CardFactory::SwordModel(Scene& scene, Transform& t, Color) {
  auto box = Mesh::RoundedBox(0.04f);
  // Blade, guard and grip share z -0.2, off the slot's middle, so shift them together.
  MeshPart(scene, t, "Blade", box, kSteel, {0, 0.2f, -0.2f}, {0.05f, 1.1f, 0.14f});
  MeshPart(scene, t, "Guard", box, Color::Hex(0xD4A83A), {0, -0.38f, -0.2f}, {0.1f, 0.08f, 0.42f});
  MeshPart(scene, t, "Grip", Mesh::Cylinder(), kWood, {0, -0.55f, -0.2f}, {0.08f, 0.3f, 0.08f});
  // The shield beside the sword is the box's extra weapon, made with the
  // soldier templates (SoldierTemplates::BuildCardExtraWeapon), since it flies on its own.
}

void CardFactory::BowModel(Scene& scene, Transform& t, Color) {
  auto box = Mesh::RoundedBox(0.04f);
  // Opposite tilts of 14 degrees mirror the limbs about the middle and bring their outer ends
  // about 0.09 nearer the string (0.375 * sin 14).
  MeshPart(scene, t, "UpperLimb", box, kWood, {-0.12f, 0.42f, 0}, {0.1f, 0.75f, 0.1f}, {0, 0, -14});
  MeshPart(scene, t, "LowerLimb", box, kWood, {-0.12f, -0.42f, 0}, {0.1f, 0.75f, 0.1f}, {0, 0, 14});
  MeshPart(scene, t, "String", box, Color::Hex(0xF4F1E8), {0.08f, 0, 0}, {0.03f, 1.5f, 0.03f});
  MeshPart(scene, t, "Arrow", box, Darker(kWood, 0.2f), {0.0f, 0, 0}, {0.9f, 0.04f, 0.04f},
           {0, 0, 0});
  MeshPart(scene, t, "Head", Mesh::Cone(), kSteel, {0.5f, 0, 0}, {0.1f, 0.16f, 0.1f}, {0, 0, -90});
}

// The look is gathered now and copied into the lambda, so cards built later still follow the data
// as it stood at this call. They are created without a parent.
Template CardFactory::PlacedCard(const GameData& data, int designIndex, Wiring wiring) {
  CardLook look = LookOf(data, designIndex);
  return Template("Card " + look.name, [look, wiring](Scene& scene) -> GameObject& {
    return BuildCard(scene, look, true, wiring, nullptr);
  });
}

GameObject& CardFactory::BuildPreviewCard(Scene& scene, const GameData& data, int designIndex,
                                          Wiring wiring, Transform& parent) {
  GameObject& g = BuildCard(scene, LookOf(data, designIndex), false, wiring, &parent);
  g.SetActive(false);
  return g;
}

Template CardFactory::HandCard(const GameData& data, int designIndex, Wiring wiring) {
  const CardLook look = LookOf(data, designIndex);
  return Template("Hand " + look.name, [look, designIndex, wiring](Scene& scene) -> GameObject& {
    GameObject& root = scene.CreateObject("Hand " + look.name);
    root.SetLayer(Layers::kUi);
    RectTransform& rt = RectTransform::Of(root);
    rt.SetSizeDelta({280, 350});
    Transform& t = root.transform();
    UiFactory::AddImage(root, Color::Hex(0xFFF8EC));
    Image& header =
        UiFactory::Panel(scene, t, "Header", UiFactory::kTop, {0, -52}, {260, 88}, look.typeColor);
    // Presses on the header fall through to the card's own image, where the button sits; the other
    // parts marked this way do the same.
    header.raycastTarget = false;
    UiFactory::Label(scene, header.gameObject().transform(), "Name", look.name, UiFactory::kCenter,
                     {0, 0}, {244, 76}, 38, Color::white());
    // The unit it deals, its kind's face, beside the footprint.
    if (const UnitKind* kind = UnitKinds::Of(look.cardType)) {
      UiFactory::Icon(scene, t, "Unit", kind->face.icon, {-50, -6}, {164, 164}, Color::white())
          .raycastTarget = false;
      if (!kind->face.mark.empty())
        UiFactory::Icon(scene, t, "UnitMark", kind->face.mark, {-50, -6}, {44, 44}, Color::white())
            .raycastTarget = false;
    }
    // The footprint, cell by cell, so the shape reads before the card is lifted.
    const GameData::Footprint& f = look.footprint;
    const float box = 92.0f, gap = 5.0f;
    const int most = std::max(f.columns, f.rows);
    // Three cells with two gaps of 5 get (92 - 10) / 3, about 27.3 each, and fill the box exactly;
    // two would get 43.5 and are held to 30, so small shapes do not look oversized.
    const float cell = std::min(30.0f, (box - (most - 1) * gap) / most);
    const float totalW = f.columns * cell + (f.columns - 1) * gap;
    const float totalH = f.rows * cell + (f.rows - 1) * gap;
    for (int r = 0; r < f.rows; ++r)
      for (int c = 0; c < f.columns; ++c) {
        // The grid is centred on (84, -6). With two columns of 30 and a gap of 5, totalW is 65 and
        // the cells land at 66.5 and 101.5. Rows grow upwards, so row 0 is the lowest.
        const Vector2 at{84 - totalW * 0.5f + cell * 0.5f + c * (cell + gap),
                         -6 - totalH * 0.5f + cell * 0.5f + r * (cell + gap)};
        Image& sq = UiFactory::Panel(scene, t, "Cell", UiFactory::kCenter, at, {cell, cell},
                                     look.typeColor, "white");
        sq.raycastTarget = false;
      }
    Image& priceBand = UiFactory::Panel(scene, t, "Price", UiFactory::kBottom, {0, 46}, {236, 72},
                                        UiFactory::kInk);
    priceBand.raycastTarget = false;
    Transform& pt = priceBand.gameObject().transform();
    UiFactory::Icon(scene, pt, "Coin", "coin", {-66, 0}, {50, 50}, UiFactory::kGold);
    Text& price = UiFactory::Label(scene, pt, "Amount", "0", UiFactory::kCenter, {22, 0}, {140, 64},
                                   46, UiFactory::kGoldText);
    // Shown while the tutorial keeps the card locked.
    GameObject& lock = UiFactory::Fill(scene, t, "Lock");
    Image& shade = UiFactory::AddImage(lock, Color(0.05f, 0.07f, 0.12f, 0.55f));
    shade.raycastTarget = false;
    UiFactory::Icon(scene, lock.transform(), "LockIcon", "lock", {0, 10}, {110, 110},
                    Color::white());
    lock.SetActive(false);

    Button& button = root.AddComponent<Button>();
    CardState& state = root.AddComponent<CardState>();
    state.totalCardIndex = designIndex;
    state.cardType = look.cardType;
    state.neededCells = look.neededCells;
    state.cardPriceText = &price;
    state.cardManager = wiring.cardManager;
    state.gameManager = wiring.gameManager;
    // The listener keeps a Ref instead of a plain pointer, so that a press arriving after the
    // state is gone finds it empty and does nothing.
    Ref<CardState> stateRef = &state;
    // The drag starts the moment the finger goes down on the card.
    button.onPress.AddListener([stateRef] {
      if (stateRef) stateRef->CardIsClicked();
    });
    return root;
  });
}
