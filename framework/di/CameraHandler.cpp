#include "framework/di/CameraHandler.h"

#include "framework/di/Markers.h"

namespace Template::Scripts::DI::Utils {

const engine::content::FieldTable& CameraHandler::Fields() {
  static const auto table = engine::content::FieldTable::Of<CameraHandler>(
      &InjectedMono::Fields(), {HELI_FIELD(CameraHandler, Camera, Get)});
  return table;
}

}  // namespace Template::Scripts::DI::Utils
