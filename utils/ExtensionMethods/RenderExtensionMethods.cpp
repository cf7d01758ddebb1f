#include "utils/ExtensionMethods/RenderExtensionMethods.h"

#include "engine/core/Random.h"
#include "engine/render/GeometryUtility.h"
#include "utils/ExtensionMethods/FloatExtensionMethods.h"

#include <algorithm>

namespace PellarUtils::ExtensionMethods {

engine::Color ColorExtensionMethods::MakeRandomColor(const engine::Color& /*color*/, float minClamp) {
  const engine::Vector3 p = engine::Random::onUnitSphere();
  const auto channel = [minClamp](float v) { return FloatExtensionMethods::Clamp(v * 3.f, minClamp, 1.f); };
  return engine::Color(channel(p.x), channel(p.y), channel(p.z), 1.f);
}

engine::Material& MaterialExtensionMethods::SetAlpha(engine::Material& material, float alpha) {
  engine::Color c = material.color();
  c.a = std::max(alpha, 0.f);
  material.SetColor(c);
  return material;
}

bool RendererExtensionMethods::IsVisibleFrom(const engine::MeshRenderer& renderer, const engine::Camera& camera) {
  return engine::GeometryUtility::TestPlanesAABB(engine::GeometryUtility::CalculateFrustumPlanes(camera),
                                                 renderer.bounds());
}

namespace {

struct ModeRow {
  engine::RenderMode engineMode;
  float mode;
  int srcBlend, dstBlend, zWrite;
  bool alphaTest, alphaBlend, alphaPremultiply;
  int renderQueue;
};

void Keyword(engine::Material& m, const char* keyword, bool on) {
  if (on)
    m.EnableKeyword(keyword);
  else
    m.DisableKeyword(keyword);
}

}  // namespace

engine::Material& ShaderExtensionMethods::ChangeRenderMode(engine::Material& material, BlendMode blendMode) {
  ModeRow row;
  switch (blendMode) {
    case BlendMode::Opaque: row = {engine::RenderMode::Opaque, 0, 1, 0, 1, false, false, false, -1}; break;
    case BlendMode::Cutout: row = {engine::RenderMode::Cutout, 1, 1, 0, 1, true, false, false, 2450}; break;
    case BlendMode::Fade: row = {engine::RenderMode::Fade, 2, 5, 10, 0, false, true, false, 3000}; break;
    case BlendMode::Transparent: row = {engine::RenderMode::Transparent, 3, 1, 10, 0, false, false, true, 3000}; break;
    default: return material;
  }
  // The engine's mode first (it sets its own defaults), then every value of the row over it.
  material.SetRenderMode(row.engineMode);
  material.SetFloat("_Mode", row.mode);
  material.SetInt("_SrcBlend", row.srcBlend);
  material.SetInt("_DstBlend", row.dstBlend);
  material.SetInt("_ZWrite", row.zWrite);
  Keyword(material, "_ALPHATEST_ON", row.alphaTest);
  Keyword(material, "_ALPHABLEND_ON", row.alphaBlend);
  Keyword(material, "_ALPHAPREMULTIPLY_ON", row.alphaPremultiply);
  material.SetRenderQueue(row.renderQueue);
  return material;
}

}  // namespace PellarUtils::ExtensionMethods
