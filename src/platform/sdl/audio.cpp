// SDL_mixer behind the AudioOutput interface: effects preloaded as chunks, the
// tune streamed as music, both released with the speaker.
#include "platform/sdl/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <map>

#include "platform/runtime.h"

namespace vorn::shell {

namespace {

constexpr int kFrequency = 44100;  // the device's rate; our 22050 Hz files are converted once, on load
constexpr int kChunkSamples = 1024;  // about 23 ms of latency
constexpr int kChannels = 16;        // effects that can overlap

// ALSA's library prints lines of its own when there is no sound card; our one warning says it.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

int MixerVolume(int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; }

class MixerAudio : public AudioOutput {
 public:
  ~MixerAudio() override {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, chunk] : effects_) Mix_FreeChunk(chunk);
    if (music_) Mix_FreeMusic(music_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Loads what it can; the names of what it could not join `missing`.
  void Load(const std::vector<std::string>& effects, const std::string& music, std::vector<std::string>& missing) {
    for (const std::string& name : effects) {
      Mix_Chunk* chunk = Mix_LoadWAV(Path(name).c_str());
      if (chunk) effects_[name] = chunk;
      else missing.push_back(name + ".wav");
    }
    music_ = Mix_LoadMUS(Path(music).c_str());
    if (!music_) missing.push_back(music + ".wav");
  }

  void PlayEffect(const std::string& name) override {
    auto it = effects_.find(name);
    if (it != effects_.end()) Mix_PlayChannel(-1, it->second, 0);
  }
  void PlayMusic() override {
    if (music_) Mix_PlayMusic(music_, -1);
  }
  void FadeOutMusic(int ms) override { Mix_FadeOutMusic(ms); }
  void Pause() override {
    Mix_Pause(-1);
    Mix_PauseMusic();
  }
  void Resume() override {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
  void SetVolumes(int effects, int music) override {
    Mix_Volume(-1, MixerVolume(effects));
    Mix_VolumeMusic(MixerVolume(music));
  }

 private:
  static std::string Path(const std::string& name) { return GamePathToNative(".\\sounds\\" + name + ".wav"); }

  std::map<std::string, Mix_Chunk*> effects_;
  Mix_Music* music_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenAudio(const std::vector<std::string>& effects, const std::string& music,
                                       std::string& warning) {
  warning.clear();
  snd_lib_error_set_handler(QuietAlsa);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    warning = std::string("pas de son, le jeu continue en silence (") + SDL_GetError() + ")";
    return std::make_unique<SilentAudio>();
  }
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSamples) != 0) {
    warning = std::string("pas de son, le jeu continue en silence (") + Mix_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_unique<SilentAudio>();
  }
  Mix_AllocateChannels(kChannels);
  auto audio = std::make_unique<MixerAudio>();
  std::vector<std::string> missing;
  audio->Load(effects, music, missing);
  if (!missing.empty()) {
    warning = "sons absents ou illisibles, joués en silence :";
    for (const std::string& name : missing) warning += " " + name;
  }
  return audio;
}

}  // namespace vorn::shell
