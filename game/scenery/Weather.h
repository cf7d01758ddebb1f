#pragma once
// A level's weather that the player sees: rain falling in front of the camera, wind streaks blowing
// across the view while the wind pushes, and the wind's strength for the props that sway with it.
//
// The wind is a steady breeze (_breeze, 0..1) plus a gust while the stretcher is being pushed (each
// release in flight starts one): the gust grows with the push's impulse (_gustPerForce per unit of
// the stretcher's force, at most 1) and eases in and out. Streaks blow the way the load swings.
//
// Rain and streaks are one mesh each (thin quads built once at start), hung under the main camera
// and scrolled by moving that one object, wrapped over a repeating tile: one draw each, whatever
// the count, and nothing allocated per frame. A level without rain and without streaks draws none.
#include "engine/content/FieldTable.h"
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "framework/di/InjectedMono.h"

#include <memory>

namespace Project::Scripts::Stretcher {
class Stretcher;
}

namespace Project::Scripts::Scenery {

class Weather : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // The wind now, 0 (still) to about 1 (a full gust), and the way it blows along the screen (±1).
  float wind() const { return _wind; }
  float windSign() const { return _sign; }
  // The object under the camera that draws the rain / the streaks (nullptr when the level has none).
  engine::GameObject* rainObject() const { return _rainObject.get(); }
  engine::GameObject* streakObject() const { return _streakObject.get(); }

 protected:
  void OnSyncStart() override;
  void LateUpdate() override;

 private:
  engine::GameObject* MakeLayer(const char* name, std::unique_ptr<engine::Mesh>& mesh, engine::Color color);
  void Follow(engine::GameObject* layer);

  int _rain = 0;  // raindrops in one tile (0: no rain)
  engine::Color _rainColor{0.75f, 0.82f, 0.95f, 0.55f};
  float _rainSpeed = 18;  // units per second, falling
  int _streaks = 0;       // wind streaks in one tile (0: none)
  engine::Color _streakColor{1, 1, 1, 0.6f};
  float _streakSpeed = 26;  // units per second across the view at full wind
  float _breeze = 0;        // the steady wind, 0..1
  float _gustPerForce = 0.05f;

  engine::Ref<Stretcher::Stretcher> _stretcher;
  engine::Ref<engine::GameObject> _rainObject;
  engine::Ref<engine::GameObject> _streakObject;
  engine::Ref<engine::MeshRenderer> _streakRenderer;
  std::unique_ptr<engine::Mesh> _rainMesh;
  std::unique_ptr<engine::Mesh> _streakMesh;
  float _wind = 0;
  float _sign = 1;
  float _rainOffset = 0;
  float _streakOffset = 0;
};

// A prop that moves with the weather (a tree, a flag, a flame, a windmill's sails): it leans along
// its local _axis by _lean degrees at full wind and flutters about that lean by _flutter degrees
// (more in a gust), at _speed cycles a second; _pulse scales it up and down by that share, wind or
// not (flames); _spin turns it round _axis without end, by that many degrees a second in still air
// and three times as fast at full wind (sails, rotors). Its phase comes from its position, so a row
// of trees does not move in step.
class Sway : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

 protected:
  void OnSyncStart() override;
  void Update() override;

 private:
  engine::Vector3 _axis{1, 0, 0};
  float _lean = 8;
  float _flutter = 3;
  float _speed = 0.8f;
  float _pulse = 0;
  float _spin = 0;

  engine::Ref<Weather> _weather;
  engine::Quaternion _rest{1, 0, 0, 0};
  engine::Vector3 _scale{1.f};
  float _phase = 0;
  float _time = 0;
  float _turned = 0;  // degrees turned by _spin, kept in [0, 360)
};

}  // namespace Project::Scripts::Scenery
