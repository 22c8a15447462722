// Sound cues: which effect each game event plays, the tune, pause, mute and volumes.
#include "app/sound_cues.h"

#include <algorithm>

namespace vorn {

namespace {

// Turns game events into effect names and into calls on whatever AudioOutput is attached. The
// settings, tuneWanted_ and paused_ change even with no output, so that Attach can bring a speaker
// that arrives late up to date. Volume and mute changes all pass through ApplyVolumes. EffectNames
// walks this list, so an event left out of it would play an effect that was never named for
// loading.
constexpr GameEvent kEvents[] = {GameEvent::Started,       GameEvent::Jumped,      GameEvent::CherryTaken,
                                 GameEvent::GemTaken,      GameEvent::ShieldUsed,  GameEvent::LifeLostFall,
                                 GameEvent::LifeLostEnemy, GameEvent::GemReminder, GameEvent::Won,
                                 GameEvent::Lost};

}  // namespace

SoundCues::SoundCues(SoundSettings settings) : settings_(settings) {
  settings_.effectsVolume = std::clamp(settings_.effectsVolume, 0, 100);
  settings_.musicVolume = std::clamp(settings_.musicVolume, 0, 100);
}

const char* SoundCues::EffectFor(GameEvent event) {
  switch (event) {
    case GameEvent::Started: return "start";
    case GameEvent::Jumped: return "jump";
    case GameEvent::CherryTaken: return "cherry";
    case GameEvent::GemTaken: return "gem";
    case GameEvent::ShieldUsed: return "shield";
    case GameEvent::LifeLostFall: return "fall";
    case GameEvent::LifeLostEnemy: return "hurt";
    case GameEvent::GemReminder: return "reminder";
    case GameEvent::Won: return "win";
    case GameEvent::Lost: return "lose";
  }
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new event lacks its effect.
  return "";
}

std::vector<std::string> SoundCues::EffectNames() {
  std::vector<std::string> names;
  for (GameEvent event : kEvents) names.emplace_back(EffectFor(event));
  return names;
}

void SoundCues::Attach(AudioOutput* output) {
  output_ = output;
  if (!output_) return;
  // Volumes go first so the tune starts at the chosen level, and the pause goes last so that it
  // also holds a tune started just above.
  ApplyVolumes();
  if (tuneWanted_) output_->PlayMusic();
  if (paused_) output_->Pause();
}

void SoundCues::OnGameEvent(GameEvent event) {
  if (event == GameEvent::Started) tuneWanted_ = true;
  const bool ending = event == GameEvent::Won || event == GameEvent::Lost;
  if (ending) tuneWanted_ = false;
  if (!output_) return;
  if (event == GameEvent::Started) output_->PlayMusic();
  if (ending) output_->FadeOutMusic(kFadeMs);
  output_->PlayEffect(EffectFor(event));
}

void SoundCues::PreviewEffect() {
  if (output_) output_->PlayEffect(EffectFor(GameEvent::CherryTaken));
}

void SoundCues::PreviewMusic() {
  if (tuneWanted_) return;  // it plays: its new volume is heard already
  tuneWanted_ = true;
  if (output_) output_->PlayMusic();
}

void SoundCues::Pause() {
  // Pauses are not counted: two calls reach the output once, and a single Resume undoes both.
  if (paused_) return;
  paused_ = true;
  if (output_) output_->Pause();
}

void SoundCues::Resume() {
  if (!paused_) return;
  paused_ = false;
  if (output_) output_->Resume();
}

void SoundCues::SetMuted(bool muted) {
  settings_.muted = muted;
  ApplyVolumes();
}

void SoundCues::SetEffectVolume(int percent) {
  settings_.effectsVolume = std::clamp(percent, 0, 100);
  ApplyVolumes();
}

void SoundCues::SetMusicVolume(int percent) {
  settings_.musicVolume = std::clamp(percent, 0, 100);
  ApplyVolumes();
}

void SoundCues::ApplyVolumes() {
  if (!output_) return;
  // Mute sends zeros but leaves the stored volumes alone, so unmuting brings back 80 and 50, or
  // whatever was set meanwhile.
  if (settings_.muted)
    output_->SetVolumes(0, 0);
  else
    output_->SetVolumes(settings_.effectsVolume, settings_.musicVolume);
}

}  // namespace vorn
