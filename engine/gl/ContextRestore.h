#pragma once
// The way back from a lost GL context (a browser page's WebGL context taken by the system, the
// GPU process restarted): every GPU object a renderer made — its programs, the scene's meshes, the
// interface's textures and glyph atlases, the shadow map, the scene's own target — went with the
// old context. A renderer made afresh on the restored context makes them all again: it compiles
// its programs at once and uploads each mesh, texture and atlas the next time the scene draws it,
// from the scene as it stands.
#include "engine/gl/Renderer.h"

#include <memory>

namespace engine::gl {

// Replaces `renderer` (made on the lost context; may be null) by a new one with the same settings
// and render scale, on the context current now. Throws std::runtime_error when the new context refuses the shaders.
void RecreateAfterContextLoss(std::unique_ptr<Renderer>& renderer);

}  // namespace engine::gl
