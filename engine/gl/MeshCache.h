#pragma once
// GPU copies of meshes: one vertex array per Mesh, uploaded on first use and again only when the
// mesh's contents were replaced (its vertex or index lists are new) or, for meshes drawn as
// dynamic, once in every frame they are drawn. Entries of destroyed meshes go at Sweep.
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine::gl {

struct GpuMesh {
  unsigned vertexArray = 0;
  unsigned vertexBuffer = 0;
  unsigned indexBuffer = 0;
  int indexCount = 0;
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The mesh's buffers, uploaded as needed (a current context is required); nullptr for a mesh
  // without triangles.
  const GpuMesh* Get(const Mesh& mesh, bool dynamic = false);
  // Starts a frame: dynamic meshes upload again at their first use after this.
  void BeginFrame() { ++frame_; }
  // Frees the buffers of meshes that were destroyed.
  void Sweep();
  std::size_t size() const { return entries_.size(); }
  // Uploads so far (first uploads and re-uploads), for tests.
  long long uploads() const { return uploads_; }

 private:
  // What identifies the contents last uploaded: replacing a list gives new storage or a new version.
  struct Signature {
    const void* vertices = nullptr;
    const void* normals = nullptr;
    const void* uv = nullptr;
    const void* triangles = nullptr;
    std::size_t vertexCount = 0, normalCount = 0, uvCount = 0, indexCount = 0;
    std::uint64_t version = 0;
    bool operator==(const Signature&) const = default;
  };
  struct Entry {
    Ref<const Mesh> mesh;
    GpuMesh gpu;
    Signature signature;
    long long frame = -1;  // when last uploaded
  };
  static Signature SignatureOf(const Mesh& mesh);
  void Upload(const Mesh& mesh, Entry& entry, bool dynamic);
  static void Free(GpuMesh& gpu);

  std::unordered_map<const Mesh*, Entry> entries_;
  std::vector<float> interleaved_;  // reused by every upload
  long long uploads_ = 0;
  long long frame_ = 0;
};

}  // namespace engine::gl
