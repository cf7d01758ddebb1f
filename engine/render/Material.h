#pragma once
// A material: a shader name, named float/integer/vector/colour properties, shader keywords and a
// render queue. Material assets are shared by everyone who names them; a renderer that wants to
// change its own look takes an instance (MeshRenderer::material()), a copy made with Clone().
#include "engine/content/Asset.h"
#include "engine/core/Math.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::content {
class FieldTable;
}

namespace engine {

// How a surface blends, as the standard shader's modes: Opaque, Cutout (alpha test), Fade (alpha
// blended, lighting fades too), Transparent (alpha blended, highlights stay).
enum class RenderMode { Opaque, Cutout, Fade, Transparent };
std::optional<RenderMode> RenderModeFromName(std::string_view name);
std::string_view RenderModeName(RenderMode mode);

class Material : public Asset {
 public:
  static constexpr const char* kDefaultShader = "Standard";
  static constexpr int kGeometryQueue = 2000;
  static constexpr int kAlphaTestQueue = 2450;
  static constexpr int kTransparentQueue = 3000;

  // A material of the shader with "_Color" white, Opaque, queue 2000.
  explicit Material(std::string shader = kDefaultShader);
  // Content form: { "type": "engine::Material", "fields": { "color": [r, g, b, a],
  // "renderMode": "Fade", "renderQueue": 3000, "shader": "Standard", "keywords": ["_EMISSION"] } }.
  static const content::FieldTable& Fields();

  // The process-wide material of renderers that name none: white, Opaque.
  static Material& Default();

  // A new instance with this material's shader, properties, keywords and queue; its name gets
  // " (Instance)" appended.
  std::unique_ptr<Material> Clone() const;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& shader() const { return shader_; }
  void SetShader(std::string shader) { shader_ = std::move(shader); }

  // The main colour, the "_Color" property.
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }

  // Properties by name. A getter of an absent property gives zero (clear for colours); float and
  // integer properties read as each other, and so do vector and colour ones.
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInt(std::string_view name, int value);
  int GetInt(std::string_view name) const;
  void SetVector(std::string_view name, const Vector4& value);
  Vector4 GetVector(std::string_view name) const;
  void SetColor(std::string_view name, const Color& value);
  Color GetColor(std::string_view name) const;
  bool HasProperty(std::string_view name) const;
  std::vector<std::string> propertyNames() const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }
  void SetShaderKeywords(const std::vector<std::string>& keywords) { keywords_ = {keywords.begin(), keywords.end()}; }

  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  // Sets the blend mode the way the standard shader's editor does: the "_Mode" property, the
  // alpha keywords (_ALPHATEST_ON, _ALPHABLEND_ON, _ALPHAPREMULTIPLY_ON) and the render queue.
  void SetRenderMode(RenderMode mode);
  RenderMode renderMode() const { return mode_; }

 private:
  using Value = std::variant<float, int, Vector4, Color>;
  const Value* Find(std::string_view name) const;

  std::string name_;
  std::string shader_;
  std::map<std::string, Value, std::less<>> properties_;
  std::set<std::string, std::less<>> keywords_;
  int renderQueue_ = kGeometryQueue;
  RenderMode mode_ = RenderMode::Opaque;
};

}  // namespace engine
