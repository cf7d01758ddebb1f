#include "game/camera/CameraHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "framework/di/Markers.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/StartMenu.h"
#include "framework/utils/LookAtMyTarget.h"
#include "game/camera/OnStartSlowMo.h"
#include "game/helicopter/Helicopter.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/SystemConfigs.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace Project::Scripts::Cam {

using Template::Scripts::DI::Find;
using Template::Scripts::Utils::LookAtMyTarget;

namespace {
bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const engine::Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

const engine::content::FieldTable& CameraHandler::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<CameraHandler>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(CameraHandler, _cameraData),
                                   HELI_FIELD(CameraHandler, _positionId),
                                   HELI_FIELD(CameraHandler, _stretcher, Find),
                                   HELI_FIELD(CameraHandler, _helicopter, Find),
                                   HELI_FIELD(CameraHandler, _followSpeed),
                                   HELI_FIELD(CameraHandler, _looikAtSpeed),
                               });
  return table;
}

CameraData* CameraHandler::Data() {
  CameraData* data = _cameraData.get();
  if ((!data || data->Positions.empty()) && !_warnedNoData) {
    _warnedNoData = true;
    engine::log::warning("{}: CameraHandler: {}; the camera stays where it is", gameObject().path(),
                         data ? "its CameraData " + data->path() + " holds no pose" : std::string("no CameraData is set"));
  }
  return data && !data->Positions.empty() ? data : nullptr;
}

void CameraHandler::LateUpdate() {
  auto* camera = gameObject().GetComponent<engine::Camera>();
  if (!camera) return;
  // Whatever else sets the field of view (the scene, a camera push) is the base this widens.
  if (!(_authoredFov > 0.f) || camera->fieldOfView() != _fittedFov) _authoredFov = camera->fieldOfView();
  constexpr float kPortrait = 9.f / 16.f;
  const float aspect = camera->aspect();
  float fov = _authoredFov;
  if (aspect > 0.f && aspect < kPortrait && _authoredFov < 179.f) {
    const float half = std::atan(std::tan(glm::radians(_authoredFov) * 0.5f) * kPortrait / aspect);
    fov = std::min(glm::degrees(2.f * half), 150.f);
  }
  if (!std::isfinite(fov)) fov = _authoredFov;
  if (fov != camera->fieldOfView()) camera->SetFieldOfView(fov);
  _fittedFov = fov;
}

void CameraHandler::OnSyncStart() {
  if (CameraData* data = Data()) {
    const PositionData& start = data->GetPosition(CameraPositionId::Start);
    PlaceAt(start.Position);
    transform().SetEulerAngles(start.Rotation);
  }
  if (SignalBus) {
    SignalBus->Sub<&CameraHandler::OnSetCameraPosition>(this);
    SignalBus->Sub<Template::Scripts::UI::StartMenu::StartMenu::OnStartLevel>(
        this, [this](Template::Scripts::UI::StartMenu::StartMenu::OnStartLevel) {
          OnSetCameraPosition(Cam::OnSetCameraPosition{.FollowFly = false,
                                                       .FollowCharacter = false,
                                                       .Target = {},
                                                       .PositionID = CameraPositionId::Connect});
        });
  }
}

void CameraHandler::OnSetCameraPosition(Cam::OnSetCameraPosition data) {
  if (data.FollowFly) {
    StartFlightRoutine(FollowFly());
    return;
  }
  if (data.FollowCharacter) {
    for (const engine::RoutineHandle& h : _flightRoutines) StopRoutine(h);
    _flightRoutines.clear();
    StopRoutine(_fallRoutine);
    _fallRoutine = StartRoutine(FollowCharacter(data.Target));
    return;
  }
  const auto& g = System::GeneralOf(*this);
  switch (data.PositionID) {
    case CameraPositionId::Attach:
      StartFlightRoutine(ToAttach());
      break;
    case CameraPositionId::Start:
      TweenTo(CameraPositionId::Start, g.CameraStartMove, g.CameraStartRotate);
      break;
    case CameraPositionId::Connect:
      TweenTo(CameraPositionId::Connect, g.CameraConnectMove, g.CameraConnectRotate);
      break;
    default:
      throw std::out_of_range("camera position id " + std::to_string(static_cast<int>(data.PositionID)) +
                              " is none of Start, Connect, Attach");
  }
}

void CameraHandler::TweenTo(CameraPositionId id, float moveSeconds, float rotateSeconds) {
  CameraData* data = Data();
  if (!data) return;
  const PositionData& pose = data->GetPosition(id);
  if (!Finite(pose.Position) || !Finite(pose.Rotation)) {
    engine::log::warning("{}: CameraHandler: a pose of {} is not finite; the camera stays", gameObject().path(),
                         data->path());
    return;
  }
  engine::tween::Move(transform(), pose.Position, moveSeconds);
  engine::tween::Rotate(transform(), pose.Rotation, rotateSeconds, engine::RotateMode::Shortest);
}

void CameraHandler::PlaceAt(const engine::Vector3& position) {
  if (Finite(position)) transform().SetPosition(position);
}

void CameraHandler::StartFlightRoutine(engine::Routine routine) {
  // The close-in starts the flight follow from inside its own first step when it ends at once, so
  // the list, not one field, keeps both handles. Ended routines are dropped as new ones come.
  std::erase_if(_flightRoutines, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
  engine::RoutineHandle handle = StartRoutine(std::move(routine));
  if (handle.IsRunning()) _flightRoutines.push_back(std::move(handle));
}

engine::Transform* CameraHandler::BodyOf(FollowType type) const {
  if (type == FollowType::Helicopter) return _helicopter ? &_helicopter->transform() : nullptr;
  return _stretcher ? &_stretcher->transform() : nullptr;
}

engine::Routine CameraHandler::ToAttach() {
  engine::Ref<engine::Transform> moveBody(BodyOf(System::GeneralOf(*this).MoveFollowType));
  float remaining = System::HelicopterOf(*this).HelicopterStartFlyTime;
  for (;;) {
    if (!moveBody) break;
    const CameraData* data = Data();
    if (!data) co_return;
    const engine::Vector3 goal = moveBody->position() - data->CameraMoveOffset;
    const engine::Vector3 here = transform().position();
    if (!(glm::distance(here, goal) > kAttachDistance && remaining > 0)) break;
    const float dt = engine::Time::deltaTime();
    _followSpeed = engine::math::Lerp(_followSpeed, System::GeneralOf(*this).FollowSpeed, dt);
    if (_stretcher) {
      const engine::Vector3 look = _stretcher->transform().position() - here;
      if (glm::length(look) > 1e-6f && Finite(look)) transform().SetRotation(engine::math::LookRotation(look));
    }
    PlaceAt(engine::math::MoveTowards(here, goal, dt * _followSpeed * kSpeedScale));
    remaining -= dt;
    co_await engine::WaitFrame{};
  }
  StartFlightRoutine(FollowFly());
}

engine::Routine CameraHandler::FollowFly() {
  const auto& first = System::GeneralOf(*this);
  engine::Ref<engine::Transform> moveBody(BodyOf(first.MoveFollowType));
  engine::Ref<engine::Transform> lookBody(BodyOf(first.RotateFollowType));
  if (!moveBody || !lookBody) {
    engine::log::warning("{}: CameraHandler: the scene has no {} to follow; the camera stays", gameObject().path(),
                         !moveBody ? "moving body" : "watched body");
    co_return;
  }
  for (;;) {
    if (!moveBody || !lookBody) co_return;
    const CameraData* data = Data();
    if (!data) co_return;
    const float dt = engine::Time::deltaTime();
    _followSpeed = engine::math::Lerp(_followSpeed, System::GeneralOf(*this).FollowSpeed, dt);
    PlaceAt(engine::math::MoveTowards(transform().position(), moveBody->position() - data->CameraMoveOffset,
                                      dt * _followSpeed * kSpeedScale));
    _looikAtSpeed = engine::math::Lerp(_looikAtSpeed, kLookAtSpeed, dt * 0.3f);
    const engine::Quaternion before = transform().rotation();
    LookAtMyTarget::LookAtThis(transform(), lookBody->position() + data->CameraRotateOffset, dt * _looikAtSpeed);
    if (!Finite(transform().rotation())) transform().SetRotation(before);
    co_await engine::WaitFrame{};
  }
}

engine::Routine CameraHandler::FollowCharacter(engine::Ref<engine::Transform> target) {
  if (SignalBus) SignalBus->Fire(OnStartSlowMo{});
  float speed = 0;
  for (;;) {
    if (!target) co_return;
    const CameraData* data = Data();
    if (!data) co_return;
    const float dt = engine::Time::deltaTime();
    speed = engine::math::Lerp(speed, 5.f, dt * 0.1f);
    PlaceAt(engine::math::Lerp(transform().position(), target->position() + data->CameraCharacterMoveOffset,
                               engine::math::Clamp01(speed * dt)));
    const engine::Quaternion before = transform().rotation();
    LookAtMyTarget::LookAtThis(transform(), target->position(), dt * 3.f);
    if (!Finite(transform().rotation())) transform().SetRotation(before);
    co_await engine::WaitFrame{};
  }
}

void CameraHandler::SetCameraData() {
  if (CameraData* data = _cameraData.get())
    data->SetPosition(_positionId, transform().eulerAngles(), transform().position());
}

void CameraHandler::SetHelicopterOffset() {
  CameraData* data = _cameraData.get();
  const auto& g = System::GeneralOf(*this);
  engine::Transform* moveBody = BodyOf(g.MoveFollowType);
  engine::Transform* lookBody = BodyOf(g.RotateFollowType);
  engine::Camera* camera = engine::Camera::main();
  if (!data || !moveBody || !lookBody || !camera) {
    engine::log::warning("{}: CameraHandler.SetHelicopterOffset: needs a CameraData, the helicopter, the stretcher and a "
                         "main camera",
                         gameObject().path());
    return;
  }
  data->CameraMoveOffset = moveBody->position() - transform().position();
  const float d = glm::distance(lookBody->position(), transform().position());
  const engine::Vector3 centre = camera->ViewportToWorldPoint(engine::Vector3(0.5f, 0.5f, d));
  data->CameraRotateOffset = centre - lookBody->position();
}

}  // namespace Project::Scripts::Cam
