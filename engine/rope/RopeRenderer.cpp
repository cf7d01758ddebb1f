#include "engine/rope/RopeRenderer.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/rope/Rope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// A unit vector perpendicular to `t`.
Vector3 AnyPerpendicular(const Vector3& t) {
  const Vector3 axis = std::abs(t.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
  return math::Normalized(glm::cross(axis, t));
}

// Catmull-Rom point between p1 and p2 at u in [0, 1].
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float u) {
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * ((2.f * p1) + (p2 - p0) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                 (3.f * p1 - p0 - 3.f * p2 + p3) * u3);
}

}  // namespace

const content::FieldTable& RopeRenderer::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<RopeRenderer>(&MeshRenderer::Fields(), {
      Property("sides", &RopeRenderer::sides, &RopeRenderer::SetSides),
      Property("smoothing", &RopeRenderer::smoothing, &RopeRenderer::SetSmoothing),
  });
  return table;
}

RopeRenderer::RopeRenderer() : tube_(std::make_unique<Mesh>("rope tube")) { SetOwnMesh(tube_.get()); }

RopeRenderer::~RopeRenderer() = default;

void RopeRenderer::SetSides(int n) { sides_ = std::clamp(n, 3, 32); }
void RopeRenderer::SetSmoothing(int n) { smoothing_ = std::clamp(n, 1, 8); }

Rope* RopeRenderer::rope() const { return gameObject().GetComponent<Rope>(); }

void RopeRenderer::Awake() {
  SetOwnMesh(tube_.get());  // content may have named another mesh: the tube wins
  RebuildTube();
}

void RopeRenderer::LateUpdate() { RebuildTube(); }

void RopeRenderer::RebuildTube() {
  const Rope* r = rope();
  const Matrix4x4& toWorld = transform().localToWorldMatrix();
  if (!r || !r->isValid() || r->particleCount() < 2 || std::abs(glm::determinant(glm::mat3(toWorld))) < 1e-12f) {
    if (tube_->vertexCount() > 0) tube_->Clear();
    return;
  }
  BuildTube(r->particlePositions(), 0.5f * std::max(0.f, r->thickness()), sides_, smoothing_, glm::inverse(toWorld),
            *tube_, lists_);
}

void RopeRenderer::BuildTube(const std::vector<Vector3>& points, float radius, int sides, int smoothing,
                             const Matrix4x4& worldToLocal, Mesh& mesh) {
  TubeLists lists;
  BuildTube(points, radius, sides, smoothing, worldToLocal, mesh, lists);
}

void RopeRenderer::BuildTube(const std::vector<Vector3>& points, float radius, int sides, int smoothing,
                             const Matrix4x4& worldToLocal, Mesh& mesh, TubeLists& lists) {
  sides = std::clamp(sides, 3, 32);
  smoothing = std::clamp(smoothing, 1, 8);
  const int n = static_cast<int>(points.size());
  if (n < 2) {
    mesh.Clear();
    return;
  }
  // Centre line: a Catmull-Rom curve through the particles, ends mirrored.
  std::vector<Vector3>& centre = lists.centre;
  centre.clear();
  centre.reserve(static_cast<std::size_t>((n - 1) * smoothing + 1));
  auto at = [&](int i) -> Vector3 {
    if (i < 0) return 2.f * points[0] - points[1];
    if (i >= n) return 2.f * points[static_cast<std::size_t>(n - 1)] - points[static_cast<std::size_t>(n - 2)];
    return points[static_cast<std::size_t>(i)];
  };
  for (int i = 0; i < n - 1; ++i)
    for (int s = 0; s < smoothing; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(smoothing);
      centre.push_back(s == 0 ? at(i) : CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2), u));
    }
  centre.push_back(at(n - 1));
  const int rings = static_cast<int>(centre.size());

  // Tangents, and normals carried along from ring to ring so that the tube does not twist.
  std::vector<Vector3>& tangent = lists.tangent;
  tangent.assign(static_cast<std::size_t>(rings), Vector3(0.f));
  for (int i = 0; i < rings; ++i) {
    const Vector3 d = centre[static_cast<std::size_t>(std::min(i + 1, rings - 1))] -
                      centre[static_cast<std::size_t>(std::max(i - 1, 0))];
    Vector3 t = math::Normalized(d);
    if (t == Vector3(0.f)) t = i > 0 ? tangent[static_cast<std::size_t>(i - 1)] : Vector3(0, -1, 0);
    tangent[static_cast<std::size_t>(i)] = t;
  }

  const int ringVerts = sides;
  const int capVerts = sides + 1;
  std::vector<Vector3>& vertices = lists.vertices;
  std::vector<Vector3>& normals = lists.normals;
  const auto vertexCount = static_cast<std::size_t>(rings * ringVerts + 2 * capVerts);
  vertices.resize(vertexCount);
  normals.resize(vertexCount);

  // Built straight into the object's space: each ring's centre and its two directions are taken
  // there once (the renderer takes normals back with the inverse transpose).
  const bool toLocal = worldToLocal != Matrix4x4(1.f);
  const glm::mat3 linear(worldToLocal);
  const glm::mat3 normalToLocal = toLocal ? glm::transpose(glm::inverse(linear)) : glm::mat3(1.f);
  auto place = [&](const Vector3& p) { return toLocal ? Vector3(worldToLocal * Vector4(p, 1.f)) : p; };
  auto direct = [&](const Vector3& d) { return toLocal ? math::Normalized(normalToLocal * d) : d; };
  // The directions around a ring, the same for every ring.
  std::array<float, 32> cosA{}, sinA{};
  for (int k = 0; k < sides; ++k) {
    const float a = 2.f * 3.14159265358979f * static_cast<float>(k) / static_cast<float>(sides);
    cosA[static_cast<std::size_t>(k)] = std::cos(a);
    sinA[static_cast<std::size_t>(k)] = std::sin(a);
  }

  Vector3 normal = AnyPerpendicular(tangent[0]);
  for (int i = 0; i < rings; ++i) {
    const Vector3& t = tangent[static_cast<std::size_t>(i)];
    normal = normal - glm::dot(normal, t) * t;
    normal = glm::length(normal) > 1e-4f ? glm::normalize(normal) : AnyPerpendicular(t);
    const Vector3 binormal = glm::cross(t, normal);
    const Vector3 c = place(centre[static_cast<std::size_t>(i)]);
    const Vector3 rn = radius * (linear * normal), rb = radius * (linear * binormal);
    const Vector3 nn = normalToLocal * normal, nb = normalToLocal * binormal;
    Vector3* ringVertices = vertices.data() + static_cast<std::size_t>(i * ringVerts);
    Vector3* ringNormals = normals.data() + static_cast<std::size_t>(i * ringVerts);
    for (std::size_t k = 0; k < static_cast<std::size_t>(sides); ++k) {
      ringVertices[k] = c + cosA[k] * rn + sinA[k] * rb;
      ringNormals[k] = toLocal ? math::Normalized(cosA[k] * nn + sinA[k] * nb) : cosA[k] * normal + sinA[k] * binormal;
    }
  }
  // Flat caps at both ends, with their own vertices for a crisp edge.
  auto cap = [&](int ring, std::size_t at, const Vector3& outward) {
    const auto base = static_cast<std::size_t>(ring * ringVerts);
    const Vector3 capNormal = direct(outward);
    vertices[at] = place(centre[static_cast<std::size_t>(ring)]);
    normals[at] = capNormal;
    for (std::size_t k = 0; k < static_cast<std::size_t>(sides); ++k) {
      vertices[at + 1 + k] = vertices[base + k];
      normals[at + 1 + k] = capNormal;
    }
  };
  const auto capsAt = static_cast<std::size_t>(rings * ringVerts);
  cap(0, capsAt, -tangent[0]);
  cap(rings - 1, capsAt + static_cast<std::size_t>(capVerts), tangent[static_cast<std::size_t>(rings - 1)]);

  // Triangles wind clockwise seen from outside (the engine's front faces). They depend only on the
  // ring and side counts, so they are made again only when those change.
  std::vector<std::uint32_t>& triangles = lists.triangles;
  if (lists.trianglesFor != std::pair{rings, sides}) {
    lists.trianglesFor = {rings, sides};
    triangles.clear();
    triangles.reserve(static_cast<std::size_t>((rings - 1) * sides * 6 + 2 * sides * 3));
    for (int i = 0; i + 1 < rings; ++i)
      for (int k = 0; k < sides; ++k) {
        const auto a = static_cast<std::uint32_t>(i * ringVerts + k);
        const auto b = static_cast<std::uint32_t>(i * ringVerts + (k + 1) % sides);
        const auto c = static_cast<std::uint32_t>((i + 1) * ringVerts + k);
        const auto d = static_cast<std::uint32_t>((i + 1) * ringVerts + (k + 1) % sides);
        triangles.insert(triangles.end(), {a, b, c, b, d, c});
      }
    const auto startCap = static_cast<std::uint32_t>(rings * ringVerts);
    const auto endCap = startCap + static_cast<std::uint32_t>(capVerts);
    for (int k = 0; k < sides; ++k) {
      const auto k0 = static_cast<std::uint32_t>(1 + k), k1 = static_cast<std::uint32_t>(1 + (k + 1) % sides);
      triangles.insert(triangles.end(), {startCap, startCap + k1, startCap + k0});
      triangles.insert(triangles.end(), {endCap, endCap + k0, endCap + k1});
    }
  }
  // The mesh takes the new lists and hands back its old ones for the next rebuild.
  mesh.SwapVertices(vertices);
  mesh.SwapNormals(normals);
  if (mesh.triangles().size() != triangles.size() || mesh.triangles() != triangles) mesh.SetTriangles(triangles);
}

}  // namespace engine
