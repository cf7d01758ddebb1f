#pragma once
// Texture set-up shared by the passes.
#include "engine/gl/GlHeaders.h"

namespace engine::gl {

// A new 2D texture, left bound, filtered linearly and clamped at its edges (render targets, the
// shadow map, the interface's bitmaps); the caller gives it its storage.
GLuint NewSmoothTexture();

}  // namespace engine::gl
