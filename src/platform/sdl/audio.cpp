// SDL_mixer behind the AudioOutput interface: effects preloaded as chunks, the
// tune streamed as music, both released with the speaker. The library (and the
// codecs it drags in) is loaded only when a window opens the speaker: headless
// runs and the start-up of the window do without it.
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "base/errors.h"
#include "base/runtime.h"
#include "platform/sdl/mixer_library.h"
#include "platform/sound_files.h"

namespace vorn::shell {

namespace {

constexpr int kFrequency = 44100;    // the device's rate; our 22050 Hz files are converted once, on load
constexpr int kChunkSamples = 1024;  // about 23 ms of latency
constexpr int kChannels = 16;        // effects that can overlap

int MixerVolume(int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; }

class MixerAudio : public AudioOutput {
 public:
  explicit MixerAudio(const Mixer& mix) : mix_(mix) {}
  ~MixerAudio() override {
    mix_.HaltChannel(-1);
    mix_.HaltMusic();
    for (auto& [name, chunk] : effects_) mix_.FreeChunk(chunk);
    if (music_) mix_.FreeMusic(music_);
    mix_.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Loads what it can; what it could not ("jump.wav (absent)") joins `missing`.
  // The game reads each file within bounds and checks it; SDL_mixer only
  // decodes bytes in memory (it would wait on a FIFO and read a device for ever).
  void Load(const std::vector<std::string>& effects, const std::string& music, std::vector<std::string>& missing) {
    for (const std::string& name : effects) {
      try {
        const std::string bytes = ReadSoundFile(Path(name), kEffectLimits);
        Mix_Chunk* chunk = mix_.LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (!chunk) throw EVornError("illisible");
        effects_[name] = chunk;
      } catch (const EVornError& e) {
        missing.push_back(name + ".wav (" + e.what() + ")");
      }
    }
    try {
      // Streamed while it plays: the bytes stay as long as the tune.
      musicBytes_ = ReadSoundFile(Path(music), kMusicLimits);
      music_ = mix_.LoadMUS_RW(SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size())), 1);
      if (!music_) throw EVornError("illisible");
    } catch (const EVornError& e) {
      missing.push_back(music + ".wav (" + e.what() + ")");
    }
  }

  void PlayEffect(const std::string& name) override {
    auto it = effects_.find(name);
    if (it != effects_.end()) mix_.PlayChannel(-1, it->second, 0);
  }
  void PlayMusic() override {
    if (music_) mix_.PlayMusic(music_, -1);
  }
  void FadeOutMusic(int ms) override { mix_.FadeOutMusic(ms); }
  void Pause() override {
    mix_.Pause(-1);
    mix_.PauseMusic();
  }
  void Resume() override {
    mix_.Resume(-1);
    mix_.ResumeMusic();
  }
  void SetVolumes(int effects, int music) override {
    mix_.Volume(-1, MixerVolume(effects));
    mix_.VolumeMusic(MixerVolume(music));
  }

 private:
  static std::string Path(const std::string& name) { return GamePathToNative(".\\sounds\\" + name + ".wav"); }

  const Mixer& mix_;
  std::map<std::string, Mix_Chunk*> effects_;
  Mix_Music* music_ = nullptr;
  std::string musicBytes_;
};

}  // namespace

Warned<std::unique_ptr<AudioOutput>> OpenAudio(const std::vector<std::string>& effects, const std::string& music) {
  QuietAudioDriver();
  auto silent = [](const std::string& why) -> Warned<std::unique_ptr<AudioOutput>> {
    return {std::make_unique<SilentAudio>(), "pas de son, le jeu continue en silence (" + why + ")"};
  };
  const Mixer* mix = nullptr;
  try {
    mix = &LoadMixer();
  } catch (const EVornError& e) {
    return silent(e.what());
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(SDL_GetError());
  if (mix->OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSamples) != 0) {
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return silent(why);
  }
  mix->AllocateChannels(kChannels);
  auto audio = std::make_unique<MixerAudio>(*mix);
  std::vector<std::string> missing;
  audio->Load(effects, music, missing);
  std::string warning;
  if (!missing.empty()) {
    warning = "sons absents ou illisibles, joués en silence :";
    for (const std::string& name : missing) warning += " " + name;
  }
  return {std::move(audio), warning};
}

}  // namespace vorn::shell
