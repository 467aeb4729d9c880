/*
 * Advances a damped spring by one time step, with the caller holding the velocity between calls.
 */
#include "platform/math/Mathf.h"

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  if (deltaTime <= 0.0f) return current;
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Cubic approximation of e^-x, accurate enough for the spring and cheap.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTo = target;
  // Limits the distance the spring sees: maxSpeed 10 and smoothTime 0.5 cap it at 5.
  const float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the original target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    // Since output now equals originalTo, this sets the velocity to zero and the spring rests.
    velocity = (output - originalTo) / deltaTime;
  }
  return output;
}
