/*
 * Creates a named child object with a local pose and a mesh renderer and returns it; the colour
 * form only finds a paint material and passes everything on.
 */
#include "scene/MeshPart.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "scene/CardFactory.h"

GameObject& MeshPart(Scene& scene, Transform& parent, const char* name, std::shared_ptr<Mesh> mesh,
                     Color color, Vector3 position, Vector3 scale, Vector3 euler) {
  // The paint material's type selects the overload below; passing `color` itself would call this
  // same function again without end.
  return MeshPart(scene, parent, name, std::move(mesh), CardFactory::Paint(color), position, scale,
                  euler);
}

GameObject& MeshPart(Scene& scene, Transform& parent, const char* name, std::shared_ptr<Mesh> mesh,
                     std::shared_ptr<Material> material, Vector3 position, Vector3 scale,
                     Vector3 euler) {
  GameObject& g = scene.CreateObject(name, &parent);
  g.transform().SetLocalPosition(position);
  g.transform().SetLocalScale(scale);
  g.transform().SetLocalEulerAngles(euler);
  g.AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
  return g;
}
