#pragma once
// Conversions between our math types and Bullet's. Only physics sources and the physics
// library's other private headers (*Internal.h) include this: no public header sees Bullet.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

inline btVector3 ToBullet(Vector3 v) {
  return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBullet(Quaternion q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Vector3 FromBullet(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBullet(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform MakeTransform(Vector3 p, Quaternion q) {
  return btTransform(ToBullet(q), ToBullet(p));
}
