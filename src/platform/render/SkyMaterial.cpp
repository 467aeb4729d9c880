/*
 * Fills a new shared sky with three gradient colours and a name, leaving exponent and sunGlow at
 * their defaults.
 */
#include "platform/render/SkyMaterial.h"

std::shared_ptr<SkyMaterial> SkyMaterial::Create(Color top, Color horizon, Color bottom,
                                                 std::string name) {
  auto s = std::make_shared<SkyMaterial>();
  s->topColor = top;
  s->horizonColor = horizon;
  s->bottomColor = bottom;
  s->name = std::move(name);
  return s;
}
