#include "scene/EnvironmentFactory.h"

#include <cmath>
#include <string>

#include "effects/AmbienceController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkyMaterial.h"
#include "scene/CardFactory.h"
#include "scene/MeshPart.h"

namespace {

// The sign of k picks the direction and its size the amount: -0.12 goes 12% of the way to black,
// 0.15 goes 15% of the way to white, and 0 leaves the colour as it is. Keep k within -1 to 1.
Color Shade(Color c, float k) {
  return k < 0 ? Color::Lerp(c, Color::black(), -k) : Color::Lerp(c, Color::white(), k);
}

// Props stay off the board, the soldiers' row and the field the battle is fought on.
bool Free(float x, float z) {
  // Only the prop's origin is tested, not its width. A tree of size 1.5 has a crown 3.6 across, so
  // one standing at x = 32 reaches in to about 30.2, still clear of the field's edge at 28.
  if (std::fabs(x) < 20 && z > -18 && z < 14) return false;
  if (std::fabs(x) < 32 && z >= 14 && z < 135) return false;
  return true;
}

// A flat part of the ground: never casts a shadow, and shares its mesh's batch with the rest of
// the ground, so the pattern costs no draw call of its own.
GameObject& GroundPart(Scene& scene, Transform& t, const char* name,
                       const std::shared_ptr<Mesh>& mesh, Color color, Vector3 at, Vector3 size,
                       float yaw = 0) {
  // Turning about y alone keeps the part level, so its thin top stays at the height its layer
  // needs.
  GameObject& g = MeshPart(scene, t, name, mesh, color, at, size, {0, yaw, 0});
  g.GetComponent<MeshRenderer>()->castShadows = false;
  return g;
}

// The field of battle in the theme's accent, gently: broad mown stripes across it every
// kStripePitch, soft blotches where the grass (sand, snow) is thicker, and low tufts along it.
// Lines across the way the soldiers fly and the enemies walk make motion read against the
// ground; the blend stays mild so units keep the contrast.
void FieldPattern(Scene& scene, Transform& t, const GameData::Theme& theme, RandomEngine& random,
                  Color field) {
  constexpr float kFieldWidth = 56, kFieldStart = -5, kFieldEnd = 145;
  constexpr float kStripePitch = 12, kStripeWidth = 6;
  const Color stripe = Color::Lerp(field, theme.groundAccent, 0.45f);
  for (float z = kFieldStart + kStripeWidth * 0.5f; z < kFieldEnd; z += kStripePitch)
    GroundPart(scene, t, "Stripe", Mesh::Box(), stripe, {0, 0.01f, z},
               {kFieldWidth, 0.01f, kStripeWidth});
  const Color blotch = Color::Lerp(field, theme.groundAccent, 0.7f);
  for (int i = 0; i < 16; ++i) {
    const float x = random.Range(-kFieldWidth * 0.45f, kFieldWidth * 0.45f);
    const float z = random.Range(kFieldStart + 10, kFieldEnd - 5);
    const float s = random.Range(2.5f, 6.0f);
    // Drawn in named steps: the arguments of a call are evaluated in an order the compiler
    // chooses (gcc last to first, clang first to last), and the field must be the same with both.
    const float depth = s * random.Range(0.5f, 0.9f);
    const float turn = random.Range(0.0f, 180.0f);
    GroundPart(scene, t, "Blotch", Mesh::Cylinder(), blotch, {x, 0.016f, z}, {s, 0.01f, depth},
               turn);
  }
  // Tufts: small, low cones in clumps of three, thickest along the field's edges.
  const Color tuft = Shade(theme.groundAccent, -0.12f);
  for (int i = 0; i < 40; ++i) {
    const float side = random.Range(0, 2) == 0 ? -1.0f : 1.0f;
    const bool edge = random.Range(0.0f, 1.0f) < 0.6f;
    const float x = edge ? side * random.Range(kFieldWidth * 0.35f, kFieldWidth * 0.6f)
                         : random.Range(-kFieldWidth * 0.4f, kFieldWidth * 0.4f);
    const float z = random.Range(kFieldStart, kFieldEnd);
    for (int k = 0; k < 3; ++k) {
      const float h = random.Range(0.45f, 0.9f);
      GroundPart(scene, t, "Tuft", Mesh::Cone(), tuft,
                 {x + random.Range(-0.5f, 0.5f), h * 0.5f, z + random.Range(-0.5f, 0.5f)},
                 {0.35f, h, 0.35f});
    }
  }
}

}  // namespace

std::shared_ptr<SkyMaterial> EnvironmentFactory::Sky(const GameData::Theme& theme) {
  return SkyMaterial::Create(theme.skyTop, theme.skyHorizon, theme.skyBottom, theme.name);
}

// Parts are laid out in the prop's own space with the base at about y = 0, so scaling by size
// grows the prop upwards and it stays on the ground. The kind and theme names are compared as
// exact text. An unknown kind gives an object without parts, and the caller still counts it as
// placed.
GameObject& EnvironmentFactory::BuildProp(Scene& scene, Transform& parent, const std::string& kind,
                                          Vector3 position, float yaw, float size,
                                          const GameData::Theme& theme) {
  GameObject& p = scene.CreateObject(kind, &parent);
  p.transform().SetLocalPosition(position);
  p.transform().SetLocalEulerAngles({0, yaw, 0});
  p.transform().SetLocalScale({size, size, size});
  Transform& t = p.transform();
  const Color leaf =
      kind == "tree" && theme.name == "autumn forest" ? Color::Hex(0xE38B2C) : Color::Hex(0x3E9A48);
  const Color trunk = Color::Hex(0x8B5A2B);
  if (kind == "tree") {
    MeshPart(scene, t, "Trunk", Mesh::Cylinder(), trunk, {0, 0.8f, 0}, {0.45f, 1.6f, 0.45f});
    MeshPart(scene, t, "Crown", Mesh::Sphere(), leaf, {0, 2.4f, 0}, {2.4f, 2.1f, 2.4f});
    MeshPart(scene, t, "Crown2", Mesh::Sphere(), Shade(leaf, 0.15f), {0.5f, 3.1f, 0.2f},
             {1.5f, 1.4f, 1.5f});
  } else if (kind == "pine") {
    const Color needle = theme.name == "snowfield" ? Color::Hex(0x2F6E4F) : Color::Hex(0x2E7D4F);
    MeshPart(scene, t, "Trunk", Mesh::Cylinder(), trunk, {0, 0.6f, 0}, {0.4f, 1.2f, 0.4f});
    // The three cones overlap: 0.95 to 2.85, 2.2 to 3.8 and 3.3 to 4.5. The trunk ends at 1.2,
    // inside the lowest, so no gap shows.
    MeshPart(scene, t, "Low", Mesh::Cone(), needle, {0, 1.9f, 0}, {2.4f, 1.9f, 2.4f});
    MeshPart(scene, t, "Mid", Mesh::Cone(), Shade(needle, 0.1f), {0, 3.0f, 0}, {1.8f, 1.6f, 1.8f});
    MeshPart(scene, t, "Top", Mesh::Cone(),
             theme.name == "snowfield" ? Color::Hex(0xF4F8FC) : Shade(needle, 0.2f), {0, 3.9f, 0},
             {1.1f, 1.2f, 1.1f});
  } else if (kind == "rock") {
    const Color stone = theme.name == "red canyon" ? Color::Hex(0xA9583A) : Color::Hex(0xA2A5AB);
    MeshPart(scene, t, "Stone", Mesh::RoundedBox(0.3f), stone, {0, 0.5f, 0}, {1.8f, 1.2f, 1.4f},
             {8, 20, 12});
    MeshPart(scene, t, "Chip", Mesh::RoundedBox(0.25f), Shade(stone, -0.12f), {0.9f, 0.3f, 0.4f},
             {0.8f, 0.6f, 0.7f}, {0, 40, 0});
  } else if (kind == "fence") {
    // Posts stand at -1.8, -0.6, 0.6 and 1.8, centred on the origin; the rails reach 2.0 each way,
    // just past the outer posts.
    for (int i = 0; i < 4; ++i)
      MeshPart(scene, t, "Post", Mesh::Box(), Color::Hex(0xB07A45), {i * 1.2f - 1.8f, 0.55f, 0},
               {0.18f, 1.1f, 0.18f});
    MeshPart(scene, t, "Rail", Mesh::Box(), Color::Hex(0xC8915A), {0, 0.75f, 0},
             {4.0f, 0.14f, 0.1f});
    MeshPart(scene, t, "Rail2", Mesh::Box(), Color::Hex(0xC8915A), {0, 0.4f, 0},
             {4.0f, 0.14f, 0.1f});
  } else if (kind == "crate") {
    MeshPart(scene, t, "Box", Mesh::RoundedBox(0.05f), Color::Hex(0xC08A4E), {0, 0.5f, 0},
             {1, 1, 1});
    // Slightly wider than the box, so the band stands out 0.02 on each side instead of sharing its
    // faces.
    MeshPart(scene, t, "Band", Mesh::Box(), Color::Hex(0x8A5C2E), {0, 0.5f, 0},
             {1.04f, 0.16f, 1.04f});
  } else if (kind == "tent") {
    const Color cloth = Color::Hex(0xE9DDBF);
    MeshPart(scene, t, "Cloth", Mesh::Cone(), cloth, {0, 1.1f, 0}, {3.2f, 2.2f, 3.2f});
    MeshPart(scene, t, "Pole", Mesh::Cylinder(), trunk, {0, 2.3f, 0}, {0.1f, 0.6f, 0.1f});
    MeshPart(scene, t, "Flag", Mesh::Box(), Color::Hex(0x3B82F6), {0.25f, 2.5f, 0},
             {0.5f, 0.3f, 0.03f});
  } else if (kind == "cactus") {
    const Color green = Color::Hex(0x4E9A4A);
    MeshPart(scene, t, "Stem", Mesh::Capsule(), green, {0, 1.3f, 0}, {0.6f, 1.3f, 0.6f});
    MeshPart(scene, t, "ArmL", Mesh::Capsule(), green, {-0.55f, 1.5f, 0}, {0.35f, 0.45f, 0.35f},
             {0, 0, 60});
    MeshPart(scene, t, "ArmR", Mesh::Capsule(), green, {0.55f, 1.9f, 0}, {0.35f, 0.4f, 0.35f},
             {0, 0, -60});
  } else if (kind == "bush") {
    MeshPart(scene, t, "Ball", Mesh::Sphere(), Color::Hex(0x4FA84A), {0, 0.45f, 0},
             {1.4f, 1.0f, 1.4f});
    MeshPart(scene, t, "Ball2", Mesh::Sphere(), Color::Hex(0x5DBB55), {0.6f, 0.4f, 0.3f},
             {0.9f, 0.8f, 0.9f});
  } else if (kind == "stump") {
    MeshPart(scene, t, "Stump", Mesh::Cylinder(), trunk, {0, 0.3f, 0}, {0.9f, 0.6f, 0.9f});
    // The disc spans 0.60 to 0.62, just proud of the stump's top at 0.6.
    MeshPart(scene, t, "Rings", Mesh::Cylinder(), Color::Hex(0xD9B07A), {0, 0.61f, 0},
             {0.75f, 0.02f, 0.75f});
  } else if (kind == "snowman") {
    MeshPart(scene, t, "Low", Mesh::Sphere(), Color::white(), {0, 0.6f, 0}, {1.2f, 1.2f, 1.2f});
    MeshPart(scene, t, "High", Mesh::Sphere(), Color::white(), {0, 1.5f, 0}, {0.8f, 0.8f, 0.8f});
    // A cone's tip points along +y; the turn of -90 about x aims it along -z, out of the face.
    MeshPart(scene, t, "Nose", Mesh::Cone(), Color::Hex(0xF28C28), {0, 1.5f, -0.45f},
             {0.12f, 0.35f, 0.12f}, {-90, 0, 0});
  }
  return p;
}

GameObject& EnvironmentFactory::BuildEnvironment(Scene& scene, const GameData::Theme& theme,
                                                 int themeIndex, Ref<Light> sun) {
  GameObject& env = scene.CreateObject("Env " + theme.name);
  Transform& t = env.transform();
  GameObject& ground =
      MeshPart(scene, t, "Ground", Mesh::Box(), theme.ground, {0, -1, 50}, {420, 2, 420});
  ground.SetTag("Ground");
  ground.AddComponent<BoxCollider>();
  ground.GetComponent<MeshRenderer>()->castShadows = false;
  // The field of battle reads as a lighter band running away from the board.
  const Color field = Shade(theme.ground, 0.08f);
  GroundPart(scene, t, "Field", Mesh::Box(), field, {0, 0.005f, 70}, {56, 0.01f, 150});
  RandomEngine random(1000u + static_cast<uint64_t>(themeIndex));
  // Its own stream, so the props keep the places they had before the field had a pattern.
  RandomEngine fieldRandom(5000u + static_cast<uint64_t>(themeIndex));
  FieldPattern(scene, t, theme, fieldRandom, field);
  for (int i = 0; i < 26; ++i) {
    const float x = random.Range(-110.0f, 110.0f), z = random.Range(-60.0f, 200.0f);
    const float s = random.Range(5.0f, 16.0f);
    GameObject& patch = MeshPart(scene, t, "Patch", Mesh::Cylinder(), theme.groundAccent,
                                 {x, 0.004f, z}, {s, 0.01f, s * random.Range(0.6f, 1.0f)});
    patch.GetComponent<MeshRenderer>()->castShadows = false;
  }
  GameObject& props = scene.CreateObject("Props", &t);
  int placed = 0;
  for (int attempt = 0; placed < theme.propCount && attempt < theme.propCount * 20; ++attempt) {
    const float x = random.Range(-75.0f, 75.0f), z = random.Range(-35.0f, 175.0f);
    if (!Free(x, z) || theme.props.empty()) continue;
    const std::string& kind = theme.props[random.Range(0, static_cast<int>(theme.props.size()))];
    const float turn = random.Range(0.0f, 360.0f);  // before the scale: see the blotches
    BuildProp(scene, props.transform(), kind, {x, 0, z}, turn, random.Range(0.8f, 1.5f), theme);
    ++placed;
  }
  AmbienceController& ambience = env.AddComponent<AmbienceController>();
  ambience.fogColor = theme.fog;
  ambience.ambient = Color::Lerp(theme.skyHorizon, Color(0.5f, 0.52f, 0.58f), 0.45f);
  ambience.sunColor = theme.sun;
  ambience.sun = sun;
  env.SetActive(false);
  return env;
}
