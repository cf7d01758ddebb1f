#include "engine/gl/PostPass.h"

#include "engine/gl/GlHeaders.h"
#include "engine/gl/Shaders.h"

#include <algorithm>
#include <stdexcept>

namespace engine::gl {

namespace {

// One triangle over the whole viewport, from the vertex index alone.
const char* kPostVertex = R"(out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Edge smoothing. The luma of the pixel and its four diagonal neighbours tells flat areas (kept as
// they are, five reads) from edges; across an edge the gradient's perpendicular is the edge's
// direction, and two then four reads along it blend the stair steps away. The wider blend is kept
// unless it brings in a colour outside the neighbourhood's range (a thin line or a corner).
const char* kPostFragment = R"(in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;  // one texel of the source in texture coordinates
uniform bool uSmooth;  // false: the source stretched, bilinear
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 m = texture(uSource, vUv).rgb;
  if (!uSmooth) {
    fragColor = vec4(m, 1.0);
    return;
  }
  float lnw = luma(texture(uSource, vUv + vec2(-uTexel.x, uTexel.y)).rgb);
  float lne = luma(texture(uSource, vUv + uTexel).rgb);
  float lsw = luma(texture(uSource, vUv - uTexel).rgb);
  float lse = luma(texture(uSource, vUv + vec2(uTexel.x, -uTexel.y)).rgb);
  float lm = luma(m);
  float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
  if (hi - lo < max(0.04, hi * 0.125)) {
    fragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lne + lse) - (lnw + lsw));
  float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
  float inv = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * inv, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uSource, vUv - dir * (1.0 / 6.0)).rgb + texture(uSource, vUv + dir * (1.0 / 6.0)).rgb);
  vec3 b = 0.5 * a + 0.25 * (texture(uSource, vUv - dir * 0.5).rgb + texture(uSource, vUv + dir * 0.5).rgb);
  float lb = luma(b);
  fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";

}  // namespace

PostPass::PostPass() { CreateObjects(); }

PostPass::~PostPass() { FreeObjects(); }

void PostPass::CreateObjects() {
  program_ = std::make_unique<Program>(kPostVertex, kPostFragment, "edge smoothing");
  sourceUniform_ = program_->Uniform("uSource");
  texelUniform_ = program_->Uniform("uTexel");
  smoothUniform_ = program_->Uniform("uSmooth");
  glGenVertexArrays(1, &vertexArray_);
}

void PostPass::FreeTarget() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

void PostPass::FreeObjects() {
  FreeTarget();
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  vertexArray_ = 0;
  program_.reset();
}

void PostPass::Begin(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (framebuffer_ == 0 || width != width_ || height != height_) {
    FreeTarget();
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      FreeTarget();
      throw std::runtime_error("the scene's framebuffer is incomplete");
    }
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
}

void PostPass::Present(unsigned framebuffer, const PixelRect& rect, bool smooth) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(rect.x, rect.y, rect.width, rect.height);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  program_->Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glUniform1i(sourceUniform_, 0);
  glUniform1i(smoothUniform_, smooth ? 1 : 0);
  glUniform2f(texelUniform_, 1.f / static_cast<float>(width_), 1.f / static_cast<float>(height_));
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

}  // namespace engine::gl
