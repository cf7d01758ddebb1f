#include "engine/gl/ContextRestore.h"

#include "engine/gl/GlHeaders.h"

namespace engine::gl {

void RecreateAfterContextLoss(std::unique_ptr<Renderer>& renderer) {
  RenderSettings settings;
  RenderScale scale;  // pinned or where it had settled
  if (renderer) {
    settings = renderer->settings();
    scale = renderer->renderScale();
  }
  // Its names belong to the lost context: deleting them does nothing to the new one (at most an
  // error flag, cleared below).
  renderer.reset();
  while (glGetError() != GL_NO_ERROR) {
  }
  renderer = std::make_unique<Renderer>();
  renderer->settings() = settings;
  renderer->renderScale() = scale;
}

}  // namespace engine::gl
