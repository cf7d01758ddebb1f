#pragma once
// Collects the triangles of a canvas's elements into its draw list: each element adds vertices in
// its local space, which the builder takes to the canvas's draw space with the element's matrix,
// multiplying in the canvas groups' alpha, and starting a new batch whenever the bitmap changes.
#include "engine/core/Math.h"
#include "engine/ui/UiDrawList.h"

#include <cstdint>

namespace engine::ui {

class UiMeshBuilder {
 public:
  explicit UiMeshBuilder(UiCanvasDraw& draw) : draw_(draw) {}

  // Clears the lists (keeping their storage).
  void Reset();
  // The matrix, alpha and flattening (overlay: z = 0) for the next element's vertices.
  void BeginElement(const Matrix4x4& localToDraw, float alpha, bool flatten);
  // The bitmap of the following triangles (nullptr: untextured).
  void SetBitmap(const Bitmap* bitmap);

  std::uint32_t Vertex(Vector2 local, Vector2 uv, const Color& color);
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // A quad: min/max in local space, uv bottom-left / top-right.
  void Quad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color);

  std::size_t vertexCount() const { return draw_.vertices.size(); }

 private:
  void EnsureBatch();
  UiCanvasDraw& draw_;
  Matrix4x4 matrix_{1.f};
  float alpha_ = 1.f;
  bool flatten_ = false;
  const Bitmap* bitmap_ = nullptr;
  bool bitmapSet_ = false;
};

}  // namespace engine::ui
