// What the game's sound cues ask of a speaker. The window's speaker plays through
// SDL_mixer (platform/sdl/audio.cpp); SilentAudio is its headless twin.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"

namespace vorn {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Sound cues, on a game event: plays the effect sounds/NAME.wav once, over whatever plays.
  virtual void PlayEffect(const std::string& name) = 0;
  // Sound cues, when a game starts: plays the tune from its start, looping until faded.
  virtual void PlayMusic() = 0;
  // Sound cues, on a win or a loss: the tune fades out over `ms` milliseconds.
  virtual void FadeOutMusic(int ms) = 0;
  // Sound cues, with the game's pause: holds the tune and the effects where they are.
  virtual void Pause() = 0;
  // Sound cues, when play resumes: carries on from where Pause held them.
  virtual void Resume() = 0;
  // Sound cues, on a settings or mute change: effect and music volumes, 0 to 100 each.
  virtual void SetVolumes(int effects, int music) = 0;
};

// No device: every request is dropped. Headless runs and a failed audio device use it.
class SilentAudio : public AudioOutput {
 public:
  void PlayEffect(const std::string&) override {}
  void PlayMusic() override {}
  void FadeOutMusic(int) override {}
  void Pause() override {}
  void Resume() override {}
  void SetVolumes(int, int) override {}
};

}  // namespace vorn

namespace vorn::shell {

// The window runner, once after the window opened: opens the audio device and loads
// sounds/EFFECT.wav for each effect and sounds/MUSIC.wav from the data folder. Never
// fails: with no device it gives a SilentAudio, a missing or broken file stays silent,
// and the warning then says so in one line.
Warned<std::unique_ptr<AudioOutput>> OpenAudio(const std::vector<std::string>& effects, const std::string& music);

}  // namespace vorn::shell
