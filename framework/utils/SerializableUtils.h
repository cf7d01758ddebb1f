#pragma once
// Serializable vector and rotation records with a fixed text form: "[x, y, z]" and "[x, y, z, w]",
// each number in the shortest form that reads back as the same float ("1", "0.5", "1E+20" style as
// the general format gives), with '.' as the decimal separator whatever the machine's locale.
#include "engine/core/Math.h"

#include <string>

namespace Template::Scripts::Utils::SerializableUtils {

struct SerializableVector3 {
  float x = 0, y = 0, z = 0;
  SerializableVector3() = default;
  SerializableVector3(float rX, float rY, float rZ) : x(rX), y(rY), z(rZ) {}
  SerializableVector3(const engine::Vector3& v) : x(v.x), y(v.y), z(v.z) {}
  operator engine::Vector3() const { return {x, y, z}; }
  std::string ToString() const;
  bool operator==(const SerializableVector3&) const = default;
};

struct SerializableQuaternion {
  float x = 0, y = 0, z = 0, w = 1;
  SerializableQuaternion() = default;
  SerializableQuaternion(float rX, float rY, float rZ, float rW) : x(rX), y(rY), z(rZ), w(rW) {}
  // glm stores (w, x, y, z); the record keeps x, y, z, w, component by component.
  SerializableQuaternion(const engine::Quaternion& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
  operator engine::Quaternion() const { return engine::Quaternion(w, x, y, z); }
  std::string ToString() const;
  bool operator==(const SerializableQuaternion&) const = default;
};

// A float's default text form as the records print it.
std::string FloatText(float f);

}  // namespace Template::Scripts::Utils::SerializableUtils
