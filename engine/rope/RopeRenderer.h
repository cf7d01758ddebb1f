#pragma once
// Draws the Rope on its object as a smooth tube through its particles: an ordinary MeshRenderer
// whose own mesh is rebuilt every drawn frame (in LateUpdate, after the simulation and the
// routines; a world that draws nothing rebuilds it only when tube() is asked for it), so
// game code finds it among the object's renderers and changes its material's colour and render
// mode like any other renderer's. The tube's diameter is the rope's thickness; it casts and
// receives shadows as the renderer says (both by default).
//
// Content: { "type": "RopeRenderer", "material": { "color": [0.1, 0.1, 0.1, 1] }, "sides": 8,
//            "smoothing": 3 } and every other MeshRenderer field.
//   sides      [8]  vertices around the tube (3 to 32)
//   smoothing  [3]  tube rings per segment between neighbouring particles, on a Catmull-Rom curve
//                   through them (1 to 8; 1 follows the particles with straight pieces)
//
// The tube is built in the object's own space (the particles are world positions), so the object
// may sit anywhere; an object scaled to nothing draws nothing. A rope that is not simulated (not
// valid, or not awake yet) draws nothing. A rebuild fills the lists of the one before (the mesh hands
// back its old storage), so a steady frame allocates nothing. A particle tied to a target
// (ParticleAttachment) is drawn where the target holds it at the rebuild, so the rope meets a head
// moved since the last fixed step in every frame.
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Rope;

class RopeRenderer : public MeshRenderer {
 public:
  RopeRenderer();
  ~RopeRenderer() override;
  static const content::FieldTable& Fields();

  int sides() const { return sides_; }
  void SetSides(int n);
  int smoothing() const { return smoothing_; }
  void SetSmoothing(int n);

  // The rope drawn: the one on this object.
  Rope* rope() const;
  // The tube mesh (in the object's space), brought up to date first when a frame left it stale.
  const Mesh& tube() const;
  // Rebuilds the tube from the rope's current particles (LateUpdate does this every frame whose
  // world is drawn, see World::framesDrawn).
  void RebuildTube();

  // The working lists of a rebuild, kept between rebuilds.
  struct TubeLists {
    std::vector<Vector3> centre, tangent, vertices, normals;
    std::vector<std::uint32_t> triangles;
    std::pair<int, int> trianglesFor{0, 0};  // the rings and sides `triangles` was made for
  };
  // The tube through world-space points (at least two), `radius` thick, into `mesh`, in the space
  // that `worldToLocal` maps to. Public for tests.
  static void BuildTube(const std::vector<Vector3>& points, float radius, int sides, int smoothing,
                        const Matrix4x4& worldToLocal, Mesh& mesh);
  static void BuildTube(const std::vector<Vector3>& points, float radius, int sides, int smoothing,
                        const Matrix4x4& worldToLocal, Mesh& mesh, TubeLists& lists);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  int sides_ = 8;
  int smoothing_ = 3;
  std::unique_ptr<Mesh> tube_;
  TubeLists lists_;
  std::vector<Vector3> points_;  // the particles drawn this frame, tied ends where their targets are
  bool tubeStale_ = false;  // a LateUpdate of an undrawn frame left the tube as it was
};

}  // namespace engine
