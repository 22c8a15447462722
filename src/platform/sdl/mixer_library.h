// SDL_mixer's functions, as the speaker finds them: in the shared library,
// loaded only when a window opens the speaker, on the desktop; linked in, in
// the browser build (mixer_library_web.cpp).
#pragma once
#include <SDL_mixer.h>

namespace vorn::shell {

// The SDL_mixer functions the speaker uses.
struct Mixer {
  decltype(&Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&Mix_LoadMUS_RW) LoadMUS_RW = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&Mix_FadeOutMusic) FadeOutMusic = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&Mix_Pause) Pause = nullptr;
  decltype(&Mix_PauseMusic) PauseMusic = nullptr;
  decltype(&Mix_Resume) Resume = nullptr;
  decltype(&Mix_ResumeMusic) ResumeMusic = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
  decltype(&Mix_VolumeMusic) VolumeMusic = nullptr;
};

// Found once. Throws EVornError saying why when they cannot be had.
const Mixer& LoadMixer();

// Keeps the sound driver's own messages off the terminal (our one warning says it).
void QuietAudioDriver();

}  // namespace vorn::shell
