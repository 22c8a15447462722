// SDL_mixer found in its shared library, so headless runs and the window's
// start-up never map it (nor the codecs it drags in).
#include "platform/sdl/mixer_library.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "base/errors.h"

namespace vorn::shell {

namespace {

// ALSA's library prints lines of its own when there is no sound card.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// The library stays loaded once found (unloading codecs that may have started
// threads is not worth the risk).
const Mixer& LoadMixer() {
  static Mixer mixer;
  static bool loaded = false;
  if (loaded) return mixer;
  void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    throw EVornError(error ? error : "libSDL2_mixer-2.0.so.0");
  }
  std::string missing;  // the last function not found
  auto find = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    if (!function) missing = name;
  };
  find(mixer.OpenAudio, "Mix_OpenAudio");
  find(mixer.CloseAudio, "Mix_CloseAudio");
  find(mixer.AllocateChannels, "Mix_AllocateChannels");
  find(mixer.LoadWAV_RW, "Mix_LoadWAV_RW");
  find(mixer.LoadMUS_RW, "Mix_LoadMUS_RW");
  find(mixer.FreeChunk, "Mix_FreeChunk");
  find(mixer.FreeMusic, "Mix_FreeMusic");
  find(mixer.PlayChannel, "Mix_PlayChannel");
  find(mixer.PlayMusic, "Mix_PlayMusic");
  find(mixer.FadeOutMusic, "Mix_FadeOutMusic");
  find(mixer.HaltChannel, "Mix_HaltChannel");
  find(mixer.HaltMusic, "Mix_HaltMusic");
  find(mixer.Pause, "Mix_Pause");
  find(mixer.PauseMusic, "Mix_PauseMusic");
  find(mixer.Resume, "Mix_Resume");
  find(mixer.ResumeMusic, "Mix_ResumeMusic");
  find(mixer.Volume, "Mix_Volume");
  find(mixer.VolumeMusic, "Mix_VolumeMusic");
  if (!missing.empty()) {
    dlclose(library);
    mixer = Mixer{};
    throw EVornError("libSDL2_mixer-2.0.so.0: " + missing + " ?");
  }
  loaded = true;
  return mixer;
}

void QuietAudioDriver() { snd_lib_error_set_handler(QuietAlsa); }

}  // namespace vorn::shell
