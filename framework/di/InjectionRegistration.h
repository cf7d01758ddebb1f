#pragma once

namespace Template::Scripts::DI {
// Registers the injection container, the injected bases, CameraHandler, the wait system and the
// injection and signal samples with the content registry (idempotent).
void RegisterInjectionTypes();
}  // namespace Template::Scripts::DI
