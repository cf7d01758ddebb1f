#pragma once
// The sound device: the mix (engine/audio) queued to SDL's audio output as float stereo at the
// mixer's rate. Frames come from the frame loop, so while the game is paused nothing is queued and
// the device plays silence; the queue is kept short (a few frames) so sound stays with the picture.
#include "engine/audio/AudioSystem.h"

#include <memory>
#include <string>

namespace engine::gl {

// nullptr with `why` when there is no audio device (the game then plays silent).
std::unique_ptr<audio::AudioSink> OpenSdlAudio(std::string& why);

}  // namespace engine::gl
