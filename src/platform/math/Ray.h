/*
 * Pairs a start point with a direction and finds points along it.
 */
#pragma once
#include "platform/math/Vector3.h"

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
