#include "framework/di/InjectCameraInCanvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/di/Markers.h"

namespace Template::Scripts::DI::Utils {

const engine::content::FieldTable& InjectCameraInCanvas::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<InjectCameraInCanvas>(
      &InjectedMono::Fields(), {HELI_FIELD(InjectCameraInCanvas, _cameraHandler, In),
                                HELI_FIELD(InjectCameraInCanvas, _canvas, Get)});
  return table;
}

void InjectCameraInCanvas::OnSyncStart() {
  if (!_canvas) {
    engine::log::warning("{}: InjectCameraInCanvas: no Canvas on this object; nothing to give a camera",
                         gameObject().path());
    return;
  }
  if (!_cameraHandler || !_cameraHandler->Camera) {
    engine::log::warning("{}: InjectCameraInCanvas: the scene has no CameraHandler with a camera; the canvas keeps its own",
                         gameObject().path());
    return;
  }
  _canvas->SetWorldCamera(_cameraHandler->Camera.get());
}

}  // namespace Template::Scripts::DI::Utils
