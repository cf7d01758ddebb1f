/*
 * Bakes still, opaque geometry into shared meshes in a single pass at start. OnSyncStart filters
 * the child renderers, with Moves ruling out swaying ones, appends their geometry to local Groups,
 * then gives each Group a child object with its own renderer. Nothing is rebuilt later, so moving
 * or recolouring a merged object afterwards does not change what is drawn.
 */
#include "game/scenery/StaticBatch.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/scenery/Weather.h"

#include <cstdint>

namespace Project::Scripts::Scenery {

namespace {

// Whether something moves this object within `root`: a Sway on it or on an ancestor below the
// root. A Sway on the root itself moves everything together, which the merged mesh follows.
bool Moves(const engine::Transform* t, const engine::Transform* root) {
  for (; t && t != root; t = t->parent())
    if (t->gameObject().GetComponent<Sway>()) return true;
  return false;
}

struct Group {
  engine::Color color;
  bool castShadows = false;
  bool receiveShadows = false;
  std::vector<engine::Vector3> vertices, normals;
  std::vector<std::uint32_t> triangles;
};

}  // namespace

const engine::content::FieldTable& StaticBatch::Fields() {
  static const auto table = engine::content::FieldTable::Of<StaticBatch>(&InjectedMono::Fields(), {});
  return table;
}

void StaticBatch::OnSyncStart() {
  const engine::Transform& root = transform();
  const engine::Matrix4x4 toRoot = root.worldToLocalMatrix();
  std::vector<Group> groups;
  for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>()) {
    if (!r->enabled()) continue;
    const engine::Mesh* mesh = r->mesh();
    const engine::Material& material = r->renderMaterial();
    if (!mesh || mesh->vertexCount() == 0 || material.renderMode() != engine::RenderMode::Opaque) continue;
    if (Moves(&r->transform(), &root)) continue;
    const engine::Color c = material.color();
    // The pointer into groups is looked up afresh for each renderer, because push_back may move
    // the elements. Colours must match exactly to share a group.
    Group* g = nullptr;
    for (Group& candidate : groups)
      if (candidate.color.r == c.r && candidate.color.g == c.g && candidate.color.b == c.b && candidate.color.a == c.a &&
          candidate.castShadows == r->castShadows() && candidate.receiveShadows == r->receiveShadows())
        g = &candidate;
    if (!g) {
      groups.push_back(Group{c, r->castShadows(), r->receiveShadows(), {}, {}, {}});
      g = &groups.back();
    }
    // Goes from the renderer's local space through the world into the root's, so the batch still
    // follows the root.
    const engine::Matrix4x4 m = toRoot * r->transform().localToWorldMatrix();
    // The inverse transpose keeps normals perpendicular to their faces under uneven scaling.
    const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
    // Mesh indices start at 0, so they are shifted by what the group already holds: after 24
    // vertices, index 5 becomes 29.
    const auto base = static_cast<std::uint32_t>(g->vertices.size());
    const auto& vs = mesh->vertices();
    const auto& ns = mesh->normals();
    for (std::size_t i = 0; i < vs.size(); ++i) {
      g->vertices.push_back(engine::Vector3(m * engine::Vector4(vs[i], 1.f)));
      // A missing or near-zero normal becomes straight up, which keeps the two lists equally long
      // and avoids dividing by zero.
      const engine::Vector3 normal = i < ns.size() ? n * ns[i] : engine::Vector3(0.f, 1.f, 0.f);
      const float len = glm::length(normal);
      g->normals.push_back(len > 1e-6f ? normal / len : engine::Vector3(0.f, 1.f, 0.f));
    }
    // A mirrored transform (an odd number of negative scales) turns the faces inside out.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0.f;
    const auto& ts = mesh->triangles();
    for (std::size_t i = 0; i + 2 < ts.size(); i += 3) {
      g->triangles.push_back(base + ts[i]);
      g->triangles.push_back(base + (mirrored ? ts[i + 2] : ts[i + 1]));
      g->triangles.push_back(base + (mirrored ? ts[i + 1] : ts[i + 2]));
    }
    // Without this the part would be drawn twice, once here and once in its batch.
    r->SetEnabled(false);
    ++_merged;
  }
  for (Group& g : groups) {
    auto mesh = std::make_unique<engine::Mesh>("StaticBatch");
    mesh->SetVertices(std::move(g.vertices));
    mesh->SetNormals(std::move(g.normals));
    mesh->SetTriangles(std::move(g.triangles));
    engine::GameObject& go = engine::GameObject::Create("Batch", &transform());
    auto& renderer = go.AddComponent<engine::MeshRenderer>();
    // The renderer gets a raw pointer, so the mesh has to stay alive in _meshes; moving the
    // unique_ptr there leaves its address unchanged.
    renderer.SetOwnMesh(mesh.get());
    renderer.SetCastShadows(g.castShadows);
    renderer.SetReceiveShadows(g.receiveShadows);
    renderer.material().SetColor(g.color);
    _meshes.push_back(std::move(mesh));
  }
}

}  // namespace Project::Scripts::Scenery
