#pragma once
#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

template <class T>
class RenderRegistry;

enum class LightShadows { None, Soft };

// A directional light shining along its transform's +z (the sun). The first
// enabled light with shadows casts them over the main camera's view.
class Light : public Component {
 public:
  Color color = Color(1.0f, 0.96f, 0.88f);
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.6f;  // 1: shadowed areas get ambient light only
  uint32_t cullingMask = 0xFFFFFFFFu;

  Vector3 direction() const;

  ~Light() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderRegistry<Light>;
  int registryIndex_ = -1;
};
