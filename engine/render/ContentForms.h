#pragma once
// How the render layer's values are written in content and read back from the dump: enum names,
// a mesh named by primitive or asset, a renderer's material (asset or inline), animator clips.
#include "engine/content/FieldTable.h"
#include "engine/render/Animator.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <optional>
#include <vector>

template <>
struct engine::content::EnumNames<engine::LightType> {
  static constexpr EnumName<engine::LightType> values[] = {
      {engine::LightType::Directional, "Directional"},
      {engine::LightType::Point, "Point"},
      {engine::LightType::Spot, "Spot"},
  };
};

template <>
struct engine::content::EnumNames<engine::LightShadows> {
  static constexpr EnumName<engine::LightShadows> values[] = {
      {engine::LightShadows::None, "None"},
      {engine::LightShadows::Hard, "Hard"},
      {engine::LightShadows::Soft, "Soft"},
  };
};

template <>
struct engine::content::EnumNames<engine::RenderMode> {
  static constexpr EnumName<engine::RenderMode> values[] = {
      {engine::RenderMode::Opaque, "Opaque"},
      {engine::RenderMode::Cutout, "Cutout"},
      {engine::RenderMode::Fade, "Fade"},
      {engine::RenderMode::Transparent, "Transparent"},
  };
};

namespace engine::render {

// "box" (or another primitive's name), { "asset": "meshes/Rotor.json" } or null.
struct MeshForm {
  static void Read(Ref<Mesh>& out, const content::Json& v, content::ReadContext& ctx);
  static content::Json Write(const Ref<Mesh>& mesh);
  static void Write(const Ref<Mesh>& mesh, content::Json& out);
};

// { "asset": "materials/Glass.json" }, an inline { "color": […], "renderMode": "Opaque",
// "shader": "Standard", "renderQueue": 2000 } (every key optional) or null. A clone gets its own
// copy of an inline material.
struct MaterialForm {
  static void Read(MaterialSlot& out, const content::Json& v, content::ReadContext& ctx);
  static content::Json Write(const MaterialSlot& slot);
  static void Write(const MaterialSlot& slot, content::Json& out);
  static void Copy(MaterialSlot& dst, const MaterialSlot& src, const content::CloneContext& ctx);
};

// A colour, or null for none.
struct OptionalColorForm {
  static void Read(std::optional<Color>& out, const content::Json& v, content::ReadContext& ctx);
  static content::Json Write(const std::optional<Color>& c);
  static void Write(const std::optional<Color>& c, content::Json& out);
};

// A list of clips:
//   { "type": "spin", "target": "./Rotor", "axis": [0, 1, 0], "degreesPerSecond": 720 }
//   { "type": "blend", "parameter": "Blend", "target": "./Stick",
//     "from": { "position": […], "rotation": […], "scale": […] }, "to": { … } }
// "target" defaults to the animator's own object, "axis" to [0, 1, 0]; pose parts are optional.
struct ClipsForm {
  static void Read(std::vector<AnimationClip>& out, const content::Json& v, content::ReadContext& ctx);
  static content::Json Write(const std::vector<AnimationClip>& clips);
  static void Write(const std::vector<AnimationClip>& clips, content::Json& out);
};

}  // namespace engine::render
