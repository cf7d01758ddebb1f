#include "engine/gl/PostPass.h"

#include "engine/gl/GlHeaders.h"
#include "engine/gl/Shaders.h"
#include "engine/gl/Textures.h"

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

// Edge smoothing, at the source's own size (texel fetches, no filtering: the cheapest reads a
// software rasteriser has). The luma of the pixel and its four diagonal neighbours tells an edge
// by its contrast and its direction by the gradient; across an edge the pixel is blended with its
// two neighbours along it, by as much as the contrast says. Flat areas keep their colour.
// Stretching (uSmooth false) reads the source once, bilinear.
const char* kPostFragment = R"(in vec2 vUv;
uniform sampler2D uSource;
uniform bool uSmooth;
uniform ivec2 uOrigin;  // the screen's corner in the target
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  if (!uSmooth) {
    fragColor = vec4(texture(uSource, vUv).rgb, 1.0);
    return;
  }
  ivec2 p = ivec2(gl_FragCoord.xy) - uOrigin;
  vec3 m = texelFetch(uSource, p, 0).rgb;
  float lnw = luma(texelFetch(uSource, p + ivec2(-1, 1), 0).rgb);
  float lne = luma(texelFetch(uSource, p + ivec2(1, 1), 0).rgb);
  float lsw = luma(texelFetch(uSource, p + ivec2(-1, -1), 0).rgb);
  float lse = luma(texelFetch(uSource, p + ivec2(1, -1), 0).rgb);
  float lm = luma(m);
  float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
  // Contrast under 0.04 is no edge; from 0.29 up the blend is whole.
  float w = clamp((hi - lo) * 4.0 - 0.16, 0.0, 1.0);
  // The gradient's larger component says across which axis the edge runs.
  vec2 g = abs(vec2((lne + lse) - (lnw + lsw), (lnw + lne) - (lsw + lse)));
  ivec2 axis = g.y >= g.x ? ivec2(1, 0) : ivec2(0, 1);
  vec3 along = 0.5 * (texelFetch(uSource, p - axis, 0).rgb + texelFetch(uSource, p + axis, 0).rgb);
  fragColor = vec4(mix(m, 0.5 * (m + along), w), 1.0);
}
)";

// An RGBA8 colour target of the given size, filtered linearly and clamped at its edges.
GLuint MakeColorTexture(int width, int height) {
  const GLuint texture = NewSmoothTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace

PostPass::PostPass() { CreateObjects(); }

PostPass::~PostPass() { FreeObjects(); }

void PostPass::CreateObjects() {
  program_ = std::make_unique<Program>(kPostVertex, kPostFragment, "edge smoothing");
  sourceUniform_ = program_->Uniform("uSource");
  originUniform_ = program_->Uniform("uOrigin");
  smoothUniform_ = program_->Uniform("uSmooth");
  glGenVertexArrays(1, &vertexArray_);
}

void PostPass::FreeTarget() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (smoothFramebuffer_) glDeleteFramebuffers(1, &smoothFramebuffer_);
  if (smoothColor_) glDeleteTextures(1, &smoothColor_);
  framebuffer_ = color_ = depth_ = smoothFramebuffer_ = smoothColor_ = 0;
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
    color_ = MakeColorTexture(width, height);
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

// One full-screen triangle reading `source`: smoothed (same size) or stretched bilinear.
void PostPass::Draw(unsigned source, bool smooth, int originX, int originY) {
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  program_->Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glUniform1i(sourceUniform_, 0);
  glUniform1i(smoothUniform_, smooth ? 1 : 0);
  glUniform2i(originUniform_, originX, originY);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void PostPass::Present(unsigned framebuffer, const PixelRect& rect, bool smooth, bool multisampledTarget) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  const bool same = width_ == rect.width && height_ == rect.height;
  if (smooth && same) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(rect.x, rect.y, rect.width, rect.height);
    Draw(color_, true, rect.x, rect.y);
    return;
  }
  // Stretched: smoothed first at the scene's own size (a share of the pixels), then stretched.
  unsigned sourceTexture = color_, sourceFramebuffer = framebuffer_;
  if (smooth) {
    MakeSmoothTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, smoothFramebuffer_);
    glViewport(0, 0, width_, height_);
    Draw(color_, true, 0, 0);
    sourceTexture = smoothColor_;
    sourceFramebuffer = smoothFramebuffer_;
  }
  if (!multisampledTarget) {
    // A blit is the cheapest stretch; it cannot write into a multisampled target.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, width_, height_, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height,
                      GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(rect.x, rect.y, rect.width, rect.height);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(rect.x, rect.y, rect.width, rect.height);
  Draw(sourceTexture, false, rect.x, rect.y);
}

void PostPass::MakeSmoothTarget() {
  if (smoothFramebuffer_) return;
  smoothColor_ = MakeColorTexture(width_, height_);
  glGenFramebuffers(1, &smoothFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, smoothFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, smoothColor_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("the smoothed scene's framebuffer is incomplete");
}

}  // namespace engine::gl
