#include "engine/gl/UiPass.h"

#include "engine/core/Log.h"
#include "engine/gl/GlHeaders.h"
#include "engine/gl/Shaders.h"
#include "engine/gl/Textures.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace engine::gl {

namespace {

const char* kUiVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Alpha8 textures are swizzled to (1, 1, 1, coverage), so one multiply serves both formats.
const char* kUiFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Lists unseen for this many frames lose their buffers; bitmaps unseen this long lose their texture.
constexpr std::uint64_t kListFrames = 2;
constexpr std::uint64_t kTextureFrames = 120;

}  // namespace

UiPass::UiPass(Source source) : source_(source ? std::move(source) : Source(&ui::CollectCanvasDraws)) {
  program_ = std::make_unique<Program>(kUiVertex, kUiFragment, "interface");
  viewProjectionUniform_ = program_->Uniform("uViewProjection");
  textureUniform_ = program_->Uniform("uTexture");
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
}

UiPass::~UiPass() {
  for (auto& [draw, list] : lists_) {
    glDeleteVertexArrays(1, &list.vertexArray);
    glDeleteBuffers(1, &list.vertexBuffer);
    glDeleteBuffers(1, &list.indexBuffer);
  }
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.texture);
  glDeleteTextures(1, &white_);
}

void UiPass::BeginFrame(World& world, int width, int height) {
  ++frame_;
  drawCalls_ = 0;
  canvasesDrawn_ = 0;
  draws_.clear();
  camerasDrawn_.clear();
  if (!source_) return;
  source_(world, width, height, draws_);
  // Laying text out can add glyphs to a font's atlas and grow it, which moves the texture
  // coordinates of glyphs laid out earlier in the same pass. When any bitmap changed since it was
  // last uploaded, collect once more: canvases whose atlas grew are rebuilt, the rest cost a check.
  bool changed = false;
  for (const ui::UiCanvasDraw* d : draws_)
    for (const ui::UiBatch& b : d->batches) {
      if (!b.bitmap) continue;
      auto it = textures_.find(b.bitmap->id());
      changed = changed || it == textures_.end() || it->second.version != b.bitmap->version();
    }
  if (!changed) return;
  draws_.clear();
  source_(world, width, height, draws_);
}

void UiPass::DrawInCamera(const CameraPass& pass) {
  camerasDrawn_.push_back(&pass.camera);
  for (const ui::UiCanvasDraw* d : draws_) {
    if (d->space == ui::UiSpace::World || (d->space == ui::UiSpace::Camera && d->camera == &pass.camera))
      Draw(*d, pass.viewProjection, true);
  }
}

void UiPass::DrawOverlay(const FrameView&) {
  for (const ui::UiCanvasDraw* d : draws_) {
    const bool cameraDrawn = d->space == ui::UiSpace::Camera && d->camera &&
                             std::find(camerasDrawn_.begin(), camerasDrawn_.end(), d->camera) != camerasDrawn_.end();
    if (d->space == ui::UiSpace::Overlay || (d->space == ui::UiSpace::Camera && !cameraDrawn))
      Draw(*d, d->viewProjection, false);
  }
  Sweep();
}

void UiPass::Draw(const ui::UiCanvasDraw& draw, const Matrix4x4& viewProjection, bool depthTested) {
  if (draw.batches.empty() || draw.indices.empty()) return;
  GpuList* list = Upload(draw);
  if (!list) return;
  program_->Use();
  glUniformMatrix4fv(viewProjectionUniform_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1i(textureUniform_, 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);  // mirrored and rotated elements stay visible
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (depthTested) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glBindVertexArray(list->vertexArray);
  for (const ui::UiBatch& b : draw.batches) {
    if (b.indexCount == 0) continue;
    glBindTexture(GL_TEXTURE_2D, TextureOf(b.bitmap));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(b.firstIndex) * sizeof(std::uint32_t)));
    ++drawCalls_;
  }
  ++canvasesDrawn_;
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
}

UiPass::GpuList* UiPass::Upload(const ui::UiCanvasDraw& draw) {
  GpuList& list = lists_[&draw];
  const bool fresh = list.vertexArray == 0;
  if (fresh) {
    glGenVertexArrays(1, &list.vertexArray);
    glGenBuffers(1, &list.vertexBuffer);
    glGenBuffers(1, &list.indexBuffer);
    glBindVertexArray(list.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, list.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list.indexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(ui::UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ui::UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ui::UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ui::UiVertex, color)));
    glBindVertexArray(0);
  }
  // A list seen again after a gap, or grown or shrunk without a new version, is uploaded anyway:
  // a list at a reused address must never draw another canvas's geometry.
  const bool changed = fresh || list.version != draw.version || list.vertexCount != draw.vertices.size() ||
                       list.indexCount != draw.indices.size() || list.lastFrame + 1 < frame_;
  list.lastFrame = frame_;
  if (changed) {
    list.version = draw.version;
    list.vertexCount = draw.vertices.size();
    list.indexCount = draw.indices.size();
    // The GPU must never read past the buffers: every index names a vertex, every batch lies inside.
    list.valid = std::all_of(draw.indices.begin(), draw.indices.end(),
                             [&](std::uint32_t i) { return i < draw.vertices.size(); }) &&
                 std::all_of(draw.batches.begin(), draw.batches.end(), [&](const ui::UiBatch& b) {
                   return static_cast<std::size_t>(b.firstIndex) + b.indexCount <= draw.indices.size();
                 });
    if (!list.valid) {
      log::error("interface draw list (sorting order {}) names vertices or indices it does not have: not drawn",
                 draw.sortingOrder);
      return nullptr;
    }
    glBindBuffer(GL_ARRAY_BUFFER, list.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.vertices.size() * sizeof(ui::UiVertex)),
                 draw.vertices.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(list.vertexArray);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.indices.size() * sizeof(std::uint32_t)),
                 draw.indices.data(), GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
  }
  return list.valid ? &list : nullptr;
}

unsigned UiPass::TextureOf(const ui::Bitmap* bitmap) {
  if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0) return white_;
  const std::size_t bytes = static_cast<std::size_t>(bitmap->width()) * static_cast<std::size_t>(bitmap->height()) *
                            static_cast<std::size_t>(bitmap->bytesPerPixel());
  if (bitmap->pixels().size() < bytes) return white_;
  GpuTexture& t = textures_[bitmap->id()];
  t.lastFrame = frame_;
  if (t.texture != 0 && t.version == bitmap->version()) return t.texture;
  const bool alpha = bitmap->format() == ui::Bitmap::Format::Alpha8;
  if (t.texture == 0) {
    t.texture = NewSmoothTexture();
#ifndef __EMSCRIPTEN__
    if (alpha) {
      const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
#endif
  } else {
    glBindTexture(GL_TEXTURE_2D, t.texture);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
  // WebGL 2 has no texture swizzle: coverage goes up as (1, 1, 1, coverage) texels instead.
  const std::uint8_t* pixels = bitmap->pixels().data();
  if (alpha) {
    expanded_.resize(bytes * 4);
    for (std::size_t i = 0; i < bytes; ++i) {
      expanded_[4 * i] = expanded_[4 * i + 1] = expanded_[4 * i + 2] = 255;
      expanded_[4 * i + 3] = pixels[i];
    }
    pixels = expanded_.data();
  }
  const GLenum format = GL_RGBA;
  const GLenum internalFormat = GL_RGBA8;
#else
  const std::uint8_t* pixels = bitmap->pixels().data();
  const GLenum format = alpha ? GL_RED : GL_RGBA;
  const GLenum internalFormat = alpha ? GL_R8 : GL_RGBA8;
#endif
  // Rows are bottom-up in the bitmap as in GL: row 0 is texture coordinate 0.
  if (t.width == bitmap->width() && t.height == bitmap->height())
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bitmap->width(), bitmap->height(), format, GL_UNSIGNED_BYTE, pixels);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, bitmap->width(), bitmap->height(), 0, format, GL_UNSIGNED_BYTE,
                 pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  t.width = bitmap->width();
  t.height = bitmap->height();
  t.version = bitmap->version();
  return t.texture;
}

void UiPass::Sweep() {
  for (auto it = lists_.begin(); it != lists_.end();) {
    if (it->second.lastFrame + kListFrames < frame_) {
      glDeleteVertexArrays(1, &it->second.vertexArray);
      glDeleteBuffers(1, &it->second.vertexBuffer);
      glDeleteBuffers(1, &it->second.indexBuffer);
      it = lists_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.lastFrame + kTextureFrames < frame_) {
      glDeleteTextures(1, &it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gl

namespace engine::gl {

void RegisterUiPass() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterRenderFeature([] { return std::make_unique<UiPass>(&ui::CollectCanvasDraws); });
  });
}

}  // namespace engine::gl
