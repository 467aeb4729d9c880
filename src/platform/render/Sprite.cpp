/*
 * Looks a sprite up by name by forwarding to the atlas.
 */
#include "platform/render/Sprite.h"

#include "platform/render/SpriteAtlas.h"

const Sprite* Sprite::Get(std::string_view name) {
  return SpriteAtlas::Find(name);
}
