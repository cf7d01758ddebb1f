#include "game/helicopter/HelicopterRopeHandler.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Project::Scripts::Helicopter {

void HelicopterRopeHandler::StartRopes() {
  for (engine::MeshRenderer* r : gameObject().GetComponentsInChildren<engine::MeshRenderer>()) {
    engine::Material& m = r->material();  // this renderer's own instance
    engine::Color c = m.GetColor(Color);
    c.a = 1.f;
    m.SetColor(Color, c);
  }
}

}  // namespace Project::Scripts::Helicopter
