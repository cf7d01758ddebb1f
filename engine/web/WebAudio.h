#pragma once
// The sound device in a browser: the mix (engine/audio) played through Web Audio. Browsers keep an
// audio context suspended until the player touches the page, so the page resumes it on the first
// pointerdown, touchstart or keydown; until then the frames are dropped (the game does not wait
// for sound, and the first sound heard is the one of that moment, not a backlog). Frames come from
// the frame loop, so while the page is hidden no frames run and the output plays silence.
#include "engine/audio/AudioSystem.h"

#include <memory>

namespace engine::web {

// nullptr where the browser has no Web Audio.
std::unique_ptr<audio::AudioSink> OpenWebAudio();

}  // namespace engine::web
