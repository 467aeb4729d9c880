/*
 * Builds breakable props and scatters them over the battlefield. A kind's name is turned into a
 * list of bricks for the intact model, a list for the fragments and one collision box; Build makes
 * scene objects from these under a scaled root and hands their references to the PropController.
 * The fragments are made up front and left inactive, so breaking needs to create nothing.
 * ScatterField draws places from a seeded generator, rejects those too close to something, and
 * calls Build for the rest, so equal inputs give an equal field.
 */
#include "scene/PropBuilder.h"

#include <cmath>
#include <memory>

#include "enemies/PieceController.h"
#include "enemies/PointSensor.h"
#include "enemies/PropController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "scene/Layers.h"
#include "scene/MeshPart.h"

namespace {

// How far past its body a prop holds patrol points out of reach (in its own units).
constexpr float kPatrolClearance = 2.0f;

// One brick of a prop: the same list draws the intact model and cuts the pieces.
struct Brick {
  std::shared_ptr<Mesh> mesh;
  Color color;
  Vector3 position;
  Vector3 scale;
  Vector3 euler;
};

// Positions and sizes are in the prop's own units, with the ground at y = 0 and before kPropScale
// is applied. The box is written by hand and not worked out from the bricks, so a change to a
// model's size needs a matching change to its box.
struct Shape {
  std::vector<Brick> whole;   // the intact model
  std::vector<Brick> pieces;  // the fragments, laid out where they sit in the whole
  Vector3 boxCenter, boxSize;
};

// A name that matches none of the branches falls through to the tent, so a misspelt kind shows up
// as a tent and not as an error.
Shape ShapeOf(const std::string& kind) {
  Shape s;
  if (kind == "crate") {
    const Color wood = Color::Hex(0xC08A4E), dark = Color::Hex(0x8A5C2E);
    // The dark bands are 1.24 wide against the body's 1.2, so they stand 0.02 proud on each side
    // and their faces do not coincide with the wood's.
    s.whole = {{Mesh::RoundedBox(0.05f), wood, {0, 0.6f, 0}, {1.2f, 1.2f, 1.2f}, {}},
               {Mesh::Box(), dark, {0, 0.6f, 0}, {1.24f, 0.18f, 1.24f}, {}},
               {Mesh::Box(), dark, {0, 0.6f, 0}, {0.18f, 1.24f, 1.24f}, {}}};
    // Eight planks' worth of cube, two by two by two.
    for (int i = 0; i < 8; ++i) {
      // The three low bits of i choose the side on each axis: i = 5 is binary 101, which gives x =
      // 0.3, y = 0.3, z = 0.3. The centres lie 0.6 apart and the cubes measure 0.58, which leaves
      // a gap of 0.02 so that neighbours do not start out overlapping.
      const float x = (i & 1) ? 0.3f : -0.3f, y = (i & 2) ? 0.9f : 0.3f, z = (i & 4) ? 0.3f : -0.3f;
      s.pieces.push_back(
          {Mesh::Box(), (i % 3 == 0) ? dark : wood, {x, y, z}, {0.58f, 0.58f, 0.58f}, {}});
    }
    s.boxCenter = {0, 0.6f, 0};
    s.boxSize = {1.2f, 1.2f, 1.2f};
  } else if (kind == "barrel") {
    const Color red = Color::Hex(0xB5452F), hoop = Color::Hex(0x4A4F57);
    s.whole = {{Mesh::Cylinder(), red, {0, 0.75f, 0}, {1.0f, 1.5f, 1.0f}, {}},
               {Mesh::Cylinder(), hoop, {0, 0.35f, 0}, {1.04f, 0.1f, 1.04f}, {}},
               {Mesh::Cylinder(), hoop, {0, 1.15f, 0}, {1.04f, 0.1f, 1.04f}, {}}};
    // Six staves round the middle, and the lid.
    for (int i = 0; i < 6; ++i) {
      const float a = i * 60.0f * Mathf::kDeg2Rad;
      // The yaw equals the angle on the circle, so each stave's thin side points outward. For i =
      // 1 the angle is 60 degrees, and the stave stands at about x = 0.33, z = 0.19.
      s.pieces.push_back({Mesh::Box(),
                          red,
                          {Mathf::Sin(a) * 0.38f, 0.75f, Mathf::Cos(a) * 0.38f},
                          {0.42f, 1.45f, 0.16f},
                          {0, i * 60.0f, 0}});
    }
    s.pieces.push_back({Mesh::Cylinder(), hoop, {0, 1.45f, 0}, {0.9f, 0.08f, 0.9f}, {}});
    s.boxCenter = {0, 0.75f, 0};
    s.boxSize = {1.0f, 1.5f, 1.0f};
  } else if (kind == "fence") {
    const Color post = Color::Hex(0xB07A45), rail = Color::Hex(0xC8915A);
    for (int i = 0; i < 4; ++i) {
      // The four posts stand at x = -1.8, -0.6, 0.6 and 1.8. They do not split, so the same brick
      // goes into both lists.
      const Brick b{Mesh::Box(), post, {i * 1.2f - 1.8f, 0.55f, 0}, {0.2f, 1.1f, 0.2f}, {}};
      s.whole.push_back(b);
      s.pieces.push_back(b);
    }
    for (float y : {0.75f, 0.4f}) {
      s.whole.push_back({Mesh::Box(), rail, {0, y, 0}, {4.0f, 0.14f, 0.1f}, {}});
      // Each rail snaps in two.
      for (float x : {-1.0f, 1.0f})
        s.pieces.push_back({Mesh::Box(), rail, {x, y, 0.12f}, {1.95f, 0.14f, 0.1f}, {}});
    }
    s.boxCenter = {0, 0.55f, 0};
    s.boxSize = {4.0f, 1.1f, 0.4f};
  } else if (kind == "rock") {
    const Color stone = Color::Hex(0xA2A5AB), dark = Color::Hex(0x85888E);
    s.whole = {{Mesh::RoundedBox(0.3f), stone, {0, 0.6f, 0}, {1.8f, 1.2f, 1.4f}, {8, 20, 12}},
               {Mesh::RoundedBox(0.25f), dark, {0.9f, 0.3f, 0.4f}, {0.8f, 0.6f, 0.7f}, {0, 40, 0}}};
    for (int i = 0; i < 5; ++i) {
      const float a = i * 72.0f * Mathf::kDeg2Rad;
      s.pieces.push_back({Mesh::RoundedBox(0.15f),
                          i % 2 ? dark : stone,
                          {Mathf::Sin(a) * 0.45f, 0.45f, Mathf::Cos(a) * 0.35f},
                          {0.75f, 0.7f, 0.65f},
                          {10.0f * i, 30.0f * i, 0}});
    }
    // The box spans both stones before their tilt: x runs from -0.9, the left side of the big one,
    // to 1.3, the right side of the small one.
    s.boxCenter = {0.2f, 0.6f, 0.1f};
    s.boxSize = {2.2f, 1.2f, 1.6f};
  } else {  // tent
    const Color cloth = Color::Hex(0xE9DDBF), pole = Color::Hex(0x8B5A2B);
    s.whole = {{Mesh::Cone(), cloth, {0, 1.1f, 0}, {3.2f, 2.2f, 3.2f}, {}},
               {Mesh::Cylinder(), pole, {0, 2.3f, 0}, {0.1f, 0.6f, 0.1f}, {}},
               {Mesh::Box(), Color::Hex(0xC0392B), {0.25f, 2.5f, 0}, {0.5f, 0.3f, 0.03f}, {}}};
    // Four cloth panels leaning on the pole.
    for (int i = 0; i < 4; ++i) {
      const float yaw = i * 90.0f, a = yaw * Mathf::kDeg2Rad;
      s.pieces.push_back({Mesh::Box(),
                          cloth,
                          {Mathf::Sin(a) * 0.75f, 1.0f, Mathf::Cos(a) * 0.75f},
                          {1.9f, 1.9f, 0.08f},
                          {-35, yaw, 0}});
    }
    s.pieces.push_back({Mesh::Cylinder(), pole, {0, 1.3f, 0}, {0.12f, 1.3f, 0.12f}, {}});
    // The box is a compromise for a cone: narrower than the cloth's 3.2 at the ground, wider than
    // the cloth near the top.
    s.boxCenter = {0, 1.0f, 0};
    s.boxSize = {2.6f, 2.0f, 2.6f};
  }
  return s;
}

}  // namespace

// Construction is opened at the start and closed just before the return, so the components are
// added and wired inside one bracket. A return added in between would leave it open.
PropController& PropBuilder::Build(Scene& scene, Transform& parent,
                                   const VehicleData::PropKind& kind, Vector3 position, float yaw) {
  scene.BeginConstruction();
  const Shape shape = ShapeOf(kind.kind);
  GameObject& root = scene.CreateObject("Prop " + kind.kind, &parent);
  root.SetLayer(Layers::kProp);
  Transform& t = root.transform();
  t.SetLocalPosition(position);
  t.SetLocalEulerAngles({0, yaw, 0});
  // Children inherit the scale, the collider and the sensor included: a crate 1.2 high stands 1.68
  // high under an unscaled parent.
  t.SetLocalScale({kPropScale, kPropScale, kPropScale});
  // Static and solid: thrown soldiers bounce off it, swings and blasts meet it, rays see it.
  BoxCollider& box = root.AddComponent<BoxCollider>();
  box.center = shape.boxCenter;
  box.size = shape.boxSize;
  PropController& prop = root.AddComponent<PropController>();

  GameObject& model = scene.CreateObject("Intact", &t);
  for (const Brick& b : shape.whole) {
    GameObject& part =
        MeshPart(scene, model.transform(), "Part", b.mesh, b.color, b.position, b.scale, b.euler);
    // The first brick's renderer stands for the whole prop, so the order of the list in ShapeOf
    // decides which part that is.
    if (!prop._renderer) prop._renderer = part.GetComponent<MeshRenderer>();
  }
  GameObject& pieces = scene.CreateObject("Pieces", &t);
  for (const Brick& b : shape.pieces) {
    GameObject& piece = scene.CreateObject("Piece", &pieces.transform());
    piece.SetLayer(Layers::kDebris);
    piece.transform().SetLocalPosition(b.position);
    piece.transform().SetLocalEulerAngles(b.euler);
    // The size goes on the look and into the collider, while the piece that carries the rigid body
    // keeps a local scale of one.
    GameObject& look = MeshPart(scene, piece.transform(), "Look", b.mesh, b.color, {}, b.scale);
    look.GetComponent<MeshRenderer>()->castShadows = false;
    BoxCollider& c = piece.AddComponent<BoxCollider>();
    c.size = b.scale;
    Rigidbody& rb = piece.AddComponent<Rigidbody>();
    // One weight for every piece, so the designer's impulse throws each as fast: a light
    // splinter would otherwise shoot off through the ground.
    rb.mass = 1;
    rb.angularDrag = 0.5f;
    rb.drag = 0.1f;
    piece.AddComponent<PieceController>();
    prop.rayfireParts.emplace_back(&rb);
  }
  // Hidden until the prop breaks; otherwise the loose bodies would share the space of the intact
  // model's collider from the start.
  pieces.SetActive(false);

  // The patrol points it stands on are out of reach while it stands.
  GameObject& marks = scene.CreateObject("PointSensor", &t);
  marks.SetLayer(Layers::kPatrolMarks);
  marks.AddComponent<Rigidbody>().isKinematic = true;
  BoxCollider& cover = marks.AddComponent<BoxCollider>();
  cover.isTrigger = true;
  cover.center = shape.boxCenter;
  // The clearance is added to the full size, so half of it lies on each side: a crate's 1.2
  // becomes 3.2, or 4.48 once the root's scale of 1.4 is applied.
  cover.size = shape.boxSize + Vector3(kPatrolClearance, kPatrolClearance, kPatrolClearance);
  prop.pointSensor = &marks.AddComponent<PointSensor>();

  // Just the solid box is listed; the sensor's trigger is kept apart from it.
  prop.colliders = {&box};
  prop.force = kind.force;
  prop.enableParent = &pieces;
  prop.disableParent = &model;
  prop.offset = {0, 0.2f, 0};
  prop.unhittable = kind.unhittable;
  prop.breakingLayers = Layers::Bit(Layers::kSoldier) | Layers::Bit(Layers::kSoldierWeapon) |
                        Layers::Bit(Layers::kEnemyBlast);
  scene.EndConstruction();
  return prop;
}

// May return fewer props than the theme asks for when the field is crowded, and returns none for
// an unknown theme or one without kinds. The caller gets plain pointers to components that live in
// the scene.
std::vector<PropController*> PropBuilder::ScatterField(Scene& scene, Transform& parent,
                                                       const VehicleData& data, int theme,
                                                       const std::vector<Vector3>& keepClear,
                                                       const std::vector<Vector3>& slots) {
  std::vector<PropController*> out;
  if (theme < 0 || theme >= static_cast<int>(data.themes.size())) return out;
  const VehicleData::ThemeProps& tp = data.themes[theme];
  if (tp.kinds.empty()) return out;
  GameObject& holder = scene.CreateObject("FieldProps", &parent);
  // Each theme has its own seed, such as 7003 for theme 3. Adding, removing or reordering a draw
  // below shifts all the later ones and so rearranges the field.
  RandomEngine random(7000u + static_cast<uint64_t>(theme));
  std::vector<Vector3> taken = keepClear;
  // Forty tries per wanted prop bound the loop: a count of 10 gives up after 400 attempts even if
  // no free place is left.
  for (int attempt = 0; static_cast<int>(out.size()) < tp.count && attempt < tp.count * 40;
       ++attempt) {
    // Braces, not parentheses: a braced list is evaluated in order, a call's arguments are not.
    const Vector3 p{random.Range(data.fieldMin.x, data.fieldMax.x), 0,
                    random.Range(data.fieldMin.y, data.fieldMax.y)};
    // Distances are measured on the ground, with the heights of the other points set to zero, so a
    // raised car or base counts by where it stands.
    bool clear = true;
    for (const Vector3& q : taken)
      clear = clear && Vector3::Distance(p, Vector3(q.x, 0, q.z)) >= kRoom;
    for (const Vector3& q : slots)
      clear = clear && Vector3::Distance(p, Vector3(q.x, 0, q.z)) >= kSlotRoom;
    if (!clear) continue;
    // The theme's kinds are indices into propKinds, so the two lists have to stay in step.
    const VehicleData::PropKind& kind =
        data.propKinds[tp.kinds[random.Range(0, static_cast<int>(tp.kinds.size()))]];
    out.push_back(&Build(scene, holder.transform(), kind, p, random.Range(0.0f, 360.0f)));
    // Later props must keep their room from this one too.
    taken.push_back(p);
  }
  return out;
}
