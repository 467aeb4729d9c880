#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

class LodGroup;
template <class T>
class RenderRegistry;

// Draws a mesh with the object's world transform.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat)
      : mesh(std::move(m)), material(std::move(mat)) {}

  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  bool castShadows = true;
  bool receiveShadows = true;
  // The figure this is a part of, and the group's levels it is drawn at (bit i: level i);
  // without a group it is drawn whatever the size. Set through LodGroup::Add.
  Ref<LodGroup> lodGroup;
  uint8_t lodLevels = 0xFF;

  void SetMaterial(std::shared_ptr<Material> m) { material = std::move(m); }

  ~MeshRenderer() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderRegistry<MeshRenderer>;
  // Slot in the registry's list; -1 means not listed.
  int registryIndex_ = -1;
};
