// Running the game: headless on the virtual clock, or in the window through
// the session, with key tapes recorded or played back.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

struct RunOptions {
  std::int64_t ticks = -1;  // headless: clock events to run; window: close after this many (-1: never)
  std::string inputTape;    // headless: key events to deliver
  std::string recordTape;   // window: write the key events here
  std::string replayTape;   // window: play these key events, ignore the keyboard
  std::string statePath;    // write the state here at the end
  std::string screenshotPath;
  std::string eventsPath;  // headless: write the game events here, one "TICK event" a line
  std::optional<std::uint32_t> seed;
  int scale = 0;             // window: 1 to 8 times larger (0: as the settings say)
  std::string levelPath;     // the level to play, an absolute path ("" : the game's own)
  std::string levelName;     // the level file as the user named it, for messages
  bool watch = false;        // window: rebuild the level when its files change
  std::string campaignPath;  // window: the campaign's file ("" : the game's own)
  std::string ghostTape;     // race this tape's ghost (headless: drawn in the screenshot)
};

// The game's own level (kDefaultLevel) as messages and the usage name it.
std::string DefaultLevelName();

// Exit statuses: 0 done, 1 start-up error, 2 bad tape.
int RunHeadless(const RunOptions& options);
int RunWindow(const RunOptions& options);

}  // namespace vorn
