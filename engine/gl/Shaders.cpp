#include "engine/gl/Shaders.h"

#include "engine/gl/GlHeaders.h"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

namespace engine::gl {

#ifdef __EMSCRIPTEN__
const char* const kShaderPrelude =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
const char* const kShaderPrelude = "#version 330 core\n";
#endif

namespace {

const char* kLitVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uShadowNormalOffset;  // world units along the normal, against shadow acne
out vec3 vNormal;
out vec4 vShadow;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = uNormalMatrix * aNormal;
  float len = length(n);
  vNormal = n;
  vShadow = uLightViewProjection * vec4(world.xyz + (len > 1e-6 ? n / len : vec3(0.0)) * uShadowNormalOffset, 1.0);
  gl_Position = uViewProjection * world;
}
)";

const char* kLitFragment = R"(in vec3 vNormal;
in vec4 vShadow;
uniform vec4 uColor;
uniform float uAlphaCutoff;  // below 0: no alpha test
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uLightCount;
uniform vec3 uLightDirection[4];  // the way the light travels, unit length
uniform vec3 uLightColor[4];      // colour × intensity
uniform int uShadowLight;         // the light the shadow map belongs to, −1 for none
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform float uShadowBias;
uniform int uShadowRadius;        // 0: one tap; r > 0: four taps r/2 texels out on the diagonals
uniform bool uReceiveShadows;
out vec4 fragColor;

// The share of light that reaches this point. Each tap of the shadow sampler compares and filters
// the four texels around it in the hardware, so four taps a texel apart on the diagonals give a
// smooth 4×4-texel penumbra for the price of four.
float lit() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float z = p.z - uShadowBias;
  if (uShadowRadius <= 0) return textureLod(uShadowMap, vec3(p.xy, z), 0.0);
  vec2 d = 0.5 * float(uShadowRadius) * uShadowTexel;
  return 0.25 * (textureLod(uShadowMap, vec3(p.xy + vec2(-d.x, -d.y), z), 0.0) +
                 textureLod(uShadowMap, vec3(p.xy + vec2(d.x, -d.y), z), 0.0) +
                 textureLod(uShadowMap, vec3(p.xy + vec2(-d.x, d.y), z), 0.0) +
                 textureLod(uShadowMap, vec3(p.xy + vec2(d.x, d.y), z), 0.0));
}

void main() {
#ifdef ALPHA_TEST
  if (uAlphaCutoff >= 0.0 && uColor.a < uAlphaCutoff) discard;
#endif
  float len = length(vNormal);
  vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0, 1.0, 0.0);
  vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  for (int i = 0; i < uLightCount; ++i) {
    float lambert = max(dot(n, -uLightDirection[i]), 0.0);
    if (lambert > 0.0 && i == uShadowLight && uReceiveShadows) lambert *= lit();
    light += uLightColor[i] * lambert;
  }
  fragColor = vec4(uColor.rgb * light, uColor.a);
}
)";

const char* kDepthVertex = R"(layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

const char* kDepthFragment = R"(void main() {}
)";

GLuint Compile(GLenum stage, const char* source, const char* name) {
  GLuint shader = glCreateShader(stage);
  const char* parts[2] = {kShaderPrelude, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  glDeleteShader(shader);
  throw std::runtime_error(fmt::format("{} {} shader: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                                       log.data()));
}

}  // namespace

Program::Program(const char* vertexSource, const char* fragmentSource, const char* name) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name);
  GLuint fs = 0;
  try {
    fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return;
  GLint length = 0;
  glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(id_, static_cast<GLsizei>(log.size()), nullptr, log.data());
  glDeleteProgram(id_);
  throw std::runtime_error(fmt::format("{} program: {}", name, log.data()));
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

void Program::Use() const { glUseProgram(id_); }

int Program::Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

LitProgram::LitProgram(bool alphaTest)
    : program(kLitVertex, alphaTest ? (std::string("#define ALPHA_TEST 1\n") + kLitFragment).c_str() : kLitFragment,
              alphaTest ? "lit cutout" : "lit") {
  model = program.Uniform("uModel");
  normalMatrix = program.Uniform("uNormalMatrix");
  viewProjection = program.Uniform("uViewProjection");
  lightViewProjection = program.Uniform("uLightViewProjection");
  shadowNormalOffset = program.Uniform("uShadowNormalOffset");
  color = program.Uniform("uColor");
  alphaCutoff = program.Uniform("uAlphaCutoff");
  ambientSky = program.Uniform("uAmbientSky");
  ambientGround = program.Uniform("uAmbientGround");
  lightCount = program.Uniform("uLightCount");
  lightDirection = program.Uniform("uLightDirection");
  lightColor = program.Uniform("uLightColor");
  shadowLight = program.Uniform("uShadowLight");
  shadowMap = program.Uniform("uShadowMap");
  shadowTexel = program.Uniform("uShadowTexel");
  shadowBias = program.Uniform("uShadowBias");
  shadowRadius = program.Uniform("uShadowRadius");
  receiveShadows = program.Uniform("uReceiveShadows");
}

DepthProgram::DepthProgram() : program(kDepthVertex, kDepthFragment, "shadow depth") {
  model = program.Uniform("uModel");
  lightViewProjection = program.Uniform("uLightViewProjection");
}

}  // namespace engine::gl
