// Reading and writing key tapes.
#include "app/tape.h"

#include <charconv>
#include <sstream>

#include "base/messages.h"
#include "base/runtime.h"
#include "platform/keys.h"

namespace vorn {

namespace {

// Converts key tapes between text and TapeEvent values, both ways. ParseTape cuts each line into
// words and hands key names to ParseKey; TapeLine goes the other way and writes only names that
// ParseKey accepts. ReadTapeFile wraps ParseTape with the file reading and puts the path into the
// errors. The letter helpers know ASCII only, so the locale cannot change what a tape means.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The whole text must be a non-negative number: "12x", "-1", "+5" and an empty word all fail. On
// failure `value` may still have been written, so callers must not use it.
bool ParseNumber(const std::string& text, std::int64_t& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && value >= 0;
}

// Fills either `key` or `keyChar` and zeroes the other; on false `e` is untouched. A plain "space"
// is a character, while "ctrl+space" is a key code.
bool ParseKey(const std::string& name, TapeEvent& e) {
  struct Named {
    const char* name;
    std::uint16_t key;
    char16_t keyChar;
  };
  static const Named named[] = {
      {"left", kKeyLeft, 0}, {"up", kKeyUp, 0}, {"right", kKeyRight, 0}, {"down", kKeyDown, 0}, {"space", 0, u' '}};
  for (const Named& n : named) {
    if (name == n.name) {
      e.key = n.key;
      e.keyChar = n.keyChar;
      return true;
    }
  }
  if (name.size() == 1 && IsLetter(name[0])) {
    e.key = 0;
    e.keyChar = static_cast<char16_t>(name[0]);
    return true;
  }
  for (const char* prefix : {"ctrl+", "alt+"}) {
    const std::string p(prefix);
    if (name.compare(0, p.size(), p) != 0) continue;
    const std::string rest = name.substr(p.size());
    if (rest.size() == 1 && IsLetter(rest[0])) {
      // The prefix is not kept: "ctrl+d" and "alt+d" both store 'D' (68), and TapeLine writes
      // either back as "ctrl+d".
      e.key = static_cast<std::uint16_t>(Upper(rest[0]));
      e.keyChar = 0;
      return true;
    }
    if (rest == "space") {
      e.key = kKeySpace;
      e.keyChar = 0;
      return true;
    }
  }
  // Any other key, as the game receives it: "key:N" (a key code) or "char:N" (a character).
  for (const char* prefix : {"key:", "char:"}) {
    const std::string p(prefix);
    std::int64_t code = 0;
    // The bound comes before the 16-bit casts, which would otherwise wrap: 65536 would become 0.
    if (name.compare(0, p.size(), p) != 0 || !ParseNumber(name.substr(p.size()), code) || code > 0xFFFF) continue;
    e.key = p == "key:" ? static_cast<std::uint16_t>(code) : 0;
    e.keyChar = p == "char:" ? static_cast<char16_t>(code) : 0;
    return true;
  }
  return false;
}

}  // namespace

Tape ParseTape(const std::string& text) {
  Tape tape;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  std::int64_t lastTick = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    // Only builds the error; each caller throws it. `number` counts blank and comment lines too,
    // so it matches what an editor shows.
    auto fail = [&](const std::string& why) {
      return TapeError("bande, ligne " + std::to_string(number) + " : " + why);
    };
    if (w[0] == "seed") {
      std::int64_t seed = 0;
      // The seed must fit 32 bits, so 4294967295 is the largest taken. A seed line may stand
      // anywhere, and a later one replaces an earlier one.
      if (w.size() != 2 || !ParseNumber(w[1], seed) || seed > 0xFFFFFFFF) throw fail("graine attendue");
      tape.seed = static_cast<std::uint32_t>(seed);
      continue;
    }
    TapeEvent e;
    // A restart with a bad tick falls through to the three-word check below, whose message gives
    // both accepted forms.
    if (w.size() == 2 && w[1] == "restart" && ParseNumber(w[0], e.tick)) {
      if (e.tick < lastTick) throw fail("les ticks doivent aller croissant");
      e.restart = true;
      lastTick = e.tick;
      tape.events.push_back(e);
      continue;
    }
    if (w.size() != 3 || !ParseNumber(w[0], e.tick)) throw fail("« TICK down|up TOUCHE » ou « TICK restart » attendu");
    // Equal ticks are allowed and keep their order in the file: after tick 120, another 120 passes
    // and 119 is refused.
    if (e.tick < lastTick) throw fail("les ticks doivent aller croissant");
    if (w[1] != "down" && w[1] != "up") throw fail("down ou up attendu");
    e.down = w[1] == "down";
    if (!ParseKey(w[2], e)) throw fail("touche inconnue « " + QuoteForMessage(w[2]) + " »");
    lastTick = e.tick;
    tape.events.push_back(e);
  }
  return tape;
}

Tape ReadTapeFile(const std::string& path) {
  const std::string shown = QuoteForMessage(path);
  std::string text;
  try {
    text = ReadRegularFile(path, kMaxTapeBytes);
  } catch (const FileError& e) {
    switch (e.kind) {
      case FileError::Kind::NotRegular: throw TapeError("la bande " + shown + " n'est pas un fichier ordinaire");
      case FileError::Kind::TooBig:
        throw TapeError("la bande " + shown + " est trop grande (au plus " +
                        std::to_string(kMaxTapeBytes / (1024 * 1024)) + " Mio)");
      default: throw TapeError("impossible de lire la bande " + shown);
    }
  }
  try {
    return ParseTape(text);
  } catch (const TapeError& e) {
    // Puts the file's name before the line number that ParseTape reported, since ParseTape sees
    // only the text.
    throw TapeError(shown + ": " + e.what());
  }
}

std::string TapeLine(const TapeEvent& e) {
  if (e.restart) return std::to_string(e.tick) + " restart";
  std::string key;
  const bool ascii = e.keyChar < 128;
  if (e.keyChar == 0) {
    switch (e.key) {
      case kKeyLeft: key = "left"; break;
      case kKeyUp: key = "up"; break;
      case kKeyRight: key = "right"; break;
      case kKeyDown: key = "down"; break;
      case kKeySpace: key = "ctrl+space"; break;
      default:
        // Only capital codes get a "ctrl+" name, because that is what ParseKey stores: 68 gives
        // "ctrl+d", but 100 gives "key:100". The test against 128 comes before the cast, which
        // could cut a larger code such as 324 down to 68.
        if (e.key < 128 && IsLetter(static_cast<char>(e.key)) && Upper(static_cast<char>(e.key)) == e.key)
          key = std::string("ctrl+") + Lower(static_cast<char>(e.key));
    }
  } else if (e.key == 0 && e.keyChar == u' ') {
    key = "space";
  } else if (e.key == 0 && ascii && IsLetter(static_cast<char>(e.keyChar))) {
    key = std::string(1, static_cast<char>(e.keyChar));
  }
  // Whatever found no name above is written by number, so character 233 becomes "char:233".
  if (key.empty()) key = e.keyChar != 0 ? "char:" + std::to_string(e.keyChar) : "key:" + std::to_string(e.key);
  return std::to_string(e.tick) + (e.down ? " down " : " up ") + key;
}

}  // namespace vorn
