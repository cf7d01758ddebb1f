#pragma once
// Build-wide settings read from content/project.json: the scene list, layers, tags, time and gravity.
#include "engine/core/Math.h"
#include "engine/core/Time.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The time settings (fixedDeltaTime, maximumDeltaTime) are the base: a world's clock refers to them.
struct ProjectSettings : TimeSettings {
  std::string name = "Heli Rescue";
  std::vector<std::string> scenes;                  // build index → content path
  std::array<std::string, 32> layers{};             // layer number → name ("" when unnamed)
  std::vector<std::pair<int, int>> ignoreCollisions;  // layer pairs that never collide
  std::vector<std::string> tags{"Untagged", "MainCamera"};
  Vector3 gravity{0.f, -9.81f, 0.f};
  // Bullet steps per fixed step and constraint solver iterations per Bullet step
  // (project.json "physics": { "substeps", "solverIterations" }).
  int physicsSubsteps = 2;
  int solverIterations = 20;
  // The game screen's widest aspect (width over height; 0: none): a wider window or page shows the
  // game as a centred column of this aspect (project.json "screen": { "maxAspect": [9, 16] }).
  float screenMaxAspect = 0.f;
  // The 3D scene's render scale in a window (project.json "render": { "scale": 0.75 } or "auto",
  // the default): pinned at a share of the screen's size a side, or chosen from the frame time.
  std::optional<float> renderScale;

  ProjectSettings() {
    layers[0] = "Default";
    layers[5] = "UI";
  }
};

// Named layers of the current world's project settings.
struct LayerMask {
  // The layer's number, −1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  // Bit mask of the named layers; names that are absent add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  static int GetMask(const std::vector<std::string>& names);
};

}  // namespace engine
