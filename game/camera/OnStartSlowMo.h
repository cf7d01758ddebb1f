#pragma once
// The slow-motion ending has begun.
#include "framework/signals/ISignal.h"

namespace Project::Scripts::Cam {

struct OnStartSlowMo : Template::Scripts::Signal::ISignal {};

}  // namespace Project::Scripts::Cam
