#pragma once
// Gives the canvas on its own object the scene's camera (the CameraHandler's) as its world camera,
// the camera it renders and takes input through, at the synchronized start. A scene without a
// CameraHandler, or a handler without a camera, leaves the canvas as it is with one warning naming
// the object (the canvas then draws as its render mode does without a camera).
#include "engine/content/FieldTable.h"
#include "engine/ui/Canvas.h"
#include "framework/di/CameraHandler.h"
#include "framework/di/InjectedMono.h"

namespace Template::Scripts::DI::Utils {

class InjectCameraInCanvas : public InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

 protected:
  void OnSyncStart() override;

 private:
  engine::Ref<CameraHandler> _cameraHandler;
  engine::Ref<engine::ui::Canvas> _canvas;
};

}  // namespace Template::Scripts::DI::Utils
