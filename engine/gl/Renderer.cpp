// The scene pass: what to draw (renderers, features' items, lights), per camera the shadow map,
// then opaque and transparent items, then the features' overlays.
#include "engine/gl/Renderer.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/gl/GlHeaders.h"
#include "engine/gl/MeshCache.h"
#include "engine/gl/PostPass.h"
#include "engine/gl/ShadowPass.h"
#include "engine/gl/Shaders.h"
#include "engine/render/Camera.h"
#include "engine/render/GeometryUtility.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine::gl {

namespace {

struct FeatureRegistry {
  std::mutex mutex;
  std::vector<std::function<std::unique_ptr<RenderFeature>()>> makers;
};
FeatureRegistry& featureRegistry() {
  static FeatureRegistry r;
  return r;
}

bool IsTransparent(const Material& m) {
  return m.renderQueue() >= Material::kTransparentQueue || m.renderMode() == RenderMode::Fade ||
         m.renderMode() == RenderMode::Transparent;
}

// The alpha test's threshold, or −1 for a material without one.
float AlphaCutoff(const Material& m) {
  if (m.renderMode() != RenderMode::Cutout && !m.IsKeywordEnabled("_ALPHATEST_ON")) return -1.f;
  return m.HasProperty("_Cutoff") ? m.GetFloat("_Cutoff") : 0.5f;
}

const Material& MaterialOf(const DrawItem& item) { return item.material ? *item.material : Material::Default(); }

// A stable sort of a short list that needs no buffer (std::stable_sort allocates one each call).
template <typename T, typename Less>
void InsertionSort(std::vector<T>& v, Less less) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    T x = v[i];
    std::size_t j = i;
    for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

}  // namespace

void RegisterRenderFeature(std::function<std::unique_ptr<RenderFeature>()> make) {
  auto& r = featureRegistry();
  std::lock_guard lock(r.mutex);
  r.makers.push_back(std::move(make));
}

Renderer::Renderer()
    : meshes_(std::make_unique<MeshCache>()),
      lit_(std::make_unique<LitProgram>()),
      depth_(std::make_unique<DepthProgram>()),
      shadow_(std::make_unique<ShadowPass>(settings_.shadowMapSize)),
      post_(std::make_unique<PostPass>()) {
  std::vector<std::function<std::unique_ptr<RenderFeature>()>> makers;
  {
    auto& r = featureRegistry();
    std::lock_guard lock(r.mutex);
    makers = r.makers;
  }
  for (auto& make : makers)
    if (auto feature = make()) features_.push_back(std::move(feature));
}

Renderer::~Renderer() = default;

void Renderer::AddFeature(std::unique_ptr<RenderFeature> feature) {
  if (feature) features_.push_back(std::move(feature));
}

void Renderer::GatherFrom(const Transform& t) {
  const GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  for (const auto& c : go.components()) {
    Component* component = c.get();
    if (auto* r = dynamic_cast<MeshRenderer*>(component)) {
      renderersFound_.push_back(r);
    } else if (auto* l = dynamic_cast<Light*>(component)) {
      lightsFound_.push_back(l);
    } else if (auto* cam = dynamic_cast<Camera*>(component)) {
      cameras_.push_back(cam);
    }
  }
  for (const Transform* child : t.children()) GatherFrom(*child);
}

void Renderer::Gather(World& world) {
  renderersFound_.clear();
  lightsFound_.clear();
  cameras_.clear();
  for (const Scene* scene : {&world.activeScene(), &world.persistentScene()})
    for (const Transform* root : scene->roots()) GatherFrom(*root);
}

void Renderer::CollectItems(World& world) {
  items_.clear();
  for (MeshRenderer* r : renderersFound_) {
    if (!r->enabled()) continue;
    const Mesh* mesh = r->mesh();
    if (!mesh) continue;
    DrawItem item;
    item.mesh = mesh;
    item.model = r->transform().localToWorldMatrix();
    item.material = &r->renderMaterial();
    item.bounds = r->bounds();
    item.castShadows = r->castShadows();
    item.receiveShadows = r->receiveShadows();
    items_.push_back(item);
  }
  for (auto& feature : features_) feature->Collect(world, items_);
}

void Renderer::CollectLights() {
  std::erase_if(lightsFound_, [](const Light* l) {
    return !(l->enabled() && l->type() == LightType::Directional && l->intensity() > 0.f);
  });
  auto strength = [](const Light* l) { return l->intensity() * std::max({l->color().r, l->color().g, l->color().b}); };
  InsertionSort(lightsFound_, [&](Light* a, Light* b) { return strength(a) > strength(b); });
  lights_.clear();
  for (Light* l : lightsFound_) {
    if (lights_.size() == static_cast<std::size_t>(kMaxDirectionalLights)) break;
    const Color& c = l->color();
    lights_.push_back({math::Normalized(l->transform().forward()), Vector3(c.r, c.g, c.b) * l->intensity(),
                       l->shadows()});
  }
}

void Renderer::Render(World& world, unsigned framebuffer, int width, int height) {
  stats_ = {};
  // The game's screen inside the target: a wider target shows it as a column between black bars.
  const PixelRect screen = Screen::ViewportIn(width, height);
  const bool bars = screen.width != width || screen.height != height;
  viewport_ = screen;
  sceneRect_ = screen;
  meshes_->BeginFrame();
  for (auto& feature : features_) feature->BeginFrame(world, screen.width, screen.height);
  Gather(world);
  CollectItems(world);
  CollectLights();
  std::erase_if(cameras_, [](const Camera* c) { return !c->enabled(); });
  InsertionSort(cameras_, [](Camera* a, Camera* b) { return a->depth() < b->depth(); });

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (cameras_.empty() || bars) {
    glViewport(0, 0, width, height);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The scene goes through its own target when it is drawn smaller than the screen or smoothed
  // afterwards; a multisampled target at full scale takes it directly.
  const float scale = scale_.value();
  const bool smooth = settings_.antialiasing == Antialiasing::Smooth;
  const bool ownTarget = !cameras_.empty() && (smooth || scale < 1.f);
  if (ownTarget) {
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(screen.width) * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(screen.height) * scale)));
    post_->Begin(w, h);
    RenderScene(post_->framebuffer(), PixelRect{0, 0, w, h});
    post_->Present(framebuffer, screen, smooth, settings_.antialiasing == Antialiasing::Multisample);
  } else {
    RenderScene(framebuffer, screen);
  }
  stats_.renderScale = ownTarget ? scale : 1.f;
  stats_.sceneWidth = sceneRect_.width;
  stats_.sceneHeight = sceneRect_.height;
  stats_.cameras = static_cast<int>(cameras_.size());
  sceneRect_ = screen;  // the overlays draw at the screen's full size
  SetViewport();

  if (!features_.empty()) {
    const Camera* main = nullptr;
    for (Camera* c : cameras_)
      if (c->gameObject().CompareTag("MainCamera")) {
        main = c;
        break;
      }
    FrameView view{world, framebuffer, screen.width, screen.height,
                   main ? main : (cameras_.empty() ? nullptr : cameras_.back())};
    for (auto& feature : features_) {
      feature->DrawOverlay(view);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      SetViewport();
    }
    glUseProgram(0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  meshes_->Sweep();
}

// Every camera by depth into `rect` of `framebuffer`.
void Renderer::RenderScene(unsigned framebuffer, const PixelRect& rect) {
  sceneRect_ = rect;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  SetViewport();
  for (std::size_t i = 0; i < cameras_.size(); ++i)
    RenderCamera(*cameras_[i], i == 0, rect.width, rect.height, framebuffer);
}

// One camera's pass, in phases: its matrices, the shadow map fitted to it, the cleared target, the
// lit program's uniforms, the opaque then the transparent items it sees, then the features.
void Renderer::RenderCamera(const Camera& camera, bool first, int width, int height, unsigned framebuffer) {
  const CameraView view = ViewOf(camera, width, height);
  const ShadowSetup shadow = RenderShadow(camera, view.aspect);
  ClearCameraTarget(camera, first, framebuffer);
  passViewProjection_ = view.viewProjection;
  passShadow_ = shadow;
  litInUse_ = nullptr;
  SortVisibleItems(view, camera.transform().position());
  DrawOpaque(opaque_);
  DrawTransparent(transparent_);
  DrawFeaturesInCamera(camera, view.viewProjection, framebuffer, width, height);
  glBindVertexArray(0);
  glFrontFace(GL_CW);
}

Renderer::CameraView Renderer::ViewOf(const Camera& camera, int width, int height) {
  CameraView v;
  v.aspect =
      camera.hasAspectOverride() ? camera.aspect() : static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  const Matrix4x4 projection = glm::perspectiveLH_NO(camera.fieldOfView() * math::Deg2Rad, v.aspect,
                                                     camera.nearClipPlane(), camera.farClipPlane());
  v.viewProjection = projection * camera.worldToCameraMatrix();
  v.planes = GeometryUtility::CalculateFrustumPlanes(v.viewProjection);
  return v;
}

// The shadow map of the brightest light that casts shadows, fitted to this camera.
Renderer::ShadowSetup Renderer::RenderShadow(const Camera& camera, float aspect) {
  ShadowSetup s;
  const ShadowQuality quality = QualitySettings::shadows();
  if (quality != ShadowQuality::Disable)
    for (std::size_t i = 0; i < lights_.size(); ++i)
      if (lights_[i].shadows != LightShadows::None) {
        s.light = static_cast<int>(i);
        break;
      }
  if (s.light < 0) return s;
  if (shadow_->size() != settings_.shadowMapSize) shadow_ = std::make_unique<ShadowPass>(settings_.shadowMapSize);
  const Transform& t = camera.transform();
  ViewVolume volume{t.position(), t.rotation(), camera.fieldOfView(), aspect, camera.nearClipPlane(),
                    camera.farClipPlane()};
  const auto& light = lights_[static_cast<std::size_t>(s.light)];
  s.lightViewProjection = FitShadowMap(volume, light.direction, settings_.shadowDistance, shadow_->size(), s.texelWorld);
  casters_.clear();
  for (const DrawItem& item : items_)
    if (item.castShadows && !IsTransparent(MaterialOf(item))) casters_.push_back(&item);
  stats_.shadowCasters += shadow_->Render(s.lightViewProjection, casters_, *depth_, *meshes_);
  s.radius = light.shadows == LightShadows::Soft && quality == ShadowQuality::All ? 2 : 0;
  stats_.shadows = true;
  return s;
}

void Renderer::ClearCameraTarget(const Camera& camera, bool first, unsigned framebuffer) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  SetViewport();
  glDepthMask(GL_TRUE);
  // A clear ignores the viewport: the scissor keeps it off the bars beside the screen.
  glEnable(GL_SCISSOR_TEST);
  glScissor(sceneRect_.x, sceneRect_.y, sceneRect_.width, sceneRect_.height);
  if (first) {
    const Color& bg = camera.backgroundColor();
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
}

void Renderer::UseLit(bool alphaTest) {
  if (alphaTest && !litCutout_) litCutout_ = std::make_unique<LitProgram>(true);
  const LitProgram* p = alphaTest ? litCutout_.get() : lit_.get();
  if (p == litInUse_) return;
  litInUse_ = p;
  SetLitUniforms(*p, passViewProjection_, passShadow_);
}

void Renderer::SetLitUniforms(const LitProgram& p, const Matrix4x4& viewProjection, const ShadowSetup& shadow) {
  p.program.Use();
  glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(shadow.lightViewProjection));
  glUniform1f(p.shadowNormalOffset, 1.5f * shadow.texelWorld);
  glUniform3f(p.ambientSky, settings_.ambientSky.r, settings_.ambientSky.g, settings_.ambientSky.b);
  glUniform3f(p.ambientGround, settings_.ambientGround.r, settings_.ambientGround.g, settings_.ambientGround.b);
  std::array<float, 3 * kMaxDirectionalLights> directions{}, radiances{};
  for (std::size_t i = 0; i < lights_.size(); ++i) {
    const auto& l = lights_[i];
    for (std::size_t k = 0; k < 3; ++k) {
      directions[3 * i + k] = l.direction[static_cast<glm::length_t>(k)];
      radiances[3 * i + k] = l.radiance[static_cast<glm::length_t>(k)];
    }
  }
  const auto lightCount = static_cast<GLsizei>(lights_.size());
  glUniform1i(p.lightCount, lightCount);
  if (lightCount > 0) {
    glUniform3fv(p.lightDirection, lightCount, directions.data());
    glUniform3fv(p.lightColor, lightCount, radiances.data());
  }
  glUniform1i(p.shadowLight, shadow.light);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadow_->texture());
  glUniform1i(p.shadowMap, 0);
  glUniform2f(p.shadowTexel, 1.f / static_cast<float>(shadow_->size()), 1.f / static_cast<float>(shadow_->size()));
  glUniform1f(p.shadowBias, 0.5f / static_cast<float>(shadow_->size()));
  glUniform1i(p.shadowRadius, shadow.radius);
}

// The items inside the camera's view, opaque ones by render queue, transparent ones by queue and
// then back to front from the eye.
void Renderer::SortVisibleItems(const CameraView& view, const Vector3& eye) {
  std::vector<const DrawItem*>& opaque = opaque_;
  std::vector<const DrawItem*>& transparent = transparent_;
  opaque.clear();
  transparent.clear();
  for (const DrawItem& item : items_) {
    if (!GeometryUtility::TestPlanesAABB(view.planes, item.bounds)) {
      ++stats_.culled;
      continue;
    }
    (IsTransparent(MaterialOf(item)) ? transparent : opaque).push_back(&item);
  }
  auto distance2 = [&](const DrawItem* item) {
    const Vector3 d = item->bounds.center - eye;
    return glm::dot(d, d);
  };
  // Opaque ones by queue, then those without an alpha test before those with one (each variant's
  // uniforms are set once a pass); otherwise in the items' order, which the pointers follow.
  // (std::sort needs no buffer, unlike std::stable_sort.)
  std::sort(opaque.begin(), opaque.end(), [&](const DrawItem* a, const DrawItem* b) {
    const Material &ma = MaterialOf(*a), &mb = MaterialOf(*b);
    if (ma.renderQueue() != mb.renderQueue()) return ma.renderQueue() < mb.renderQueue();
    const bool ca = AlphaCutoff(ma) >= 0.f, cb = AlphaCutoff(mb) >= 0.f;
    if (ca != cb) return cb;
    return a < b;
  });
  std::sort(transparent.begin(), transparent.end(), [&](const DrawItem* a, const DrawItem* b) {
    const int qa = MaterialOf(*a).renderQueue(), qb = MaterialOf(*b).renderQueue();
    if (qa != qb) return qa < qb;
    const float da = distance2(a), db = distance2(b);
    return da != db ? da > db : a < b;
  });
}

void Renderer::DrawOpaque(const std::vector<const DrawItem*>& items) {
  for (const DrawItem* item : items) DrawLit(*item);
}

void Renderer::DrawTransparent(const std::vector<const DrawItem*>& items) {
  if (items.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const DrawItem* item : items) DrawLit(*item);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::DrawFeaturesInCamera(const Camera& camera, const Matrix4x4& viewProjection, unsigned framebuffer,
                                    int width, int height) {
  if (features_.empty()) return;
  const CameraPass pass{camera, viewProjection, framebuffer, width, height};
  for (auto& feature : features_) feature->DrawInCamera(pass);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  SetViewport();
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void Renderer::SetViewport() const { glViewport(sceneRect_.x, sceneRect_.y, sceneRect_.width, sceneRect_.height); }

void Renderer::DrawLit(const DrawItem& item) {
  const glm::mat3 linear(item.model);
  const float det = glm::determinant(linear);
  if (std::abs(det) < 1e-12f) return;  // scaled to nothing
  const GpuMesh* gpu = meshes_->Get(*item.mesh, item.dynamicMesh);
  if (!gpu) return;
  const Material& m = MaterialOf(item);
  const float cutoff = AlphaCutoff(m);
  UseLit(cutoff >= 0.f);
  const LitProgram& p = *litInUse_;
  const glm::mat3 normalMatrix = glm::inverseTranspose(linear);
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(item.model));
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  const Color c = m.color();
  glUniform4f(p.color, c.r, c.g, c.b, c.a);
  glUniform1f(p.alphaCutoff, cutoff);
  glUniform1i(p.receiveShadows, item.receiveShadows ? 1 : 0);
  // A mirroring transform turns clockwise front faces counter-clockwise.
  glFrontFace(det < 0.f ? GL_CCW : GL_CW);
  glBindVertexArray(gpu->vertexArray);
  glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawn;
}

}  // namespace engine::gl
