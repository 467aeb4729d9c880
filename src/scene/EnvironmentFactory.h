#pragma once
#include <memory>
#include <string>

#include "platform/core/Ref.h"
#include "scene/GameData.h"

class Scene;
class GameObject;
class Transform;
class Light;
class SkyMaterial;

// The look of a level design: the ground with its palette, props scattered around the
// battlefield (never on the board or the field of battle), and the sky.
class EnvironmentFactory {
 public:
  // The environment of one theme, inactive; its ground is the landing surface ("Ground").
  static GameObject& BuildEnvironment(Scene& scene, const GameData::Theme& theme, int themeIndex,
                                      Ref<Light> sun);
  static std::shared_ptr<SkyMaterial> Sky(const GameData::Theme& theme);
  static GameObject& BuildProp(Scene& scene, Transform& parent, const std::string& kind,
                               Vector3 position, float yaw, float size,
                               const GameData::Theme& theme);
};
