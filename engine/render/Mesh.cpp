#include "engine/render/Mesh.h"

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/FieldTable.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>

namespace engine {

namespace {

constexpr std::array<std::pair<std::string_view, PrimitiveType>, 6> kPrimitiveNames{{
    {"box", PrimitiveType::Cube},
    {"sphere", PrimitiveType::Sphere},
    {"capsule", PrimitiveType::Capsule},
    {"cylinder", PrimitiveType::Cylinder},
    {"plane", PrimitiveType::Plane},
    {"quad", PrimitiveType::Quad},
}};

// Collects vertices and triangles; every triangle is wound to face along its vertices' normals, so
// the shape code only says which corners belong together.
struct Builder {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<std::uint32_t> indices;

  std::uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& uv) {
    positions.push_back(p);
    normals.push_back(math::Normalized(n));
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
  }
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    Vector3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    if (glm::dot(face, face) < 1e-14f) return;  // collapsed at a pole
    if (glm::dot(face, normals[a] + normals[b] + normals[c]) < 0.f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // A surface of revolution about Y: each profile ring is (radius, y, normal in the radial/Y plane, v).
  struct Ring {
    float radius, y;
    Vector2 normal;  // (radial, y)
    float v;
  };
  void Lathe(const std::vector<Ring>& rings, int segments) {
    const std::uint32_t first = static_cast<std::uint32_t>(positions.size());
    const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);  // seam vertex repeated for uv
    for (const Ring& r : rings)
      for (int s = 0; s <= segments; ++s) {
        float a = 2.f * glm::pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        Vector3 dir(std::cos(a), 0.f, std::sin(a));
        Vertex(dir * r.radius + Vector3(0, r.y, 0), dir * r.normal.x + Vector3(0, r.normal.y, 0),
               {static_cast<float>(s) / static_cast<float>(segments), r.v});
      }
    for (std::uint32_t k = 0; k + 1 < rings.size(); ++k)
      for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        std::uint32_t a = first + k * stride + s;
        std::uint32_t b = first + (k + 1) * stride + s;
        Quad(a, b, b + 1, a + 1);
      }
  }
  // A flat disc of the given radius at height y facing `up` (+1 or −1).
  void Cap(float radius, float y, float up, int segments) {
    Vector3 n(0, up, 0);
    std::uint32_t centre = Vertex({0, y, 0}, n, {0.5f, 0.5f});
    std::uint32_t first = static_cast<std::uint32_t>(positions.size());
    for (int s = 0; s <= segments; ++s) {
      float a = 2.f * glm::pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) Triangle(centre, first + s, first + s + 1);
  }

  void Into(Mesh& mesh) {
    mesh.SetVertices(std::move(positions));
    mesh.SetNormals(std::move(normals));
    mesh.SetUV(std::move(uvs));
    mesh.SetTriangles(std::move(indices));
  }
};

constexpr int kSegments = 24;  // around Y
constexpr int kHalfRings = 8;  // per hemisphere

// Rings of a hemisphere of radius r whose centre sits at height cy, from its equator to its pole
// (up = +1) or from its pole to its equator (up = −1); v spans [v0, v1] in ring order.
std::vector<Builder::Ring> Hemisphere(float r, float cy, float up, float v0, float v1) {
  std::vector<Builder::Ring> rings;
  for (int i = 0; i <= kHalfRings; ++i) {
    int k = up > 0 ? i : kHalfRings - i;  // k = 0 at the equator
    float phi = 0.5f * glm::pi<float>() * static_cast<float>(k) / kHalfRings;
    float t = static_cast<float>(i) / kHalfRings;
    rings.push_back({r * std::cos(phi), cy + up * r * std::sin(phi), {std::cos(phi), up * std::sin(phi)},
                     v0 + (v1 - v0) * t});
  }
  return rings;
}

void MakeCube(Builder& b) {
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {1.f, -1.f}) {
      Vector3 n = axes[axis] * side;
      Vector3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
      Vector3 c = n * 0.5f;
      std::uint32_t i00 = b.Vertex(c - 0.5f * u - 0.5f * v, n, {0, 0});
      std::uint32_t i10 = b.Vertex(c + 0.5f * u - 0.5f * v, n, {1, 0});
      std::uint32_t i11 = b.Vertex(c + 0.5f * u + 0.5f * v, n, {1, 1});
      std::uint32_t i01 = b.Vertex(c - 0.5f * u + 0.5f * v, n, {0, 1});
      b.Quad(i00, i10, i11, i01);
    }
}

void MakeSphere(Builder& b) {
  auto rings = Hemisphere(0.5f, 0.f, -1.f, 0.f, 0.5f);
  auto top = Hemisphere(0.5f, 0.f, 1.f, 0.5f, 1.f);
  rings.insert(rings.end(), top.begin() + 1, top.end());  // the equator once
  b.Lathe(rings, kSegments);
}

void MakeCapsule(Builder& b) {
  // Hemispheres of radius 0.5 centred at y = ±0.5; their equators bound the straight part.
  auto rings = Hemisphere(0.5f, -0.5f, -1.f, 0.f, 0.25f);
  auto top = Hemisphere(0.5f, 0.5f, 1.f, 0.75f, 1.f);
  rings.insert(rings.end(), top.begin(), top.end());
  b.Lathe(rings, kSegments);
}

void MakeCylinder(Builder& b) {
  b.Lathe({{0.5f, -1.f, {1, 0}, 0.f}, {0.5f, 1.f, {1, 0}, 1.f}}, kSegments);
  b.Cap(0.5f, 1.f, 1.f, kSegments);
  b.Cap(0.5f, -1.f, -1.f, kSegments);
}

void MakePlane(Builder& b) {
  constexpr int n = 10;  // 10×10 cells of 1×1
  std::uint32_t first = static_cast<std::uint32_t>(b.positions.size());
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      b.Vertex({static_cast<float>(i) - 5.f, 0.f, static_cast<float>(j) - 5.f}, {0, 1, 0},
               {static_cast<float>(i) / n, static_cast<float>(j) / n});
  for (std::uint32_t j = 0; j < n; ++j)
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t a = first + j * (n + 1) + i;
      b.Quad(a, a + 1, a + n + 2, a + n + 1);
    }
}

void MakeQuad(Builder& b) {
  Vector3 n(0, 0, -1);
  std::uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
  std::uint32_t c = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
  std::uint32_t d = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
  std::uint32_t e = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
  b.Quad(a, c, d, e);
}

}  // namespace

std::optional<PrimitiveType> PrimitiveFromName(std::string_view name) {
  for (auto& [n, t] : kPrimitiveNames)
    if (n == name) return t;
  if (name == "cube") return PrimitiveType::Cube;
  return std::nullopt;
}

std::string_view PrimitiveName(PrimitiveType type) {
  for (auto& [n, t] : kPrimitiveNames)
    if (t == type) return n;
  return "box";
}

const content::FieldTable& Mesh::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Mesh>({
      Field("vertices", &Mesh::vertices_),
      Field("triangles", &Mesh::triangles_),
      Field("normals", &Mesh::normals_),
      Field("uv", &Mesh::uv_),
  });
  return table;
}

void Mesh::OnLoaded() {
  if (name_.empty()) name_ = std::filesystem::path(path()).stem().string();
  // The fields were set directly: check what the setters would have refused.
  auto fail = [&](const char* field, const std::string& message) {
    throw content::ContentError(content::ContentError::Format(content::DisplayPath(path()), {}, {},
                                                              std::string("Mesh.") + field, message));
  };
  if (triangles_.size() % 3 != 0) fail("triangles", fmt::format("{} indices is not a multiple of 3", triangles_.size()));
  for (std::uint32_t i : triangles_)
    if (i >= vertices_.size()) fail("triangles", fmt::format("index {} is outside the {} vertices", i, vertices_.size()));
  if (!uv_.empty() && uv_.size() != vertices_.size())
    fail("uv", fmt::format("{} coordinates for {} vertices", uv_.size(), vertices_.size()));
  if (!normals_.empty() && normals_.size() != vertices_.size())
    fail("normals", fmt::format("{} normals for {} vertices", normals_.size(), vertices_.size()));
  if (normals_.empty()) RecalculateNormals();
  RecalculateBounds();
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  RecalculateBounds();
  ++version_;
}

void Mesh::SwapVertices(std::vector<Vector3>& other) {
  vertices_.swap(other);
  RecalculateBounds();
  ++version_;
}

void Mesh::SetTriangles(std::vector<std::uint32_t> triangles) {
  if (triangles.size() % 3 != 0) {
    log::error("Mesh {}: {} triangle indices is not a multiple of 3", name_, triangles.size());
    return;
  }
  for (std::uint32_t i : triangles)
    if (i >= vertices_.size()) {
      log::error("Mesh {}: triangle index {} is outside the {} vertices", name_, i, vertices_.size());
      return;
    }
  triangles_ = std::move(triangles);
  ++version_;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  Vector3 mn = vertices_.front(), mx = vertices_.front();
  for (const Vector3& v : vertices_) {
    mn = glm::min(mn, v);
    mx = glm::max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3(0.f));
  for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    std::uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
    Vector3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);  // length: twice the area
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  for (Vector3& v : n) v = math::Normalized(v);
  normals_ = std::move(n);
  ++version_;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  triangles_.clear();
  bounds_ = Bounds();
  ++version_;
}

Mesh& Mesh::Primitive(PrimitiveType type) {
  // Never destroyed, like every asset: they outlive any static that still refers to them.
  static std::array<Mesh*, 6> meshes{};
  static std::once_flag once;
  std::call_once(once, [] {
    for (auto& [name, t] : kPrimitiveNames) {
      auto* mesh = new Mesh(std::string(name));
      Builder b;
      switch (t) {
        case PrimitiveType::Cube: MakeCube(b); break;
        case PrimitiveType::Sphere: MakeSphere(b); break;
        case PrimitiveType::Capsule: MakeCapsule(b); break;
        case PrimitiveType::Cylinder: MakeCylinder(b); break;
        case PrimitiveType::Plane: MakePlane(b); break;
        case PrimitiveType::Quad: MakeQuad(b); break;
      }
      b.Into(*mesh);
      mesh->primitive_ = t;
      meshes[static_cast<size_t>(t)] = mesh;
    }
  });
  return *meshes[static_cast<size_t>(type)];
}

}  // namespace engine
