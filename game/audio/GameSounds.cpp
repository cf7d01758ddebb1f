#include "game/audio/GameSounds.h"

#include "engine/content/FieldTable.h"
#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/SettingsHandler.h"
#include "game/camera/OnStartSlowMo.h"
#include "game/helicopter/Helicopter.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHead.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/LevelSignals.h"

#include <algorithm>

namespace Project::Scripts::Audio {

namespace {
// Rope strain at which the creak starts to sound, and at which it is loudest.
constexpr float kCreakFrom = 1.02f;
constexpr float kCreakFull = 1.35f;
}  // namespace

const engine::content::FieldTable& GameSounds::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<GameSounds>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(GameSounds, _rotor),
                                   HELI_FIELD(GameSounds, _pickUp),
                                   HELI_FIELD(GameSounds, _attach),
                                   HELI_FIELD(GameSounds, _creak),
                                   HELI_FIELD(GameSounds, _gust),
                                   HELI_FIELD(GameSounds, _win),
                                   HELI_FIELD(GameSounds, _fail),
                                   HELI_FIELD(GameSounds, _tap),
                                   HELI_FIELD(GameSounds, _rotorIdleVolume),
                                   HELI_FIELD(GameSounds, _rotorClimbVolume),
                                   HELI_FIELD(GameSounds, _rotorIdlePitch),
                                   HELI_FIELD(GameSounds, _rotorClimbPitch),
                                   HELI_FIELD(GameSounds, _rotorSlowPitch),
                                   HELI_FIELD(GameSounds, _climbSpeed),
                               });
  return table;
}

engine::AudioSource* GameSounds::MakeSource(const char* name, engine::AudioClip* clip, bool loop) {
  if (!clip) return nullptr;
  engine::GameObject& child = engine::GameObject::Create(name, &transform());
  auto& s = child.AddComponent<engine::AudioSource>();
  s.SetPlayOnAwake(false);
  s.SetClip(clip);
  s.SetLoop(loop);
  return &s;
}

void GameSounds::PlayOnce(engine::AudioSource* s, float volume) {
  if (!s) return;
  s->SetVolume(volume);
  s->Play();
}

void GameSounds::OnSyncStart() {
  Template::Scripts::Utils::SettingsTemplate::SettingsHandler::ApplySound();
  engine::World& world = gameObject().world();
  if (engine::Camera* cam = engine::Camera::main(); cam && !cam->gameObject().GetComponent<engine::AudioListener>())
    cam->gameObject().AddComponent<engine::AudioListener>();

  _rotorSource = engine::Ref<engine::AudioSource>(MakeSource("Rotor", _rotor.get(), true));
  _creakSource = engine::Ref<engine::AudioSource>(MakeSource("Creak", _creak.get(), true));
  _pickUpSource = engine::Ref<engine::AudioSource>(MakeSource("PickUp", _pickUp.get(), false));
  _attachSource = engine::Ref<engine::AudioSource>(MakeSource("Attach", _attach.get(), false));
  _gustSource = engine::Ref<engine::AudioSource>(MakeSource("Gust", _gust.get(), false));
  _winSource = engine::Ref<engine::AudioSource>(MakeSource("Win", _win.get(), false));
  _failSource = engine::Ref<engine::AudioSource>(MakeSource("Fail", _fail.get(), false));
  _tapSource = engine::Ref<engine::AudioSource>(MakeSource("Tap", _tap.get(), false));

  _helicopter = engine::Ref<Helicopter::Helicopter>(world.FindObjectOfType<Helicopter::Helicopter>());
  _stretcher = engine::Ref<Stretcher::Stretcher>(world.FindObjectOfType<Stretcher::Stretcher>());
  for (Rope::RopeHead* h : world.FindObjectsOfType<Rope::RopeHead>(true)) {
    _heads.emplace_back(h);
    _attached.push_back(h->IsAttached() ? 1 : 0);
    _headAt.push_back(h->transform().position());
  }
  if (_rotorSource && _helicopter) {
    _rotorSource->SetVolume(_rotorIdleVolume);
    _rotorSource->SetPitch(_rotorIdlePitch);
    _rotorSource->Play();
  }
  if (_creakSource) {
    _creakSource->SetVolume(0.f);
    _creakSource->Play();
  }
  WatchButtons();

  if (!SignalBus) return;
  SignalBus->Sub<FinishSignal>(this, [this](FinishSignal s) { PlayOnce(s.IsWin ? _winSource.get() : _failSource.get()); });
  SignalBus->Sub<Cam::OnStartSlowMo>(this, [this](Cam::OnStartSlowMo) { _slowMotion = true; });
}

// Every button of the scene, hidden ones included (the finish screens' and the settings panel's).
void GameSounds::WatchButtons() {
  if (!_tapSource) return;
  for (engine::ui::Button* b : gameObject().world().FindObjectsOfType<engine::ui::Button>(true))
    b->onClick().AddListener([this] { PlayOnce(_tapSource.get()); }, engine::Ref<engine::Object>(this));
}

void GameSounds::Update() {
  UpdateRotor();
  UpdateRopes();
  UpdateGust();
}

void GameSounds::UpdateRotor() {
  engine::AudioSource* s = _rotorSource.get();
  const Helicopter::Helicopter* h = _helicopter.get();
  if (!s || !h) return;
  const float t = std::clamp(_climbSpeed > 0.f ? h->speed() / _climbSpeed : 0.f, 0.f, 1.f);
  float pitch = engine::math::Lerp(_rotorIdlePitch, _rotorClimbPitch, t);
  float volume = engine::math::Lerp(_rotorIdleVolume, _rotorClimbVolume, t);
  if (_slowMotion || h->timeFactor() < 1.f) {
    pitch = _rotorSlowPitch;
    volume = _rotorIdleVolume;
  }
  s->SetPitch(pitch);
  s->SetVolume(volume);
}

void GameSounds::UpdateRopes() {
  const bool flying = _helicopter && _helicopter->isFlying();
  if (engine::Input::GetMouseButtonDown(0)) _pickedThisPress = false;
  float strain = 1.f;
  for (std::size_t i = 0; i < _heads.size(); ++i) {
    Rope::RopeHead* head = _heads[i].get();
    if (!head) continue;
    const bool attached = head->IsAttached();
    const engine::Vector3 at = head->transform().position();
    if (attached && !_attached[i]) PlayOnce(_attachSource.get());
    // A head taken up: off its connector, or moved from where it lay while the pointer is held.
    const bool moved = glm::length(at - _headAt[i]) > 1e-3f;
    if (!flying && !_pickedThisPress && engine::Input::GetMouseButton(0) && ((_attached[i] && !attached) || (moved && !attached))) {
      _pickedThisPress = true;
      PlayOnce(_pickUpSource.get(), 0.8f);
    }
    _attached[i] = attached ? 1 : 0;
    _headAt[i] = at;
    if (const Rope::RopeHandler* r = head->ropeHandler(); r && flying) strain = std::max(strain, r->RopeStrain());
  }
  if (engine::AudioSource* c = _creakSource.get())
    c->SetVolume(flying ? std::clamp((strain - kCreakFrom) / (kCreakFull - kCreakFrom), 0.f, 1.f) * 0.7f : 0.f);
}

// A new push starts its full length again; the remaining time only falls during one.
void GameSounds::UpdateGust() {
  const Stretcher::Stretcher* st = _stretcher.get();
  if (!st) return;
  const float remaining = st->pushRemaining();
  if (remaining > _lastPush + 1e-4f) PlayOnce(_gustSource.get(), 0.7f);
  _lastPush = remaining;
}

void RegisterAudioTypes() { engine::content::ComponentRegistry::Instance().Register<GameSounds>(); }

}  // namespace Project::Scripts::Audio
