#include "engine/rope/RopeRenderer.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/rope/ParticleAttachment.h"
#include "engine/rope/Rope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Room for at least n, with half as much again when it must grow: a rope that lengthens a
// particle at a time then reallocates its lists now and then, not at every rebuild.
template <typename T>
void Reserve(std::vector<T>& v, std::size_t n) {
  if (v.capacity() < n) v.reserve(n + n / 2);
}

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

// Centre line: a Catmull-Rom curve through the particles (at least two), ends mirrored,
// `smoothing` points per span.
void CentreLine(const std::vector<Vector3>& points, int smoothing, std::vector<Vector3>& centre) {
  const int n = static_cast<int>(points.size());
  centre.clear();
  Reserve(centre, static_cast<std::size_t>((n - 1) * smoothing + 1));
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
}

// The centre line's direction at each ring (a ring on a zero-length span takes the previous one's).
void Tangents(const std::vector<Vector3>& centre, std::vector<Vector3>& tangent) {
  const int rings = static_cast<int>(centre.size());
  Reserve(tangent, static_cast<std::size_t>(rings));
  tangent.assign(static_cast<std::size_t>(rings), Vector3(0.f));
  for (int i = 0; i < rings; ++i) {
    const Vector3 d = centre[static_cast<std::size_t>(std::min(i + 1, rings - 1))] -
                      centre[static_cast<std::size_t>(std::max(i - 1, 0))];
    Vector3 t = math::Normalized(d);
    if (t == Vector3(0.f)) t = i > 0 ? tangent[static_cast<std::size_t>(i - 1)] : Vector3(0, -1, 0);
    tangent[static_cast<std::size_t>(i)] = t;
  }
}

// The space the tube is built in: the object's. Each ring's centre and its two directions are taken
// there once (the renderer takes normals back with the inverse transpose).
struct TubeSpace {
  explicit TubeSpace(const Matrix4x4& worldToLocal)
      : worldToLocal(worldToLocal),
        toLocal(worldToLocal != Matrix4x4(1.f)),
        linear(worldToLocal),
        normalToLocal(toLocal ? glm::transpose(glm::inverse(linear)) : glm::mat3(1.f)) {}
  Vector3 Place(const Vector3& p) const { return toLocal ? Vector3(worldToLocal * Vector4(p, 1.f)) : p; }
  Vector3 Direct(const Vector3& d) const { return toLocal ? math::Normalized(normalToLocal * d) : d; }

  Matrix4x4 worldToLocal;
  bool toLocal;
  glm::mat3 linear, normalToLocal;
};

// The rings' vertices and normals (`sides` a ring, from the first vertex on), the normal carried
// along from ring to ring so that the tube does not twist.
void Rings(RopeRenderer::TubeLists& lists, float radius, int sides, const TubeSpace& space) {
  // The directions around a ring, the same for every ring.
  std::array<float, 32> cosA{}, sinA{};
  for (int k = 0; k < sides; ++k) {
    const float a = 2.f * 3.14159265358979f * static_cast<float>(k) / static_cast<float>(sides);
    cosA[static_cast<std::size_t>(k)] = std::cos(a);
    sinA[static_cast<std::size_t>(k)] = std::sin(a);
  }
  const int rings = static_cast<int>(lists.centre.size());
  Vector3 normal = AnyPerpendicular(lists.tangent[0]);
  for (int i = 0; i < rings; ++i) {
    const Vector3& t = lists.tangent[static_cast<std::size_t>(i)];
    normal = normal - glm::dot(normal, t) * t;
    normal = glm::length(normal) > 1e-4f ? glm::normalize(normal) : AnyPerpendicular(t);
    const Vector3 binormal = glm::cross(t, normal);
    const Vector3 c = space.Place(lists.centre[static_cast<std::size_t>(i)]);
    const Vector3 rn = radius * (space.linear * normal), rb = radius * (space.linear * binormal);
    const Vector3 nn = space.normalToLocal * normal, nb = space.normalToLocal * binormal;
    Vector3* ringVertices = lists.vertices.data() + static_cast<std::size_t>(i * sides);
    Vector3* ringNormals = lists.normals.data() + static_cast<std::size_t>(i * sides);
    for (std::size_t k = 0; k < static_cast<std::size_t>(sides); ++k) {
      ringVertices[k] = c + cosA[k] * rn + sinA[k] * rb;
      ringNormals[k] =
          space.toLocal ? math::Normalized(cosA[k] * nn + sinA[k] * nb) : cosA[k] * normal + sinA[k] * binormal;
    }
  }
}

// Flat caps at both ends, after the rings: a centre vertex and a copy of the end ring's vertices
// with the cap's own normal, for a crisp edge.
void Caps(RopeRenderer::TubeLists& lists, int sides, const TubeSpace& space) {
  const int rings = static_cast<int>(lists.centre.size());
  auto cap = [&](int ring, std::size_t at, const Vector3& outward) {
    const auto base = static_cast<std::size_t>(ring * sides);
    const Vector3 capNormal = space.Direct(outward);
    lists.vertices[at] = space.Place(lists.centre[static_cast<std::size_t>(ring)]);
    lists.normals[at] = capNormal;
    for (std::size_t k = 0; k < static_cast<std::size_t>(sides); ++k) {
      lists.vertices[at + 1 + k] = lists.vertices[base + k];
      lists.normals[at + 1 + k] = capNormal;
    }
  };
  const auto capsAt = static_cast<std::size_t>(rings * sides);
  cap(0, capsAt, -lists.tangent[0]);
  cap(rings - 1, capsAt + static_cast<std::size_t>(sides + 1), lists.tangent[static_cast<std::size_t>(rings - 1)]);
}

// The triangles of the rings and caps, wound clockwise seen from outside (the engine's front
// faces). They depend only on the ring and side counts, so a rebuild makes them only when those
// change.
void Triangles(int rings, int sides, std::vector<std::uint32_t>& triangles) {
  const int capVerts = sides + 1;
  triangles.clear();
  Reserve(triangles, static_cast<std::size_t>((rings - 1) * sides * 6 + 2 * sides * 3));
  for (int i = 0; i + 1 < rings; ++i)
    for (int k = 0; k < sides; ++k) {
      const auto a = static_cast<std::uint32_t>(i * sides + k);
      const auto b = static_cast<std::uint32_t>(i * sides + (k + 1) % sides);
      const auto c = static_cast<std::uint32_t>((i + 1) * sides + k);
      const auto d = static_cast<std::uint32_t>((i + 1) * sides + (k + 1) % sides);
      triangles.insert(triangles.end(), {a, b, c, b, d, c});
    }
  const auto startCap = static_cast<std::uint32_t>(rings * sides);
  const auto endCap = startCap + static_cast<std::uint32_t>(capVerts);
  for (int k = 0; k < sides; ++k) {
    const auto k0 = static_cast<std::uint32_t>(1 + k), k1 = static_cast<std::uint32_t>(1 + (k + 1) % sides);
    triangles.insert(triangles.end(), {startCap, startCap + k1, startCap + k0});
    triangles.insert(triangles.end(), {endCap, endCap + k0, endCap + k1});
  }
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

// A world whose frames are not drawn keeps the tube as it was; tube() brings it up to date when asked.
void RopeRenderer::LateUpdate() {
  if (gameObject().world().framesDrawn())
    RebuildTube();
  else
    tubeStale_ = true;
}

const Mesh& RopeRenderer::tube() const {
  if (tubeStale_) const_cast<RopeRenderer*>(this)->RebuildTube();
  return *tube_;
}

void RopeRenderer::RebuildTube() {
  tubeStale_ = false;
  const Rope* r = rope();
  const Matrix4x4& toWorld = transform().localToWorldMatrix();
  if (!r || !r->isValid() || r->particleCount() < 2 || std::abs(glm::determinant(glm::mat3(toWorld))) < 1e-12f) {
    if (tube_->vertexCount() > 0) tube_->Clear();
    return;
  }
  // The simulated particles, with each tied one put where its target holds it now: the target may
  // have moved since the last fixed step (a dragged head moves every frame, the steps come less
  // often), and the rope is drawn meeting it in every frame.
  const std::vector<Vector3>& particles = r->particlePositions();
  points_.assign(particles.begin(), particles.end());
  for (const ParticleAttachment* a : r->attachments()) {
    if (!a || !a->isActiveAndEnabled() || !a->isBound() || !a->target()) continue;
    const int i = a->particleIndex();
    if (i < 0 || i >= static_cast<int>(points_.size())) continue;
    const Vector3 held = a->target()->TransformPoint(a->boundOffset());
    if (std::isfinite(held.x) && std::isfinite(held.y) && std::isfinite(held.z)) points_[static_cast<std::size_t>(i)] = held;
  }
  BuildTube(points_, 0.5f * std::max(0.f, r->thickness()), sides_, smoothing_, glm::inverse(toWorld), *tube_, lists_);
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
  if (points.size() < 2) {
    mesh.Clear();
    return;
  }
  CentreLine(points, smoothing, lists.centre);
  Tangents(lists.centre, lists.tangent);
  const int rings = static_cast<int>(lists.centre.size());
  const auto vertexCount = static_cast<std::size_t>(rings * sides + 2 * (sides + 1));
  Reserve(lists.vertices, vertexCount);
  Reserve(lists.normals, vertexCount);
  lists.vertices.resize(vertexCount);
  lists.normals.resize(vertexCount);
  const TubeSpace space(worldToLocal);
  Rings(lists, radius, sides, space);
  Caps(lists, sides, space);
  if (lists.trianglesFor != std::pair{rings, sides}) {
    lists.trianglesFor = {rings, sides};
    Triangles(rings, sides, lists.triangles);
  }
  // The mesh takes the new lists and hands back its old ones for the next rebuild.
  mesh.SwapVertices(lists.vertices);
  mesh.SwapNormals(lists.normals);
  if (mesh.triangles().size() != lists.triangles.size() || mesh.triangles() != lists.triangles)
    mesh.SetTriangles(lists.triangles);
}

}  // namespace engine
