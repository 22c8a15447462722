// The speaker of the window: SDL_mixer, opened only once a window is open.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace vorn::shell {

// The window runner, once after the window opened: opens the audio device and loads
// sounds/EFFECT.wav for each effect and sounds/MUSIC.wav from the data folder. Never
// fails: with no device it gives a SilentAudio, a missing or broken file stays silent,
// and `warning` then says so in one line ("" when all is well).
std::unique_ptr<AudioOutput> OpenAudio(const std::vector<std::string>& effects, const std::string& music,
                                       std::string& warning);

}  // namespace vorn::shell
