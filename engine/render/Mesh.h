#pragma once
// Triangle meshes: vertex positions, normals, texture coordinates and triangle indices, with the
// local bounding box. The built-in primitives are made once per process and shared by everyone
// who names them; treat them as read-only.
//
// Triangles wind clockwise seen from the side their normal points to (the left-handed convention):
// for a triangle (a, b, c), cross(b − a, c − a) points out of the front face.
#include "engine/content/Asset.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::content {
class FieldTable;
}

namespace engine {

enum class PrimitiveType {
  Cube,      // "box": 1×1×1 around the origin
  Sphere,    // diameter 1
  Capsule,   // height 2 along Y, radius 0.5
  Cylinder,  // height 2 along Y, radius 0.5
  Plane,     // 10×10 in XZ, facing +Y
  Quad,      // 1×1 in XY, facing −Z
};

// Content names of the primitives: "box", "sphere", "capsule", "cylinder", "plane", "quad"
// ("cube" is read as "box" too).
std::optional<PrimitiveType> PrimitiveFromName(std::string_view name);
std::string_view PrimitiveName(PrimitiveType type);

class Mesh : public Asset {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}
  // Content form: { "type": "engine::Mesh", "fields": { "vertices": [[x, y, z], …],
  // "triangles": [i, …], "normals": […] (recalculated when absent), "uv": [[u, v], …] } }.
  static const content::FieldTable& Fields();
  void OnLoaded() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const std::vector<Vector3>& vertices() const { return vertices_; }
  // Replaces the positions and recalculates the bounds.
  void SetVertices(std::vector<Vector3> vertices);
  const std::vector<Vector3>& normals() const { return normals_; }
  void SetNormals(std::vector<Vector3> normals) {
    normals_ = std::move(normals);
    ++version_;
  }
  // Exchange the positions (bounds recalculated) or the normals with `other`: a mesh rebuilt every
  // frame gets its new lists and hands back the old storage to be filled next time.
  void SwapVertices(std::vector<Vector3>& other);
  void SwapNormals(std::vector<Vector3>& other) {
    normals_.swap(other);
    ++version_;
  }
  const std::vector<Vector2>& uv() const { return uv_; }
  void SetUV(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    ++version_;
  }
  // Three indices per triangle. Indices outside the vertex list are refused with an error.
  const std::vector<std::uint32_t>& triangles() const { return triangles_; }
  void SetTriangles(std::vector<std::uint32_t> triangles);
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

  // Axis-aligned box around the vertices, in the mesh's own space.
  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }
  void RecalculateBounds();
  // Area-weighted vertex normals from the triangles.
  void RecalculateNormals();
  void Clear();
  // Grows whenever a list is set, swapped, recalculated or cleared, so that a copy of the contents
  // (the renderer's GPU buffers) knows it is stale even when the storage stayed where it was.
  std::uint64_t version() const { return version_; }

  // The shared built-in mesh of a primitive type, made on first use.
  static Mesh& Primitive(PrimitiveType type);
  // The primitive type when this mesh is one of the shared built-ins.
  std::optional<PrimitiveType> primitiveType() const { return primitive_; }

 private:
  std::string name_;
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<std::uint32_t> triangles_;
  Bounds bounds_;
  std::optional<PrimitiveType> primitive_;
  std::uint64_t version_ = 0;
};

}  // namespace engine
