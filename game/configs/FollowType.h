#pragma once
// Which body a camera offset follows.
#include "engine/content/FieldTable.h"

#include <cstdint>

namespace Project::Scripts::Cam {

enum class FollowType : std::int32_t { Stretcher = 0, Helicopter = 1 };

}  // namespace Project::Scripts::Cam

template <>
struct engine::content::EnumNames<Project::Scripts::Cam::FollowType> {
  using Id = Project::Scripts::Cam::FollowType;
  static constexpr EnumName<Id> values[] = {{Id::Stretcher, "Stretcher"}, {Id::Helicopter, "Helicopter"}};
};
