#include "engine/web/Web.h"

#include "engine/app/App.h"
#include "engine/gl/UiPass.h"
#include "engine/web/WebWindow.h"

namespace engine::web {

void Install(App& app) {
  gl::RegisterUiPass();
  app.SetWindowFactory([](const WindowRequest& request, std::string& why) -> std::unique_ptr<AppWindow> {
    return WebWindow::Open(request, why);
  });
}

}  // namespace engine::web
