#pragma once
// What a rope's head is doing, as its rope handler records it.
#include "engine/content/FieldTable.h"

#include <cstdint>

namespace Project::Scripts::Rope {

enum class RopeState : std::int32_t {
  Wait = 0,      // the head rests at its start place
  Move = 1,      // the head has been picked up (and stays so after it attaches)
  Reset = 2,     // the rope reels in after a drop away from any connector
  Attached = 3,  // declared; nothing assigns it
};

}  // namespace Project::Scripts::Rope

template <>
struct engine::content::EnumNames<Project::Scripts::Rope::RopeState> {
  using S = Project::Scripts::Rope::RopeState;
  static constexpr EnumName<S> values[] = {
      {S::Wait, "Wait"}, {S::Move, "Move"}, {S::Reset, "Reset"}, {S::Attached, "Attached"}};
};
