#pragma once
// Draws a World's loaded scenes: every enabled MeshRenderer on an active object, through each
// enabled camera by ascending depth (the first clears to its background colour, later ones clear
// depth only and draw over it).
//
//   - opaque and alpha-tested items first, in render-queue order; then transparent ones (queue ≥
//     3000, or the Fade/Transparent modes) by queue and back to front, alpha blended, without
//     depth writes;
//   - Lambert lighting from up to four directional lights (brightest first; colour × intensity)
//     over a sky/ground hemisphere ambient;
//   - the brightest shadow-casting directional light gets a shadow map fitted to the camera's view
//     up to shadowDistance, filtered by the sampler's depth comparison (Soft: four bilinear taps,
//     Hard: one); none when QualitySettings::shadows() is Disable, hard only with HardOnly;
//   - meshes wind clockwise seen from the front (engine/render/Mesh.h): back faces are culled,
//     and a mirroring transform (negative scale) flips the winding it culls.
//
// Extension points: a RenderFeature adds draw items that go through the same passes (rope tubes:
// a mesh rebuilt every frame), draws inside each camera's pass after its transparent items
// (world-space and camera-space interface) and draws over the finished frame (overlay interface). Features registered
// with RegisterRenderFeature join every renderer made afterwards.
//
// Needs a current GL 3.3 core context for its whole life; the header itself names no GL type.
#include "engine/core/Application.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/gl/RenderScale.h"
#include "engine/render/Light.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class Transform;
class World;
}  // namespace engine

namespace engine::gl {

class MeshCache;
class PostPass;
class ShadowPass;
struct LitProgram;
struct DepthProgram;

struct DrawItem {
  const Mesh* mesh = nullptr;
  Matrix4x4 model{1.f};
  const Material* material = nullptr;  // nullptr: Material::Default()
  Bounds bounds;                       // world space: culling, sorting
  bool castShadows = true;
  bool receiveShadows = true;
  bool dynamicMesh = false;  // re-uploaded every frame it is drawn
};

// What an overlay draws into: the frame's target and the camera the scene was last drawn through.
struct FrameView {
  World& world;
  unsigned framebuffer;
  int width;
  int height;
  const Camera* camera;  // nullptr when the world has no camera
};

// One camera's pass as a feature sees it, after the camera's transparent items: its depth buffer
// still holds the scene.
struct CameraPass {
  const Camera& camera;
  Matrix4x4 viewProjection;  // world → clip space, as the scene was drawn
  unsigned framebuffer;
  int width;
  int height;
};

class RenderFeature {
 public:
  virtual ~RenderFeature() = default;
  // Called once at the start of each frame, before anything is collected or drawn.
  virtual void BeginFrame(World& /*world*/, int /*width*/, int /*height*/) {}
  // Adds items to draw with the scene, before culling, shadows and sorting.
  virtual void Collect(World& /*world*/, std::vector<DrawItem>& /*items*/) {}
  // Draws inside each camera's pass after its transparent items (depth-tested geometry such as
  // world-space interface); the renderer restores its own state afterwards.
  virtual void DrawInCamera(const CameraPass& /*pass*/) {}
  // Draws over the frame after every camera; the renderer restores its own state afterwards.
  virtual void DrawOverlay(const FrameView& /*view*/) {}
};

// How edges are antialiased.
enum class Antialiasing {
  None,
  Multisample,  // the target is multisampled: at full scale the scene is drawn into it directly
  Smooth,       // the scene drawn into its own target, then edge-smoothed onto the screen (PostPass)
};

struct RenderSettings {
  Color ambientSky{0.32f, 0.35f, 0.42f, 1.f};     // ambient from straight above
  Color ambientGround{0.2f, 0.19f, 0.17f, 1.f};   // from straight below
  int shadowMapSize = 1024;  // texels a side: the depth pass dominates the cost of shadows on a phone
  float shadowDistance = 50.f;  // the camera's view is shadowed up to this distance
  // Smoothing costs a software rasteriser a fraction of what 4× multisampling does.
  Antialiasing antialiasing = Antialiasing::Smooth;
};

// What the last Render did, for tests and diagnostics.
struct RenderStats {
  int cameras = 0;
  int drawn = 0;          // items drawn in the scene passes (summed over cameras)
  int culled = 0;         // items outside a camera's view
  int shadowCasters = 0;  // items drawn into shadow maps
  bool shadows = false;   // whether a shadow map was used
  float renderScale = 1.f;  // the scale the scene was drawn at
  int sceneWidth = 0, sceneHeight = 0;  // the scene's pixels (the screen's times renderScale)
};

class Renderer {
 public:
  // Compiles the shaders; throws std::runtime_error when the driver refuses them.
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws one frame into `framebuffer` (0: the window's), of width × height pixels: the game's
  // screen where Screen::ViewportIn places it in a target of that size, black bars beside it.
  // Features see the screen's size and draw with the viewport set to it.
  void Render(World& world, unsigned framebuffer, int width, int height);
  // Where the last Render put the screen in its target.
  const PixelRect& viewport() const { return viewport_; }

  void AddFeature(std::unique_ptr<RenderFeature> feature);
  RenderSettings& settings() { return settings_; }
  MeshCache& meshes() { return *meshes_; }
  const RenderStats& stats() const { return stats_; }

  // The scene's render scale (RenderScale.h): pin it, set it, or let it follow the frame times
  // the window reports through ReportFrameTime. The interface is drawn at full size whatever it is.
  RenderScale& renderScale() { return scale_; }
  const RenderScale& renderScale() const { return scale_; }
  // One frame's render time in seconds, for an unpinned scale to follow.
  void ReportFrameTime(double seconds) { scale_.Report(seconds); }

 private:
  struct DirectionalLight {
    Vector3 direction;
    Vector3 radiance;  // colour × intensity
    LightShadows shadows;
  };
  // One walk over the loaded scenes' hierarchies: renderers, lights and cameras, in hierarchy order.
  void Gather(World& world);
  void GatherFrom(const Transform& t);
  void CollectItems(World& world);
  void CollectLights();
  // What a camera's pass works from.
  struct CameraView {
    float aspect = 1.f;
    Matrix4x4 viewProjection{1.f};
    std::array<Plane, 6> planes{};
  };
  struct ShadowSetup {
    int light = -1;  // index into lights_, -1: no shadow map this pass
    Matrix4x4 lightViewProjection{1.f};
    float texelWorld = 0.f;
    int radius = 0;  // soft-shadow filter radius in texels
  };
  void RenderCamera(const Camera& camera, bool first, int width, int height, unsigned framebuffer);
  void RenderScene(unsigned framebuffer, const PixelRect& rect);
  static CameraView ViewOf(const Camera& camera, int width, int height);
  ShadowSetup RenderShadow(const Camera& camera, float aspect);
  void ClearCameraTarget(const Camera& camera, bool first, unsigned framebuffer);
  void SetLitUniforms(const LitProgram& p, const Matrix4x4& viewProjection, const ShadowSetup& shadow);
  // Makes the lit variant an item needs current, its uniforms set for this camera's pass.
  void UseLit(bool alphaTest);
  void SortVisibleItems(const CameraView& view, const Vector3& eye);
  void DrawOpaque(const std::vector<const DrawItem*>& items);
  void DrawTransparent(const std::vector<const DrawItem*>& items);
  void DrawFeaturesInCamera(const Camera& camera, const Matrix4x4& viewProjection, unsigned framebuffer, int width,
                            int height);
  void DrawLit(const DrawItem& item);
  void SetViewport() const;

  RenderSettings settings_;
  std::unique_ptr<MeshCache> meshes_;
  std::unique_ptr<LitProgram> lit_;
  std::unique_ptr<LitProgram> litCutout_;  // made when a cutout material is first drawn
  const LitProgram* litInUse_ = nullptr;
  Matrix4x4 passViewProjection_{1.f};
  ShadowSetup passShadow_;
  std::unique_ptr<DepthProgram> depth_;
  std::unique_ptr<ShadowPass> shadow_;
  std::unique_ptr<PostPass> post_;
  RenderScale scale_;
  std::vector<std::unique_ptr<RenderFeature>> features_;
  std::vector<DrawItem> items_;
  std::vector<DirectionalLight> lights_;
  // The frame's working lists, kept so that a steady frame allocates nothing.
  std::vector<MeshRenderer*> renderersFound_;
  std::vector<Light*> lightsFound_;
  std::vector<Camera*> cameras_;
  std::vector<const DrawItem*> opaque_, transparent_, casters_;
  RenderStats stats_;
  PixelRect viewport_;  // the screen in the frame's target
  PixelRect sceneRect_;  // where the cameras draw: the screen, or the whole of the scene's own target
};

// Adds a feature to every renderer made from now on (process-wide; call before the window opens).
void RegisterRenderFeature(std::function<std::unique_ptr<RenderFeature>()> make);

}  // namespace engine::gl
