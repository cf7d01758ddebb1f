#pragma once
// A gradient configuration asset for a gradient sky. No code of the game reads it; its keys come
// from the asset:
//   { "type": "GradientSkybox::GradientObject",
//     "fields": { "gradient": { "colorKeys": [ { "color": [0.4, 0.7, 1], "time": 0 },
//                                              { "color": [1, 1, 1], "time": 1 } ],
//                               "alphaKeys": [ { "alpha": 1, "time": 0 } ] } } }
// A new gradient is white and opaque from 0 to 1. Times are limited to [0, 1].
#include "engine/content/Asset.h"
#include "engine/content/FieldTable.h"
#include "engine/core/Math.h"

#include <vector>

namespace GradientSkybox {

struct GradientColorKey {
  engine::Color color = engine::Color::white();
  float time = 0;
  bool operator==(const GradientColorKey&) const = default;
};
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
  bool operator==(const GradientAlphaKey&) const = default;
};

struct Gradient {
  std::vector<GradientColorKey> colorKeys{{engine::Color::white(), 0.f}, {engine::Color::white(), 1.f}};
  std::vector<GradientAlphaKey> alphaKeys{{1.f, 0.f}, {1.f, 1.f}};
  // The colour at `time`: keys blended linearly, the ends held beyond the first and last key.
  engine::Color Evaluate(float time) const;
  bool operator==(const Gradient&) const = default;
};

class GradientObject : public engine::Asset {
 public:
  static const engine::content::FieldTable& Fields();
  Gradient gradient;
};

}  // namespace GradientSkybox

template <>
struct engine::content::Codec<GradientSkybox::Gradient> {
  static void Read(GradientSkybox::Gradient& out, const Json& v, ReadContext& ctx);
  static Json Write(const GradientSkybox::Gradient& g);
  static void Write(const GradientSkybox::Gradient& g, Json& out);
};
