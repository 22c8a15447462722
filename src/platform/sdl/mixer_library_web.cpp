// SDL_mixer linked into the browser build: there is no library to load.
#include "platform/sdl/mixer_library.h"

namespace vorn::shell {

const Mixer& LoadMixer() {
  static const Mixer mixer{
      Mix_OpenAudio, Mix_CloseAudio,  Mix_AllocateChannels, Mix_LoadWAV_RW,   Mix_LoadMUS_RW,  Mix_FreeChunk,
      Mix_FreeMusic, Mix_PlayChannel, Mix_PlayMusic,        Mix_FadeOutMusic, Mix_HaltChannel, Mix_HaltMusic,
      Mix_Pause,     Mix_PauseMusic,  Mix_Resume,           Mix_ResumeMusic,  Mix_Volume,      Mix_VolumeMusic};
  return mixer;
}

// Web Audio prints nothing of its own.
void QuietAudioDriver() {}

}  // namespace vorn::shell
