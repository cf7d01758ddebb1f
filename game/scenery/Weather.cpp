/*
 * Turns the stretcher's push into a wind strength and direction, and shows them through scrolling
 * layers and swaying props. Weather builds its rain and streak meshes once at start, then
 * LateUpdate eases the wind and shifts the layer objects. Sway finds the Weather at its own start
 * and reads the wind in Update, turning its prop from a remembered rest pose. Both depend on
 * OnSyncStart having run first, since the layers, references and rest pose are set there.
 */
#include "game/scenery/Weather.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/stretcher/Stretcher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Project::Scripts::Scenery {

namespace {

// The tiles the layers repeat over, in the camera's space (x right, y up, z ahead), sized to cover
// a portrait view of up to a 65° vertical field at their far side.
constexpr float kRainHalfWidth = 6.f, kRainHalfHeight = 9.f, kRainTile = 18.f;
// The tile is twice the half size along the scroll direction (16 = 2 × 8 here, 18 = 2 × 9 for
// rain), so a copy one tile away joins the first set without gap or overlap. Change the two
// together.
constexpr float kStreakHalfWidth = 8.f, kStreakHalfHeight = 8.f, kStreakTile = 16.f;
constexpr float kNear = 4.f, kFar = 13.f;

// A small generator of the layers' own, so that the game's seeded random draws stay as they were.
struct Lcg {
  std::uint32_t s;
  float Next() {
    // Unsigned overflow wraps, which the generator relies on.
    s = s * 1664525u + 1013904223u;
    // Dropping 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives a value from
    // 0 up to but not including 1.
    return static_cast<float>(s >> 8) / 16777216.f;
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

// One thin quad facing the camera (−z), from `a` along `along` with half thickness `half` across.
void AddQuad(std::vector<engine::Vector3>& v, std::vector<std::uint32_t>& t, engine::Vector3 a, engine::Vector3 along,
             engine::Vector3 across) {
  const auto base = static_cast<std::uint32_t>(v.size());
  v.push_back(a - across);
  v.push_back(a + along - across);
  v.push_back(a + along + across);
  v.push_back(a + across);
  // Front face toward −z, where the camera is: (a, b, c) faces along cross(b − a, c − a).
  if (glm::cross(along, across).z < 0.f) {
    // Rain takes this branch: along (0.08, 0.6, 0) and across (0.018, 0, 0) give z = -0.0108.
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  } else {
    // Streaks take this one: along (2, 0, 0) and across (0, 0.025, 0) give z = 0.05, so the
    // winding is reversed to face the camera.
    t.insert(t.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
}

std::unique_ptr<engine::Mesh> Finish(const char* name, std::vector<engine::Vector3> v, std::vector<std::uint32_t> t) {
  auto mesh = std::make_unique<engine::Mesh>(name);
  // Lit from above, so that the layer keeps the sky's light rather than its own facing.
  std::vector<engine::Vector3> n(v.size(), engine::Vector3(0.f, 1.f, 0.f));
  // The normals were sized from v above, which has to happen before this move empties it.
  mesh->SetVertices(std::move(v));
  mesh->SetNormals(std::move(n));
  mesh->SetTriangles(std::move(t));
  return mesh;
}

// Brings x into one tile, also from below zero: Wrap(-1, 16) gives 15, where fmod would give -1.
// Streaks need this when they blow left.
float Wrap(float x, float tile) { return x - tile * std::floor(x / tile); }

}  // namespace

const engine::content::FieldTable& Weather::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<Weather>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(Weather, _rain),
                                   HELI_FIELD(Weather, _rainColor),
                                   HELI_FIELD(Weather, _rainSpeed),
                                   HELI_FIELD(Weather, _streaks),
                                   HELI_FIELD(Weather, _streakColor),
                                   HELI_FIELD(Weather, _streakSpeed),
                                   HELI_FIELD(Weather, _breeze),
                                   HELI_FIELD(Weather, _gustPerForce),
                               });
  return table;
}

// Hangs a mesh under the main camera with no offset or turn, so its vertices are in camera space.
// Returns nullptr without a camera or mesh, and LateUpdate then skips that layer. The caller's
// unique_ptr keeps ownership and must outlive the renderer's use of the mesh.
engine::GameObject* Weather::MakeLayer(const char* name, std::unique_ptr<engine::Mesh>& mesh, engine::Color color) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam || !mesh) return nullptr;
  engine::GameObject& go = engine::GameObject::Create(name, &cam->transform());
  go.transform().SetLocalPosition(engine::Vector3(0.f));
  go.transform().SetLocalRotation(engine::Quaternion(1.f, 0.f, 0.f, 0.f));
  auto& renderer = go.AddComponent<engine::MeshRenderer>();
  renderer.SetOwnMesh(mesh.get());
  renderer.SetCastShadows(false);
  renderer.SetReceiveShadows(false);
  engine::Material& m = renderer.material();
  m.SetRenderMode(engine::RenderMode::Fade);
  m.SetColor(color);
  return &go;
}

void Weather::OnSyncStart() {
  _stretcher = engine::Ref<Stretcher::Stretcher>(gameObject().world().FindObjectOfType<Stretcher::Stretcher>());
  // Starting at the breeze itself avoids a build-up of wind when the level opens.
  _wind = std::clamp(_breeze, 0.f, 1.f);
  if (_rain > 0) {
    // A fixed seed gives the same layout on every start.
    Lcg r{12345u};
    std::vector<engine::Vector3> v;
    std::vector<std::uint32_t> t;
    // The cap bounds the mesh: 4000 drops, doubled for the wrap, make 8000 quads or 32000
    // vertices.
    const int n = std::min(_rain, 4000);
    for (int i = 0; i < n; ++i) {
      const engine::Vector3 a(r.Range(-kRainHalfWidth, kRainHalfWidth), r.Range(-kRainHalfHeight, kRainHalfHeight),
                              r.Range(kNear, kFar));
      const engine::Vector3 along(0.08f, r.Range(0.45f, 0.75f), 0.f), across(0.018f, 0.f, 0.f);
      AddQuad(v, t, a, along, across);
      AddQuad(v, t, a + engine::Vector3(0.f, kRainTile, 0.f), along, across);  // the wrap's copy
    }
    _rainMesh = Finish("Rain", std::move(v), std::move(t));
    _rainObject = engine::Ref<engine::GameObject>(MakeLayer("Rain", _rainMesh, _rainColor));
  }
  if (_streaks > 0) {
    Lcg r{777u};
    std::vector<engine::Vector3> v;
    std::vector<std::uint32_t> t;
    const int n = std::min(_streaks, 2000);
    for (int i = 0; i < n; ++i) {
      const engine::Vector3 a(r.Range(-kStreakHalfWidth, kStreakHalfWidth), r.Range(-kStreakHalfHeight, kStreakHalfHeight),
                              r.Range(kNear, kFar));
      const engine::Vector3 along(r.Range(1.2f, 3.2f), r.Range(-0.06f, 0.06f), 0.f), across(0.f, 0.025f, 0.f);
      AddQuad(v, t, a, along, across);
      // The copy lies one tile to the right, and LateUpdate keeps the layer between -16 and 0, so
      // one set or the other fills the view.
      AddQuad(v, t, a + engine::Vector3(kStreakTile, 0.f, 0.f), along, across);
    }
    _streakMesh = Finish("WindStreaks", std::move(v), std::move(t));
    _streakObject = engine::Ref<engine::GameObject>(MakeLayer("WindStreaks", _streakMesh, _streakColor));
    if (engine::GameObject* go = _streakObject.get()) {
      _streakRenderer = engine::Ref<engine::MeshRenderer>(go->GetComponent<engine::MeshRenderer>());
      // Stays hidden until LateUpdate finds enough wind.
      go->SetActive(false);
    }
  }
}

void Weather::LateUpdate() {
  const float dt = engine::Time::deltaTime();
  // The wind: the breeze, and a gust while the load is being pushed.
  float target = std::clamp(_breeze, 0.f, 1.f);
  if (const Stretcher::Stretcher* st = _stretcher.get()) {
    // With a breeze of 0.2, a force of 10 and 0.05 per unit, the target is 0.7.
    if (st->pushRemaining() > 0.f) target = std::min(1.f, target + st->force() * _gustPerForce);
    if (const engine::Rigidbody* body = st->rigidbody(); body && st->pushRemaining() > 0.f)
      if (const engine::Camera* cam = engine::Camera::main()) {
        const float across = glm::dot(body->velocity(), cam->transform().right());
        // Below 0.05 units per second sideways the last direction is kept, so the streaks do not
        // flip back and forth near the turn of a swing.
        if (std::abs(across) > 0.05f) _sign = across > 0.f ? 1.f : -1.f;
      }
  }
  // Closes part of the gap per frame, 5% at dt = 0.02. The limit of 1 stops a frame longer than
  // 0.4 s from overshooting.
  _wind += (target - _wind) * std::min(1.f, dt * 2.5f);

  if (engine::GameObject* rain = _rainObject.get()) {
    // The drops sink by 0 to 18 units; near 18 the upper copies stand where the originals began,
    // so the jump back to 0 does not show.
    _rainOffset = Wrap(_rainOffset + _rainSpeed * dt, kRainTile);
    rain->transform().SetLocalPosition(engine::Vector3(0.f, -_rainOffset, 0.f));
  }
  if (engine::GameObject* streaks = _streakObject.get()) {
    const bool show = _wind > 0.12f;
    if (show != streaks->activeSelf()) streaks->SetActive(show);
    if (show) {
      _streakOffset = Wrap(_streakOffset + _sign * _streakSpeed * _wind * dt, kStreakTile);
      streaks->transform().SetLocalPosition(engine::Vector3(_streakOffset - kStreakTile, 0.f, 0.f));
      if (engine::MeshRenderer* r = _streakRenderer.get()) {
        engine::Color c = _streakColor;
        // Opacity rises from nothing at wind 0.12 to full at 0.52, so switching the object on or
        // off is not seen as a pop. It starts from _streakColor each time, so the fading does not
        // build up.
        c.a *= std::clamp((_wind - 0.12f) / 0.4f, 0.f, 1.f);
        r->material().SetColor(c);
      }
    }
  }
}

const engine::content::FieldTable& Sway::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<Sway>(&InjectedMono::Fields(), {
                                                                                                  HELI_FIELD(Sway, _axis),
                                                                                                  HELI_FIELD(Sway, _lean),
                                                                                                  HELI_FIELD(Sway, _flutter),
                                                                                                  HELI_FIELD(Sway, _speed),
                                                                                                  HELI_FIELD(Sway, _pulse),
                                                                                                  HELI_FIELD(Sway, _spin),
                                                                                              });
  return table;
}

void Sway::OnSyncStart() {
  _weather = engine::Ref<Weather>(gameObject().world().FindObjectOfType<Weather>());
  _rest = transform().localRotation();
  _scale = transform().localScale();
  const engine::Vector3 p = transform().position();
  // Reduced to one turn in radians: x = 10 gives 3.7, while x = 20 gives 7.4, which becomes about
  // 1.12.
  _phase = std::fmod(std::abs(p.x * 0.37f + p.z * 0.61f + p.y * 0.13f), 6.2831853f);
}

void Sway::Update() {
  _time += engine::Time::deltaTime();
  // Without a Weather the prop stands in still air and only flutters, at 0.35 of _flutter.
  const float wind = _weather ? _weather->wind() : 0.f;
  const float sign = _weather ? _weather->windSign() : 1.f;
  const float wave = std::sin(_time * _speed * 6.2831853f + _phase);
  // With the default values, flutter grows from 1.05 degrees in still air to 4.05 at full wind,
  // about a lean of 8.
  float degrees = sign * _lean * wind + _flutter * (0.35f + wind) * wave;
  if (_spin != 0.f) {
    // Whole turns are dropped, since they do not alter the pose and a growing angle would lose
    // float precision.
    _turned = std::fmod(_turned + _spin * (1.f + 2.f * wind) * engine::Time::deltaTime(), 360.f);
    degrees += _turned;
  }
  const float len = glm::length(_axis);
  // Set from _rest rather than the current rotation, so nothing accumulates. A zero axis skips the
  // turn instead of dividing by zero.
  if (len > 1e-6f) transform().SetLocalRotation(_rest * engine::math::AngleAxis(degrees, _axis / len));
  if (_pulse != 0.f) {
    // The different rate and phase keep the pulse out of step with the flutter.
    const float s = 1.f + _pulse * std::sin(_time * _speed * 6.2831853f * 2.3f + _phase * 1.7f);
    // Height moves against width: s = 1.1 widens x and z to 1.1 and lowers y to 0.9.
    transform().SetLocalScale(engine::Vector3(_scale.x * s, _scale.y * (2.f - s), _scale.z * s));
  }
}

}  // namespace Project::Scripts::Scenery
