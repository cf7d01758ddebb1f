// The desktop window's pause state from SDL's events: focus, minimise, hide and a phone's background
// each pause on their own, and the game is active again only when none of them holds.
#include "engine/gl/GameWindow.h"

#include <SDL_events.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// SDL sends focus, minimise, hide and similar changes under the one type SDL_WINDOWEVENT and tells
// them apart by window.event, a Uint8, hence the cast.
SDL_Event Window(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}
// For events whose type alone carries the meaning, such as the app lifecycle ones; the table also
// passes SDL_MOUSEMOTION through it as an unrelated event.
SDL_Event App(SDL_EventType type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

TEST(WindowActivityTest, EachCausePausesUntilItIsUndone) {
  // changed is what Take must return for the event, paused the state after it. They differ when a
  // second cause arrives during a pause: changed false, paused true.
  struct Step {
    SDL_Event event;
    bool changed, paused;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // In the minimised case, losing focus adds a second cause, so gaining it back reports no change;
  // only the restore, clearing the last cause, does.
  const Case cases[] = {
      {"focus lost and gained", {{Window(SDL_WINDOWEVENT_FOCUS_LOST), true, true}, {Window(SDL_WINDOWEVENT_FOCUS_GAINED), true, false}}},
      {"minimised: focus back first, restored last",
       {{Window(SDL_WINDOWEVENT_MINIMIZED), true, true},
        {Window(SDL_WINDOWEVENT_FOCUS_LOST), false, true},
        {Window(SDL_WINDOWEVENT_FOCUS_GAINED), false, true},
        {Window(SDL_WINDOWEVENT_RESTORED), true, false}}},
      {"minimised, then maximised", {{Window(SDL_WINDOWEVENT_MINIMIZED), true, true}, {Window(SDL_WINDOWEVENT_MAXIMIZED), true, false}}},
      {"hidden and shown", {{Window(SDL_WINDOWEVENT_HIDDEN), true, true}, {Window(SDL_WINDOWEVENT_SHOWN), true, false}}},
      {"a phone's background",
       {{App(SDL_APP_WILLENTERBACKGROUND), true, true},
        {App(SDL_APP_DIDENTERBACKGROUND), false, true},
        {App(SDL_APP_WILLENTERFOREGROUND), true, false},
        {App(SDL_APP_DIDENTERFOREGROUND), false, false}}},
      {"other window events change nothing",
       {{Window(SDL_WINDOWEVENT_SIZE_CHANGED), false, false}, {Window(SDL_WINDOWEVENT_EXPOSED), false, false},
        {Window(SDL_WINDOWEVENT_FOCUS_GAINED), false, false}, {App(SDL_MOUSEMOTION), false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Steps within a case build on each other, so each case needs a fresh object.
    engine::gl::WindowActivity activity;
    EXPECT_FALSE(activity.paused()) << "active until SDL says otherwise";
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // Take runs first, since paused() is checked as the state it leaves.
      EXPECT_EQ(activity.Take(c.steps[i].event), c.steps[i].changed) << "step " << i;
      EXPECT_EQ(activity.paused(), c.steps[i].paused) << "step " << i;
    }
  }
}

}  // namespace
