#include "engine/gl/MeshCache.h"

#include "engine/gl/GlHeaders.h"

#include <vector>

namespace engine::gl {

MeshCache::~MeshCache() {
  for (auto& [mesh, entry] : entries_) Free(entry.gpu);
}

MeshCache::Signature MeshCache::SignatureOf(const Mesh& mesh) {
  Signature s;
  s.vertices = mesh.vertices().data();
  s.normals = mesh.normals().data();
  s.uv = mesh.uv().data();
  s.triangles = mesh.triangles().data();
  s.vertexCount = mesh.vertices().size();
  s.normalCount = mesh.normals().size();
  s.uvCount = mesh.uv().size();
  s.indexCount = mesh.triangles().size();
  s.version = mesh.version();
  return s;
}

const GpuMesh* MeshCache::Get(const Mesh& mesh, bool dynamic) {
  if (mesh.triangles().empty() || mesh.vertices().empty()) return nullptr;
  auto it = entries_.find(&mesh);
  if (it != entries_.end() && !it->second.mesh) {
    // A destroyed mesh whose memory a new one reuses.
    Free(it->second.gpu);
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    Entry entry;
    entry.mesh = Ref<const Mesh>(&mesh);
    it = entries_.emplace(&mesh, std::move(entry)).first;
    Upload(mesh, it->second, dynamic);
  } else if ((dynamic && it->second.frame != frame_) || !(it->second.signature == SignatureOf(mesh))) {
    Upload(mesh, it->second, dynamic);
  }
  return &it->second.gpu;
}

void MeshCache::Upload(const Mesh& mesh, Entry& entry, bool dynamic) {
  ++uploads_;
  GpuMesh& gpu = entry.gpu;
  if (!gpu.vertexArray) {
    glGenVertexArrays(1, &gpu.vertexArray);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
  }
  // Interleaved position, normal, uv. A mesh without normals gets up-facing ones, without uv zeros.
  const auto& v = mesh.vertices();
  const auto& n = mesh.normals();
  const auto& uv = mesh.uv();
  const bool hasNormals = n.size() == v.size();
  const bool hasUv = uv.size() == v.size();
  std::vector<float>& data = interleaved_;
  data.clear();
  data.reserve(v.size() * 8);
  for (std::size_t i = 0; i < v.size(); ++i) {
    Vector3 normal = hasNormals ? n[i] : Vector3(0, 1, 0);
    Vector2 tex = hasUv ? uv[i] : Vector2(0);
    data.insert(data.end(), {v[i].x, v[i].y, v[i].z, normal.x, normal.y, normal.z, tex.x, tex.y});
  }
  const GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  glBindVertexArray(gpu.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(std::uint32_t)),
               mesh.triangles().data(), usage);
  constexpr GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
  gpu.indexCount = static_cast<int>(mesh.triangles().size());
  entry.signature = SignatureOf(mesh);
  entry.frame = frame_;
}

void MeshCache::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.mesh) {
      ++it;
      continue;
    }
    Free(it->second.gpu);
    it = entries_.erase(it);
  }
}

void MeshCache::Free(GpuMesh& gpu) {
  if (gpu.vertexArray) glDeleteVertexArrays(1, &gpu.vertexArray);
  if (gpu.vertexBuffer) glDeleteBuffers(1, &gpu.vertexBuffer);
  if (gpu.indexBuffer) glDeleteBuffers(1, &gpu.indexBuffer);
  gpu = {};
}

}  // namespace engine::gl
