#pragma once
#include <memory>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

class GameObject;
class Material;
class Mesh;
class Scene;
class Transform;

// A child object showing one primitive mesh in one colour at a local pose: the
// brick every model of the game is built from. Colours share one material each.
GameObject& MeshPart(Scene& scene, Transform& parent, const char* name, std::shared_ptr<Mesh> mesh,
                     Color color, Vector3 position, Vector3 scale, Vector3 euler = {});
// The same with a material of its own (a glow, a see-through tint) in place of a paint colour.
GameObject& MeshPart(Scene& scene, Transform& parent, const char* name, std::shared_ptr<Mesh> mesh,
                     std::shared_ptr<Material> material, Vector3 position, Vector3 scale,
                     Vector3 euler = {});
