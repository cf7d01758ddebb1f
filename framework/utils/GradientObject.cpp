#include "framework/utils/GradientObject.h"

#include "engine/content/Json.h"

#include <algorithm>

namespace GradientSkybox {

namespace {

template <typename Key, typename Get>
auto Sample(const std::vector<Key>& keys, float time, Get get) -> decltype(get(keys.front())) {
  std::vector<Key> sorted = keys;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  if (time <= sorted.front().time) return get(sorted.front());
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (time <= sorted[i].time) {
      const float span = sorted[i].time - sorted[i - 1].time;
      const float t = span > 0 ? (time - sorted[i - 1].time) / span : 1.f;
      return get(sorted[i - 1]) + (get(sorted[i]) - get(sorted[i - 1])) * t;
    }
  }
  return get(sorted.back());
}

}  // namespace

engine::Color Gradient::Evaluate(float time) const {
  glm::vec3 rgb(1.f);
  float a = 1.f;
  if (!colorKeys.empty())
    rgb = Sample(colorKeys, time, [](const GradientColorKey& k) { return glm::vec3(k.color.r, k.color.g, k.color.b); });
  if (!alphaKeys.empty()) a = Sample(alphaKeys, time, [](const GradientAlphaKey& k) { return k.alpha; });
  return engine::Color(rgb.r, rgb.g, rgb.b, a);
}

const engine::content::FieldTable& GradientObject::Fields() {
  static const auto table =
      engine::content::FieldTable::Of<GradientObject>({HELI_FIELD(GradientObject, gradient)});
  return table;
}

}  // namespace GradientSkybox

namespace engine::content {

void Codec<GradientSkybox::Gradient>::Read(GradientSkybox::Gradient& out, const Json& v, ReadContext& ctx) {
  if (!v.is_object()) ctx.FailExpected(v, "an object with \"colorKeys\" and \"alphaKeys\"");
  ctx.CheckKeys(v, {"colorKeys", "alphaKeys"});
  GradientSkybox::Gradient g;
  if (auto it = v.find("colorKeys"); it != v.end()) {
    if (!it->is_array()) ctx.FailExpected(*it, "an array of colour keys");
    g.colorKeys.clear();
    for (const Json& k : *it) {
      if (!k.is_object()) ctx.FailExpected(k, "a colour key { \"color\": [r, g, b], \"time\": t }");
      ctx.CheckKeys(k, {"color", "time"});
      GradientSkybox::GradientColorKey key;
      if (auto c = k.find("color"); c != k.end()) Codec<Color>::Read(key.color, *c, ctx);
      if (auto t = k.find("time"); t != k.end()) key.time = std::clamp(static_cast<float>(detail::ReadFloating(*t, ctx)), 0.f, 1.f);
      g.colorKeys.push_back(key);
    }
  }
  if (auto it = v.find("alphaKeys"); it != v.end()) {
    if (!it->is_array()) ctx.FailExpected(*it, "an array of alpha keys");
    g.alphaKeys.clear();
    for (const Json& k : *it) {
      if (!k.is_object()) ctx.FailExpected(k, "an alpha key { \"alpha\": a, \"time\": t }");
      ctx.CheckKeys(k, {"alpha", "time"});
      GradientSkybox::GradientAlphaKey key;
      if (auto a = k.find("alpha"); a != k.end()) key.alpha = static_cast<float>(detail::ReadFloating(*a, ctx));
      if (auto t = k.find("time"); t != k.end()) key.time = std::clamp(static_cast<float>(detail::ReadFloating(*t, ctx)), 0.f, 1.f);
      g.alphaKeys.push_back(key);
    }
  }
  out = std::move(g);
}

Json Codec<GradientSkybox::Gradient>::Write(const GradientSkybox::Gradient& g) {
  Json colors = Json::array(), alphas = Json::array();
  for (const auto& k : g.colorKeys) colors.push_back({{"color", Codec<Color>::Write(k.color)}, {"time", k.time}});
  for (const auto& k : g.alphaKeys) alphas.push_back({{"alpha", k.alpha}, {"time", k.time}});
  return {{"colorKeys", colors}, {"alphaKeys", alphas}};
}

void Codec<GradientSkybox::Gradient>::Write(const GradientSkybox::Gradient& g, Json& out) { out = Write(g); }

}  // namespace engine::content
