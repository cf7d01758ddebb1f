#pragma once
// The browser's window layer for the web main (web/main.cpp), in place of engine::gl::Install.
namespace engine {
class App;
}

namespace engine::web {

// Gives the app a factory that opens the page's canvas (WebWindow), and every renderer the
// interface pass. Call before App::Start.
void Install(App& app);

}  // namespace engine::web
