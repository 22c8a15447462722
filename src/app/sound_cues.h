// Sound cues: the game's events heard as our effects, over the looping forest
// tune. The cues only listen; whoever owns the settings passes them in.
#pragma once
#include <string>
#include <vector>

#include "form/game_events.h"
#include "platform/audio.h"

namespace vorn {

// What the player chooses about sound; kept with the other settings by their owner.
struct SoundSettings {
  bool muted = false;      // M toggles it; the tune keeps its place while muted
  int effectsVolume = 80;  // 0 to 100
  int musicVolume = 50;    // 0 to 100
};

class SoundCues : public GameEventListener {
 public:
  static constexpr int kFadeMs = 1500;             // the tune's fade on a win or a loss
  static constexpr const char* kMusic = "forest";  // sounds/forest.wav

  explicit SoundCues(SoundSettings settings = {});

  // The effects a speaker should load: sounds/NAME.wav for each.
  static std::vector<std::string> EffectNames();
  // The effect an event plays.
  static const char* EffectFor(GameEvent event);

  // Gives the cues a speaker (null: none). A game already under way gets its tune.
  void Attach(AudioOutput* output);
  void OnGameEvent(GameEvent event) override;

  // With the game's pause: the tune and the effects hold, then carry on.
  void Pause();
  void Resume();

  void ToggleMute() { SetMuted(!settings_.muted); }
  void SetMuted(bool muted);
  void SetEffectVolume(int percent);  // clamped to 0..100
  void SetMusicVolume(int percent);   // clamped to 0..100
  void PreviewEffect();               // the options: an effect at the volume just chosen
  void PreviewMusic();                // the options: the tune again if a game's end faded it
  const SoundSettings& Settings() const { return settings_; }

 private:
  void ApplyVolumes();

  SoundSettings settings_;
  AudioOutput* output_ = nullptr;
  bool tuneWanted_ = false;  // a game is under way and not yet won or lost
  bool paused_ = false;
};

}  // namespace vorn
