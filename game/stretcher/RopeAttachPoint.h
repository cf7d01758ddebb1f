#pragma once
// Marks a point of the stretcher where a rope can be fastened; no fields.
#include "engine/core/Behaviour.h"

namespace Project::Scripts::Stretcher {

class RopeAttachPoint : public engine::Behaviour {};

}  // namespace Project::Scripts::Stretcher
