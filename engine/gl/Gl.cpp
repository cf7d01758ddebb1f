#include "engine/gl/Gl.h"

#include "engine/app/App.h"
#include "engine/gl/GameWindow.h"
#include "engine/gl/OffscreenView.h"
#include "engine/gl/UiPass.h"

namespace engine::gl {

std::unique_ptr<AppWindow> OpenWindow(const WindowRequest& request, std::string& why) {
  if (request.kind == WindowRequest::Kind::Offscreen) return OffscreenView::Open(request.width, request.height, why);
  return GameWindow::Open(request, why);
}

void Install(App& app) {
  RegisterUiPass();
  app.SetWindowFactory(&OpenWindow);
}

}  // namespace engine::gl
