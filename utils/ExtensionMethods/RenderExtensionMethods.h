#pragma once
// Colour, material, renderer and shader helpers.
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <concepts>

namespace PellarUtils::ExtensionMethods {

class ColorExtensionMethods {
 public:
  ColorExtensionMethods() = delete;

  // A new opaque colour from a random point p on the unit sphere (the engine's shared generator):
  // red, green and blue are p.x, p.y and p.z each times 3, limited to [minClamp, 1]. `color` is
  // not read.
  static engine::Color MakeRandomColor(const engine::Color& color, float minClamp);
};

class MaterialExtensionMethods {
 public:
  MaterialExtensionMethods() = delete;

  // The main colour's alpha becomes max(alpha, 0); red, green and blue stay.
  static engine::Material& SetAlpha(engine::Material& material, float alpha);
};

// A renderer that has a colour of its own (a sprite renderer's): color() and SetColor(Color).
template <typename R>
concept ColoredRenderer = requires(R& r, const engine::Color& c) {
  { r.color() } -> std::convertible_to<engine::Color>;
  r.SetColor(c);
};

class RendererExtensionMethods {
 public:
  RendererExtensionMethods() = delete;

  // The renderer's colour gets `alpha` as it is (no limit); red, green and blue stay.
  template <ColoredRenderer R>
  static R& SetAlpha(R& spriteRenderer, float alpha) {
    engine::Color c = spriteRenderer.color();
    c.a = alpha;
    spriteRenderer.SetColor(c);
    return spriteRenderer;
  }

  // True when the renderer's world bounding box lies at least partly inside the six planes of the
  // camera's view frustum.
  static bool IsVisibleFrom(const engine::MeshRenderer& renderer, const engine::Camera& camera);
};

class ShaderExtensionMethods {
 public:
  ShaderExtensionMethods() = delete;

  // The render modes of a material.
  enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

  // Switches the material to a render mode: the float "_Mode", the integers "_SrcBlend",
  // "_DstBlend", "_ZWrite", the keywords "_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"
  // and the render queue, as this table (set in column order, then the keywords, then the queue):
  //
  //   mode         _Mode _SrcBlend _DstBlend _ZWrite ALPHATEST ALPHABLEND ALPHAPREMULTIPLY queue
  //   Opaque         0      1         0        1       off       off         off           −1
  //   Cutout         1      1         0        1       on        off         off           2450
  //   Fade           2      5        10        0       off       on          off           3000
  //   Transparent    3      1        10        0       off       off         on            3000
  //
  // (blend factors: 0 zero, 1 one, 5 source alpha, 10 one minus source alpha; queue −1: the
  // shader's own). The engine's own render mode of the material follows too, so it draws the way
  // the properties say. Any other value changes nothing.
  static engine::Material& ChangeRenderMode(engine::Material& material, BlendMode blendMode);
};

}  // namespace PellarUtils::ExtensionMethods
