#include "engine/render/Light.h"

#include "engine/render/ContentForms.h"

namespace engine {

const content::FieldTable& Light::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Light>({
      // "lightType", not "type": in content a component's "type" key names the component.
      Property("lightType", &Light::type, &Light::SetType),
      Property("color", &Light::color, &Light::SetColor),
      Property("intensity", &Light::intensity, &Light::SetIntensity),
      Property("shadows", &Light::shadows, &Light::SetShadows),
      Property("range", &Light::range, &Light::SetRange),
      Property("spotAngle", &Light::spotAngle, &Light::SetSpotAngle),
  });
  return table;
}

}  // namespace engine
