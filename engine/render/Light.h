#pragma once
// A light source: what kind, its colour and intensity, and how it casts shadows. Content fields:
// type (also "lightType": in a scene's component object "type" names the component), color,
// intensity, shadows ("None", "Hard", "Soft"), range, spotAngle.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine::content {
class FieldTable;
}

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
 public:
  Light() = default;
  static const content::FieldTable& Fields();

  LightType type() const { return type_; }
  void SetType(LightType t) { type_ = t; }
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  float intensity() const { return intensity_; }
  void SetIntensity(float i) { intensity_ = i; }
  LightShadows shadows() const { return shadows_; }
  void SetShadows(LightShadows s) { shadows_ = s; }
  // Reach of point and spot lights in world units, and the spot cone's full angle in degrees.
  float range() const { return range_; }
  void SetRange(float r) { range_ = r; }
  float spotAngle() const { return spotAngle_; }
  void SetSpotAngle(float degrees) { spotAngle_ = degrees; }

 private:
  LightType type_ = LightType::Directional;
  Color color_ = Color::white();
  float intensity_ = 1.f;
  LightShadows shadows_ = LightShadows::Soft;
  float range_ = 10.f;
  float spotAngle_ = 30.f;
};

}  // namespace engine
