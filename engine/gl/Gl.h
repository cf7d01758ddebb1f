#pragma once
// The window layer's entry points for apps: the App's window factory.
#include "engine/app/Window.h"

#include <memory>
#include <string>

namespace engine {
class App;
}

namespace engine::gl {

// A GameWindow for WindowRequest::Kind::Window, an OffscreenView for Kind::Offscreen.
std::unique_ptr<AppWindow> OpenWindow(const WindowRequest& request, std::string& why);

// Gives the app the factory above, and every renderer the interface pass (call before App::Start
// or App::Run).
void Install(App& app);

}  // namespace engine::gl
