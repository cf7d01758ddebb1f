#include "game/tutorial/TutorialPoints.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace Project::Scripts::Tutorial {

const engine::content::FieldTable& TutorialPoints::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<TutorialPoints>({
      HELI_FIELD(TutorialPoints, _points),
  });
  return table;
}

std::vector<engine::Vector3> TutorialPoints::WorldPoints() const {
  std::vector<engine::Vector3> out;
  for (const auto& p : _points)
    if (p) out.push_back(p->position());
  return out;
}

std::vector<engine::Vector3> TutorialPoints::UiPoints() const {
  std::vector<engine::Vector3> out;
  UiPoints(out);
  return out;
}

void TutorialPoints::UiPoints(std::vector<engine::Vector3>& out) const {
  out.clear();
  engine::Camera* camera = engine::Camera::main();
  if (!camera) {
    if (!_warnedNoCamera)
      engine::log::warning("{}: TutorialPoints: the scene has no main camera; the points have no screen position",
                           gameObject().path());
    _warnedNoCamera = true;
    return;
  }
  for (const auto& p : _points)
    if (p) out.push_back(camera->WorldToScreenPoint(p->position()));
}

}  // namespace Project::Scripts::Tutorial
