#pragma once
#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

// A sinusoidal wobble of position, rotation and scale around the pose the object starts in:
// idle life for buttons, coins and hint arrows.
class OJig : public Component {
 public:
  float power = 0.1f;  // [0, 1]
  bool jigPosition = true;
  Vector3 positionJigAmount;
  float positionFrequency = 10;  // [0, 120]
  float positionTime = 0;
  bool jigRotation = true;
  Vector3 rotationJigAmount;  // degrees
  float rotationFrequency = 10;
  float rotationTime = 0;
  bool jigScale = true;
  Vector3 scaleJigAmount{0.1f, -0.1f, 0.1f};
  float scaleFrequency = 10;
  float scaleTime = 0;
  Vector3 basePosition;
  Quaternion baseRotation;
  Vector3 baseScale;
  float power1 = 0;

  void Start() override;
  void Update() override;
};
