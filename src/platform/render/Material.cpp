#include "platform/render/Material.h"

std::shared_ptr<Material> Material::Create(Color color, Color emissive, std::string name) {
  auto m = std::make_shared<Material>();
  m->color = color;
  m->emissive = emissive;
  m->name = std::move(name);
  // A colour that is not fully opaque is meant to be seen through.
  m->transparent = color.a < 0.999f;
  return m;
}
