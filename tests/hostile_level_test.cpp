// Level files mangled at random: each either loads or stops the start-up with
// the game's error, and a loaded one plays without fault; never a crash or a hang.
#include <gtest/gtest.h>

#include <random>

#include "base/errors.h"
#include "level_fixture.h"

namespace vorn::testing {
namespace {

// The worked example with strips and moving parts, so that mangled values reach every builder.
std::string Rich() {
  std::string text = ReplaceFirst(kExampleLevel, R"("scrollings": [])",
                                  R"("scrollings": [{"height": 32, "posY": 10, "scaleX": 2, "scaleY": 1,
                                   "image": "fond.png", "zorder": -1, "vitesse": 0.5}])");
  text = ReplaceFirst(text, R"("animation": "" } ],)", R"("animation": "r:1:90:bounce:inout:loop" } ],)");
  return ReplaceFirst(text, R"("deplacement": "" })", R"("deplacement": "x:1:2:elastic:out" })");
}

// One random change: an extreme number, a lost or doubled piece, or stray punctuation.
std::string Mutated(std::string text, std::mt19937& rng) {
  static const char* const values[] = {"-1",   "0",           "2147483647",    "-2147483648",    "1e30", "-1e30",
                                       "4096", "99999999999", "0.0001",        "\"\"",           "null", "[]",
                                       "{}",   "\"-5:x:;;\"", "\"t-9:-3:-7\"", "\"x:-1:-99999\""};
  std::uniform_int_distribution<std::size_t> where(0, text.size() - 1);
  const std::size_t i = where(rng);
  switch (rng() % 4) {
    case 0: {  // replace the value after a colon
      const std::size_t colon = text.find(':', i);
      if (colon == std::string::npos) break;
      const std::size_t end = text.find_first_of(",}]", colon + 1);
      if (end == std::string::npos) break;
      text.replace(colon + 1, end - colon - 1, values[rng() % std::size(values)]);
      break;
    }
    case 1: text.erase(i, 1 + rng() % 8); break;
    case 2: text.insert(i, text.substr(i, 1 + rng() % 40)); break;
    default: text.insert(i, 1, ":;,\"[]{}0-9x"[rng() % 12]);
  }
  return text;
}

class HostileLevels : public LevelTest {};

TEST_F(HostileLevels, LoadOrStopCleanly) {
  std::mt19937 rng(20261215);
  int loaded = 0;
  int refused = 0;
  for (int n = 0; n < 150; ++n) {
    std::string text = Rich();
    for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) text = Mutated(text, rng);
    TearDown();
    SetUp();
    try {
      form->chargerNiveau(WriteLevel(text));
      form->GameLoop->Start();
      Ticks(30);  // motions, strips and the tick on whatever was built
      ++loaded;
    } catch (const EVornError&) {
      ++refused;
    }
  }
  // Both outcomes occur, so the mangling reaches past the parser.
  EXPECT_GT(loaded, 10);
  EXPECT_GT(refused, 10);
}

}  // namespace
}  // namespace vorn::testing
