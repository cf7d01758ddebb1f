#pragma once
// The camera's fixed poses; the game camera gives each its meaning.
#include "engine/content/FieldTable.h"

#include <cstdint>

namespace Project::Scripts::Cam {

enum class CameraPositionId : std::int32_t { Start = 0, Connect = 1, Attach = 2 };

}  // namespace Project::Scripts::Cam

template <>
struct engine::content::EnumNames<Project::Scripts::Cam::CameraPositionId> {
  using Id = Project::Scripts::Cam::CameraPositionId;
  static constexpr EnumName<Id> values[] = {{Id::Start, "Start"}, {Id::Connect, "Connect"}, {Id::Attach, "Attach"}};
};
