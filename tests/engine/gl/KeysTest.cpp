// SDL's keys as the engine names them: letter and digit runs line up, aliases land on one key,
// keys the engine does not name are none.
#include "engine/gl/GameWindow.h"

#include <SDL_keycode.h>

#include <gtest/gtest.h>

using engine::KeyCode;

TEST(KeysTest, SdlKeysMapToKeyCodes) {
  const std::pair<SDL_Keycode, KeyCode> cases[] = {
      {SDLK_a, KeyCode::A},          {SDLK_w, KeyCode::W},           {SDLK_z, KeyCode::Z},
      {SDLK_0, KeyCode::Alpha0},     {SDLK_9, KeyCode::Alpha9},      {SDLK_SPACE, KeyCode::Space},
      {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_AC_BACK, KeyCode::Escape}, {SDLK_KP_ENTER, KeyCode::Return},
      {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_RALT, KeyCode::RightAlt}, {SDLK_LEFT, KeyCode::LeftArrow},
      {SDLK_F1, KeyCode::None},       {SDLK_KP_1, KeyCode::None},
  };
  for (auto [sdl, key] : cases) EXPECT_EQ(engine::gl::KeyFromSdl(sdl), key) << "SDL key " << sdl;
}
