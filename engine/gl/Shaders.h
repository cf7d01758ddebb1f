#pragma once
// The renderer's shader programs (GLSL 3.30 core, or ES 3.00 in the browser): the lit surface shader (Lambert with a
// hemisphere ambient, directional lights, one shadow map with PCF) and the depth-only shader of
// the shadow pass. A compile or link failure throws std::runtime_error with the driver's log.
#include <string>

namespace engine::gl {

// What every shader source is compiled after, chosen when the engine is built: GLSL 3.30 core on
// the desktop, GLSL ES 3.00 at high precision in the browser (WebGL 2). The sources themselves are
// one text for both, written without a #version line.
extern const char* const kShaderPrelude;

// Most directional lights a surface is lit by (the brightest first).
inline constexpr int kMaxDirectionalLights = 4;

class Program {
 public:
  Program(const char* vertexSource, const char* fragmentSource, const char* name);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  unsigned id() const { return id_; }
  void Use() const;
  // −1 when the program has no such active uniform.
  int Uniform(const char* name) const;

 private:
  unsigned id_ = 0;
};

// Two variants of one source: without the alpha test, so that software rasterisers can test
// depth before shading (a shader that may discard is shaded first), and with it, for cutout
// materials only (made when one is first drawn).
struct LitProgram {
  explicit LitProgram(bool alphaTest = false);
  Program program;
  int model, normalMatrix, viewProjection, lightViewProjection, shadowNormalOffset;
  int color, alphaCutoff, ambientSky, ambientGround;
  int lightCount, lightDirection, lightColor;
  int shadowLight, shadowMap, shadowTexel, shadowBias, shadowRadius, receiveShadows;
};

struct DepthProgram {
  DepthProgram();
  Program program;
  int model, lightViewProjection;
};

}  // namespace engine::gl
