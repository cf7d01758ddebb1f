#include "engine/render/Material.h"

#include "engine/render/ContentForms.h"

#include <iterator>

namespace engine {

std::optional<RenderMode> RenderModeFromName(std::string_view name) {
  for (const auto& n : content::EnumNames<RenderMode>::values)
    if (n.name == name) return n.value;
  return std::nullopt;
}

std::string_view RenderModeName(RenderMode mode) {
  for (const auto& n : content::EnumNames<RenderMode>::values)
    if (n.value == mode) return n.name;
  return "Opaque";
}

const content::FieldTable& Material::Fields() {
  using namespace content;
  using SetMainColor = void (Material::*)(const Color&);
  static const auto table = FieldTable::Of<Material>({
      Property("shader", &Material::shader, &Material::SetShader),
      Property("color", &Material::color, static_cast<SetMainColor>(&Material::SetColor)),
      Property("keywords", &Material::shaderKeywords, &Material::SetShaderKeywords),
      // After keywords: a mode switches its alpha keywords on. Before renderQueue: it sets its queue.
      Property("renderMode", &Material::renderMode, &Material::SetRenderMode),
      Property("renderQueue", &Material::renderQueue, &Material::SetRenderQueue),
  });
  return table;
}

Material::Material(std::string shader) : shader_(std::move(shader)) { SetColor("_Color", Color::white()); }

Material& Material::Default() {
  static Material* m = [] {
    auto* d = new Material();  // process lifetime, like every asset
    d->SetName("Default-Material");
    return d;
  }();
  return *m;
}

std::unique_ptr<Material> Material::Clone() const {
  auto m = std::make_unique<Material>(shader_);
  m->name_ = name_ + " (Instance)";
  m->properties_ = properties_;
  m->keywords_ = keywords_;
  m->renderQueue_ = renderQueue_;
  m->mode_ = mode_;
  return m;
}

const Material::Value* Material::Find(std::string_view name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? nullptr : &it->second;
}

void Material::SetFloat(std::string_view name, float value) { properties_.insert_or_assign(std::string(name), value); }
void Material::SetInt(std::string_view name, int value) { properties_.insert_or_assign(std::string(name), value); }
void Material::SetVector(std::string_view name, const Vector4& value) {
  properties_.insert_or_assign(std::string(name), value);
}
void Material::SetColor(std::string_view name, const Color& value) {
  properties_.insert_or_assign(std::string(name), value);
}

float Material::GetFloat(std::string_view name) const {
  const Value* v = Find(name);
  if (!v) return 0.f;
  if (auto* f = std::get_if<float>(v)) return *f;
  if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
  return 0.f;
}

int Material::GetInt(std::string_view name) const {
  const Value* v = Find(name);
  if (!v) return 0;
  if (auto* i = std::get_if<int>(v)) return *i;
  if (auto* f = std::get_if<float>(v)) return static_cast<int>(*f);
  return 0;
}

Vector4 Material::GetVector(std::string_view name) const {
  const Value* v = Find(name);
  if (!v) return Vector4(0.f);
  if (auto* x = std::get_if<Vector4>(v)) return *x;
  if (auto* c = std::get_if<Color>(v)) return c->vec();
  return Vector4(0.f);
}

Color Material::GetColor(std::string_view name) const {
  const Value* v = Find(name);
  if (!v) return Color::clear();
  if (auto* c = std::get_if<Color>(v)) return *c;
  if (auto* x = std::get_if<Vector4>(v)) return {x->x, x->y, x->z, x->w};
  return Color::clear();
}

bool Material::HasProperty(std::string_view name) const { return Find(name) != nullptr; }

std::vector<std::string> Material::propertyNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : properties_) out.push_back(k);
  return out;
}

void Material::EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }

void Material::DisableKeyword(std::string_view keyword) {
  if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const { return keywords_.contains(keyword); }

void Material::SetRenderMode(RenderMode mode) {
  mode_ = mode;
  SetFloat("_Mode", static_cast<float>(mode));
  DisableKeyword("_ALPHATEST_ON");
  DisableKeyword("_ALPHABLEND_ON");
  DisableKeyword("_ALPHAPREMULTIPLY_ON");
  switch (mode) {
    case RenderMode::Opaque: renderQueue_ = kGeometryQueue; break;
    case RenderMode::Cutout:
      EnableKeyword("_ALPHATEST_ON");
      renderQueue_ = kAlphaTestQueue;
      break;
    case RenderMode::Fade:
      EnableKeyword("_ALPHABLEND_ON");
      renderQueue_ = kTransparentQueue;
      break;
    case RenderMode::Transparent:
      EnableKeyword("_ALPHAPREMULTIPLY_ON");
      renderQueue_ = kTransparentQueue;
      break;
  }
}

}  // namespace engine
