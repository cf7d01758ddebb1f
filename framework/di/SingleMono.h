#pragma once
// An injected behaviour that the container registers as an injection candidate from anywhere in the
// scene (not only from under the container object). It must not be put under the container itself:
// that set-up is reported once per container (MonoDI).
#include "framework/di/InjectedMono.h"

namespace Template::Scripts::DI {

class SingleMono : public InjectedMono {
 protected:
  SingleMono() = default;
};

}  // namespace Template::Scripts::DI
