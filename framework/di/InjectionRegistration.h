#pragma once

namespace Template::Scripts::DI {
// Registers the injection container, the injected bases and CameraHandler with the content
// registry (idempotent).
void RegisterInjectionTypes();
}  // namespace Template::Scripts::DI
