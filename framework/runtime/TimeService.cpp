#include "framework/runtime/TimeService.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cstddef>

namespace Template::Scripts::TimeServices {

void TimeService::Register(IUpdater& obj) { _list.push_back(&obj); }

void TimeService::UnRegister(IUpdater& obj) {
  auto it = std::find(_list.begin(), _list.end(), &obj);
  if (it != _list.end()) _list.erase(it);
}

void TimeService::UpdateFromMono(float deltaTime) {
  const float& dt = deltaTime;
  for (std::size_t i = 0; i < _list.size(); ++i) _list[i]->OnUpdate(dt);
}

void TimeServiceMono::Update() { _timeService.UpdateFromMono(engine::Time::deltaTime()); }

}  // namespace Template::Scripts::TimeServices
