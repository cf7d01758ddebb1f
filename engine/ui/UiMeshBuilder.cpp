#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {

void UiMeshBuilder::Reset() {
  draw_.vertices.clear();
  draw_.indices.clear();
  draw_.batches.clear();
  bitmap_ = nullptr;
  bitmapSet_ = false;
}

void UiMeshBuilder::BeginElement(const Matrix4x4& localToDraw, float alpha, bool flatten) {
  matrix_ = localToDraw;
  alpha_ = alpha;
  flatten_ = flatten;
}

void UiMeshBuilder::SetBitmap(const Bitmap* bitmap) {
  if (bitmapSet_ && bitmap == bitmap_) return;
  bitmap_ = bitmap;
  bitmapSet_ = true;
  const auto first = static_cast<std::uint32_t>(draw_.indices.size());
  if (!draw_.batches.empty() && draw_.batches.back().indexCount == 0)
    draw_.batches.back().bitmap = bitmap;  // an empty batch is reused rather than left behind
  else if (!draw_.batches.empty() && draw_.batches.back().bitmap == bitmap)
    return;
  else
    draw_.batches.push_back(UiBatch{bitmap, first, 0});
}

void UiMeshBuilder::EnsureBatch() {
  if (draw_.batches.empty()) draw_.batches.push_back(UiBatch{bitmap_, static_cast<std::uint32_t>(draw_.indices.size()), 0});
}

std::uint32_t UiMeshBuilder::Vertex(Vector2 local, Vector2 uv, const Color& color) {
  Vector3 p = Vector3(matrix_ * Vector4(local, 0.f, 1.f));
  if (flatten_) p.z = 0.f;
  Color c = color;
  c.a *= alpha_;
  draw_.vertices.push_back(UiVertex{p, uv, c});
  return static_cast<std::uint32_t>(draw_.vertices.size() - 1);
}

void UiMeshBuilder::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  EnsureBatch();
  draw_.indices.push_back(a);
  draw_.indices.push_back(b);
  draw_.indices.push_back(c);
  draw_.batches.back().indexCount += 3;
}

void UiMeshBuilder::Quad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color) {
  if (!(max.x > min.x) || !(max.y > min.y)) return;
  const std::uint32_t a = Vertex(min, uvMin, color);
  const std::uint32_t b = Vertex({max.x, min.y}, {uvMax.x, uvMin.y}, color);
  const std::uint32_t c = Vertex(max, uvMax, color);
  const std::uint32_t d = Vertex({min.x, max.y}, {uvMin.x, uvMax.y}, color);
  Triangle(a, b, c);
  Triangle(a, c, d);
}

}  // namespace engine::ui
