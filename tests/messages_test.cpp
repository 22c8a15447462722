// Text quoted in a message: shown as it is when it is plain, escaped where a
// terminal would act on it, cut when it is long; and the program's own
// messages quote so, whatever a tape, a level or the command line holds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/messages.h"
#include "game_fixture.h"

namespace vorn::testing {
namespace {

TEST(QuoteForMessage, PlainTextStaysAndWhatATerminalActsOnIsEscaped) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"niveau-forêt.json", "niveau-forêt.json"},
      {".\\sprites\\player-idle.png", ".\\sprites\\player-idle.png"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("\x1b[2J\x07\0z", 7), "\\x1B[2J\\x07\\x00z"},
      {"\x7f", "\\x7F"},
      {"\xc2\x9b"
       "31m",
       "\\u{9B}31m"},  // C1's CSI, in UTF-8
      {"abc\xe2\x80\xae"
       "gpj.exe",
       "abc\\u{202E}gpj.exe"},              // the text turned around
      {"\xff\xfe", "\\xFF\\xFE"},           // no UTF-8
      {"\xc3", "\\xC3"},                    // cut short
      {"\xc0\xaf", "\\xC0\\xAF"},           // overlong
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteForMessage(c.text), c.shown) << c.text;
}

TEST(QuoteForMessage, ALongTextIsCutOnACharacterAndSaysItsLength) {
  const std::string shown = QuoteForMessage(std::string(10'000'000, 'x'));
  EXPECT_EQ(shown, std::string(kMaxQuotedBytes, 'x') + "… (10000000 octets)");
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "é";
  const std::string cut = QuoteForMessage(accents, 5);
  EXPECT_EQ(cut, "ééé… (400 octets)") << "never half a character";
  EXPECT_EQ(QuoteForMessage(std::string(300, '\x1b')).size(), kMaxQuotedBytes + std::string("… (300 octets)").size());
}

// Raw bytes a terminal acts on, other than the line ends.
bool HasRawControls(const std::string& text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\n') || b == 0x7F) return true;
  }
  return false;
}

TEST(Messages, TheProgramQuotesWhatItIsGivenSafely) {
  GameFolder folder;
  std::ofstream("huge.tape", std::ios::binary) << "seed 1\n0 down " + std::string(10'000'000, 'k') + "\n";
  std::ofstream("controls.tape", std::ios::binary) << std::string("seed 1\n0 down \x1b]0;pwned\x07\x1b[2J\n");
  ASSERT_EQ(::mkfifo("fifo.json", 0600), 0);
  {
    std::string level = LevelText{}.Json();
    level.replace(level.find("\"Essai\""), 7, "\"Essai\\u001b[2J\\u0007\"");
    std::ofstream("title.json", std::ios::binary) << level;
  }
  const struct {
    std::string arguments;
    int status;
    std::string says;
  } cases[] = {
      {"--headless --ticks 1 --input huge.tape", 2, "touche inconnue « " + std::string(kMaxQuotedBytes, 'k') + "…"},
      {"--headless --ticks 1 --input controls.tape", 2, "touche inconnue « \\x1B]0;pwned\\x07\\x1B[2J »"},
      {"\"--$(printf '\\033')[31mrouge\"", 2, "argument inconnu « --\\x1B[31mrouge »"},
      {"--check-level /dev/zero", 1, "Le fichier de niveau /dev/zero n'est pas un fichier ordinaire."},
      {"--check-level fifo.json", 1, "n'est pas un fichier ordinaire."},
      {"--check-level title.json", 0, "niveau « Essai\\x1B[2J\\x07 » correct"},
      {"--headless --ticks 1 --level \"niveau$(printf '\\033')[2J.json\"", 1, "niveau\\x1B[2J.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The shell's printf makes the control characters of the command line.
    const Outcome o = RunGame(c.arguments);
    EXPECT_EQ(o.status, c.status) << o.output.substr(0, 500);
    EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output.substr(0, 500);
    EXPECT_LT(o.output.size(), 4096u) << "a bounded message";
    EXPECT_FALSE(HasRawControls(o.output)) << o.output.substr(0, 500);
  }
}

}  // namespace
}  // namespace vorn::testing
