// Sound cues on a fake speaker: which effect each event plays, the tune's start,
// fade, pause and resume, mute and volumes, and a speaker that comes late.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/sound_cues.h"
#include "game_fixture.h"

namespace vorn::testing {
namespace {

// Records each call on the speaker as a line of text, so a test can drive SoundCues and compare
// everything it asked for, in order. A test attaches a speaker, sends events or settings, then
// takes the list; a call too many fails as surely as a missing one. SoundCues keeps the tune,
// pause and volume state itself, which is why a speaker attached later is told the volumes first,
// then the tune or the pause.
struct FakeSpeaker : AudioOutput {
  std::vector<std::string> calls;
  void PlayEffect(const std::string& name) override { calls.push_back("effect " + name); }
  void PlayMusic() override { calls.push_back("music"); }
  void FadeOutMusic(int ms) override { calls.push_back("fade " + std::to_string(ms)); }
  void Pause() override { calls.push_back("pause"); }
  void Resume() override { calls.push_back("resume"); }
  void SetVolumes(int effects, int music) override {
    calls.push_back("volumes " + std::to_string(effects) + " " + std::to_string(music));
  }
  // Hands over the list and leaves it empty, so each check sees only the calls made since the last
  // one.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

TEST(SoundCues, EveryEventPlaysAnEffectOfItsOwnThatIsInTheData) {
  struct Case {
    GameEvent event;
    const char* effect;
  };
  // Started, Won and Lost are not in this table because they also move the tune; the next test
  // covers them.
  const Case cases[] = {{GameEvent::Jumped, "jump"},         {GameEvent::CherryTaken, "cherry"},
                        {GameEvent::GemTaken, "gem"},        {GameEvent::ShieldUsed, "shield"},
                        {GameEvent::LifeLostFall, "fall"},   {GameEvent::LifeLostEnemy, "hurt"},
                        {GameEvent::GemReminder, "reminder"}};
  FakeSpeaker speaker;
  SoundCues cues;
  cues.Attach(&speaker);
  // Drops the volumes sent on attaching, which would otherwise head the first event's list.
  speaker.Take();
  for (const Case& c : cases) {
    cues.OnGameEvent(c.event);
    EXPECT_EQ(speaker.Take(), Calls{std::string("effect ") + c.effect}) << GameEventName(c.event);
  }
  const auto names = SoundCues::EffectNames();
  // The set drops duplicates, so a size of ten means ten different names.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 10u) << "one effect per event";
  for (const std::string& name : names)
    EXPECT_TRUE(std::filesystem::exists(std::string(VORN_SOURCE_DIR) + "/data/sounds/" + name + ".wav")) << name;
  EXPECT_TRUE(std::filesystem::exists(std::string(VORN_SOURCE_DIR) + "/data/sounds/" + SoundCues::kMusic + ".wav"));
}

TEST(SoundCues, TheTuneStartsWithTheGameAndFadesOnEitherEnding) {
  for (GameEvent ending : {GameEvent::Won, GameEvent::Lost}) {
    FakeSpeaker speaker;
    SoundCues cues({false, 70, 40});
    cues.Attach(&speaker);
    EXPECT_EQ(speaker.Take(), Calls{"volumes 70 40"});
    cues.OnGameEvent(GameEvent::Started);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(speaker.Take(), (Calls{"music", "effect start"}));
    cues.OnGameEvent(ending);
    // The fade is asked for before the ending's effect, and both endings fade over the same 1500.
    EXPECT_EQ(speaker.Take(), (Calls{"fade 1500", std::string("effect ") + SoundCues::EffectFor(ending)}));
    // A speaker attached after the end has no tune to pick up.
    FakeSpeaker late;
    cues.Attach(&late);
    EXPECT_EQ(late.Take(), Calls{"volumes 70 40"});
    // The options bring the faded tune back, so that a new music volume is heard; once only.
    cues.PreviewMusic();
    cues.PreviewMusic();
    EXPECT_EQ(late.Take(), Calls{"music"});
  }
}

TEST(SoundCues, ASpeakerOpenedAfterTheGameStartedPicksUpTheTune) {
  SoundCues cues;
  cues.OnGameEvent(GameEvent::Started);  // the form starts before the window opens
  cues.OnGameEvent(GameEvent::Jumped);   // nothing to play it on: dropped
  FakeSpeaker speaker;
  cues.Attach(&speaker);
  // Volumes come before the music, so the tune never starts at the wrong level. The earlier jump
  // has left no trace.
  EXPECT_EQ(speaker.Take(), (Calls{"volumes 80 50", "music"}));
  cues.Attach(nullptr);
  cues.OnGameEvent(GameEvent::GemTaken);  // detached: silence, no crash
  EXPECT_EQ(speaker.Take(), Calls{});
}

TEST(SoundCues, PauseAndResumeFollowTheGameOnce) {
  FakeSpeaker speaker;
  SoundCues cues;
  cues.Attach(&speaker);
  speaker.Take();
  cues.Pause();
  cues.Pause();
  // Two pauses reach the speaker as one call.
  EXPECT_EQ(speaker.Take(), Calls{"pause"});
  FakeSpeaker other;  // a speaker given during the pause starts paused
  cues.Attach(&other);
  // No game has started, so there is no music call, only the volumes and the pause.
  EXPECT_EQ(other.Take(), (Calls{"volumes 80 50", "pause"}));
  cues.Resume();
  cues.Resume();
  // The resume goes to the speaker attached now, and once.
  EXPECT_EQ(other.Take(), Calls{"resume"});
}

TEST(SoundCues, MuteSilencesBothAndGivesTheVolumesBack) {
  FakeSpeaker speaker;
  SoundCues cues({false, 60, 30});
  cues.Attach(&speaker);
  speaker.Take();
  cues.ToggleMute();
  EXPECT_TRUE(cues.Settings().muted);
  // Mute sends zeros but keeps 60 and 30 in the settings.
  EXPECT_EQ(speaker.Take(), Calls{"volumes 0 0"});
  cues.SetMusicVolume(45);  // remembered while muted
  // A change made while muted still sends the volumes, as zeros; the 45 is first heard after the
  // unmute.
  EXPECT_EQ(speaker.Take(), Calls{"volumes 0 0"});
  cues.ToggleMute();
  EXPECT_EQ(speaker.Take(), Calls{"volumes 60 45"});

  struct Case {
    int asked, kept;
  };
  // Volumes are held between 0 and 100: -5 becomes 0 and 250 becomes 100.
  for (Case c : {Case{-5, 0}, Case{0, 0}, Case{55, 55}, Case{100, 100}, Case{250, 100}}) {
    cues.SetEffectVolume(c.asked);
    EXPECT_EQ(cues.Settings().effectsVolume, c.kept) << c.asked;
  }
  // The constructor applies the same limits as the setters, here -1 to 0.
  EXPECT_EQ(SoundCues({true, 300, -1}).Settings().musicVolume, 0);
}

TEST(SoundCues, AGameIsHeardFromItsStartToItsEnd) {
  FakeSpeaker speaker;
  SoundCues cues;
  cues.Attach(&speaker);
  Game game({}, &cues);
  // Constructing the game already sends Started, before any tick.
  EXPECT_EQ(speaker.Take(), (Calls{"volumes 80 50", "music", "effect start"}));
  game.Tick(10);
  // An ordinary tick makes no sound.
  EXPECT_EQ(speaker.Take(), Calls{});
  // Setting the count makes no call by itself; the loss is noticed during the next tick.
  game->nbVie = 0;
  game.Tick(10);
  EXPECT_EQ(speaker.Take(), (Calls{"fade 1500", "effect lose"}));
}

}  // namespace
}  // namespace vorn::testing
