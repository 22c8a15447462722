// Hostile levels, pictures and tapes: each one ends the start-up with a clear
// message and the right exit status, or plays normally, and the work done
// before the refusal stays small. The bound is read from the game's own
// counters (bytes read, pictures decoded, pixels allocated), never a clock.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "app/tape.h"
#include "base/errors.h"
#include "base/runtime.h"
#include "form/state_file.h"
#include "game_fixture.h"
#include "level/level_format.h"
#include "platform/pad_mappings.h"
#include "platform/pictures.h"
#include "platform/sound_files.h"

namespace vorn::testing {
namespace {

// The bitwise CRC-32 that ends every PNG chunk, computed without a table: start from all ones,
// feed the bytes low bit first, invert at the end. For the four letters IEND it gives 0xAE426082,
// the value found at the end of ordinary PNG files.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  // Reading the bytes as unsigned matters: a negative char would be sign-extended and flip the
  // upper 24 bits of the CRC as well.
  for (unsigned char c : bytes) {
    crc ^= c;
    // Subtracting the low bit from 0 gives a mask, all ones when the bit is 1 and zero when it is
    // 0, so the polynomial is applied only when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Most significant byte first, as PNG stores its numbers: 0x7FFFFFF0 becomes 7F FF FF F0. Each
// cast keeps the low eight bits of the shifted value.
std::string BigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the CRC covers the type and the data. An IHDR with its
// 13 bytes of data thus takes 4 + 4 + 13 + 4 = 25 bytes.
std::string Chunk(const std::string& type, const std::string& data) {
  return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A 57-byte PNG: a 1 x 1 header, then an ancillary chunk that declares almost
// 2 GiB and holds 16 bytes.
std::string LyingPng(const std::string& type) {
  // The explicit lengths here and for the signature below keep the count exact; without one, a
  // literal holding zero bytes would be cut at the first of them.
  const std::string ihdr = Chunk("IHDR", BigEndian(1) + BigEndian(1) + std::string("\x08\x06\x00\x00\x00", 5));
  // The sum is 8 + 25 + 4 + 4 + 16 = 57 bytes. The declared length is 16 below 2^31 and so within
  // what PNG allows; only a comparison with the bytes really left in the file shows that it is
  // false. No CRC follows.
  return std::string("\x89PNG\r\n\x1a\n", 8) + ihdr + BigEndian(0x7FFFFFF0u) + type + std::string(16, 'a');
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The unnamed stream is closed at the end of the statement, so
// the bytes are on hand for the next reader.
void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Joins n copies with the separator between them and none at the end: "0:1:1" three times with ";"
// gives "0:1:1;0:1:1;0:1:1", and n = 0 gives an empty string. The reserve counts one byte per
// separator, which fits the callers here.
std::string Repeat(const std::string& piece, std::size_t n, const char* separator) {
  std::string out;
  out.reserve((piece.size() + 1) * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += separator;
    out += piece;
  }
  return out;
}

// A PCM WAV file whose data chunk claims `claimed` bytes and holds `held`.
std::string Wav(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits, std::uint32_t claimed,
                std::size_t held) {
  // Least significant byte first, in the given number of bytes: le(8000, 4) writes 40 1F 00 00.
  // WAV uses this order, the opposite of PNG's.
  auto le = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  // Bytes for one sample on every channel: mono at 16 bits gives 2. The byte rate in the header is
  // this times the sample rate.
  const std::uint32_t block = channels * bits / 8;
  // Both size fields follow the claim, so the header agrees with itself and only the real file
  // length can contradict it. The 36 counts the header bytes after the RIFF size field; the full
  // header takes 44.
  return "RIFF" + le(36 + claimed, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(channels, 2) + le(rate, 4) +
         le(rate * block, 4) + le(block, 2) + le(bits, 2) + "data" + le(claimed, 4) + std::string(held, '\0');
}

// The level text with `key`'s value in the first place it appears replaced.
std::string WithKey(std::string json, const std::string& key, const std::string& value) {
  // The colon is part of the search, so a string value equal to the key is not taken for it. The
  // JSON must have no space between the key and its colon.
  const std::string quoted = "\"" + key + "\":";
  const std::size_t at = json.find(quoted);
  EXPECT_NE(at, std::string::npos) << key;
  const std::size_t start = at + quoted.size();
  std::size_t end = start;
  // Commas and closing brackets end the value only at depth 0 and outside a string, so a whole
  // array or object, or a text with brackets in it, is replaced as one value.
  int depth = 0;
  bool inString = false;
  for (; end < json.size(); ++end) {
    const char c = json[end];
    if (inString) {
      // Skips the escaped character, so that an escaped quote does not end the string.
      if (c == '\\')
        ++end;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{')
      ++depth;
    else if (c == ']' || c == '}') {
      // This bracket closes the object that holds the key, so the value was its last member: in
      // kStrip the value of "vitesse" ends here, at the brace, with no comma after it.
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0)
      break;
  }
  // The new value goes in as raw JSON, so a caller that wants a string must supply the quotes
  // itself, as the map rows do.
  json.replace(start, end - start, value);
  return json;
}

// Start-up reads the level and a tape; the window reads the pad mappings and
// the sounds after start-up, and plays on (status 0) without what it refuses.
enum class Input { Level, Tape, PadMappings, Sound };

// One row of the table. For Level and Tape rows the test both runs the reader in its own process
// and starts the program; for the other two kinds only the reader runs, and a status of 0 goes
// with a warning or an error text that is still checked.
struct Case {
  std::string name;
  Input input;
  // Makes the hostile file(s) in the game folder; gives the extra arguments.
  std::function<std::string(GameFolder&)> prepare;
  int status;                // of the program
  const char* message;       // a part of what it prints; for 0, of nothing
  std::uint64_t maxBytes;    // bytes read by the start-up (or the tape reader)
  std::uint64_t maxDecoded;  // pictures decoded
  std::uint64_t maxPixels;   // pixels allocated
  // Left at 0, it demands that a refused mappings file hands on nothing; only rows where some
  // lines are kept set it.
  std::size_t maxKept = 0;   // pad mappings handed on
};

// A strip the level accepts as it stands. Rows repeat it to exceed a count or change a single
// value, so that nothing else can be the cause of the refusal.
const std::string kStrip =
    R"({"height":32,"posY":0,"scaleX":1,"scaleY":1,"image":"bande.png","zorder":0,"vitesse":0.5})";

std::string Level(const std::function<std::string(std::string)>& change) { return change(LevelText{}.Json()); }

// Gives an empty string because a level needs no extra argument, which lets a row's prepare return
// this call directly.
std::string SetLevel(GameFolder& folder, const std::string& json) {
  folder.WriteLevel(json);
  return "";
}

constexpr std::uint64_t kSmall = 256 * 1024;       // bytes: the level and the fixture's pictures
constexpr std::uint64_t kFewPictures = 24;         // the form's own, the player's nine strips, the level's
constexpr std::uint64_t kFewPixels = 1024 * 1024;  // all the fixture's pictures fit many times

// Builds the whole table anew on each call. The lambdas touch no file until a test calls prepare.
// Tests find their row by index, so the order must come out the same every time.
std::vector<Case> Cases() {
  // Messages pin exact places. In the row of empty arrays, the text before the first one takes 11
  // columns and each array with its comma 3, so column 786438 = 12 + 3 x 262142 starts array
  // 262143. With the object and the outer array around it, that is value 262145, the first past
  // 262144.
  std::vector<Case> cases = {
      {"picture that is a FIFO", Input::Level,
       [](GameFolder& f) {
         // mkfifo fails on a path that exists, so the picture goes first. Opening a FIFO for
         // reading waits for a writer, and none comes here: a loader that does not check the kind
         // of file beforehand would hang.
         fs::remove(f.Root() / "img/tuiles.png");
         EXPECT_EQ(::mkfifo((f.Root() / "img/tuiles.png").c_str(), 0600), 0);
         return std::string();
       },
       1, "Le chargement du bitmap a échoué (.\\img\\tuiles.png).", kSmall, kFewPictures, kFewPixels},
      {"picture that is a folder", Input::Level,
       [](GameFolder& f) {
         fs::remove(f.Root() / "img/tuiles.png");
         fs::create_directory(f.Root() / "img/tuiles.png");
         return std::string();
       },
       1, "Le chargement du bitmap a échoué (.\\img\\tuiles.png).", kSmall, kFewPictures, kFewPixels},
      {"picture that is an endless device", Input::Level,
       [](GameFolder& f) {
         fs::remove(f.Root() / "img/tuiles.png");
         // A symbolic link, so the kind of file must be judged on what the link leads to. Reading
         // /dev/zero never reaches an end.
         fs::create_symlink("/dev/zero", f.Root() / "img/tuiles.png");
         return std::string();
       },
       1, "Le chargement du bitmap a échoué (.\\img\\tuiles.png).", kSmall, kFewPictures, kFewPixels},
      {"truncated picture", Input::Level,
       [](GameFolder& f) {
         const std::string png = ReadAll(f.Root() / "img/tuiles.png");
         // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes of
         // the chunk before it, which is left incomplete.
         Write(f.Root() / "img/tuiles.png", png.substr(0, png.size() - 20));
         return std::string();
       },
       1, "Le chargement du bitmap a échoué (.\\img\\tuiles.png).", kSmall, kFewPictures, kFewPixels},
      {"picture whose chunks stop before the end chunk", Input::Level,
       [](GameFolder& f) {
         // Well-formed chunks up to the end of the file, but no IEND: the
         // decoder would read on past the end.
         const std::string png = ReadAll(f.Root() / "img/tuiles.png");
         // Exactly the IEND chunk: 4 bytes of length, 4 of type, no data and 4 of CRC.
         Write(f.Root() / "img/tuiles.png", png.substr(0, png.size() - 12));
         return std::string();
       },
       1, "Le chargement du bitmap a échoué (.\\img\\tuiles.png).", kSmall, kFewPictures, kFewPixels},
      {"level file that is a FIFO", Input::Level,
       [](GameFolder& f) {
         // The level goes through its own reader, with its own message, so the kinds of file tried
         // on a picture are tried again here.
         fs::remove(f.Root() / "levels/niveau-foret.json");
         EXPECT_EQ(::mkfifo((f.Root() / "levels/niveau-foret.json").c_str(), 0600), 0);
         return std::string();
       },
       1, "Le fichier de niveau .\\levels\\niveau-foret.json n'est pas un fichier ordinaire.", kSmall, kFewPictures,
       kFewPixels},
      {"level file that is a folder", Input::Level,
       [](GameFolder& f) {
         fs::remove(f.Root() / "levels/niveau-foret.json");
         fs::create_directory(f.Root() / "levels/niveau-foret.json");
         return std::string();
       },
       1, "Le fichier de niveau .\\levels\\niveau-foret.json n'est pas un fichier ordinaire.", kSmall, kFewPictures,
       kFewPixels},
      {"level file over the size cap", Input::Level,
       [](GameFolder& f) { return SetLevel(f, LevelText{}.Json() + std::string(kLevelFileMax, ' ')); },
       // Refused before a byte of it is read: only the player's strips were.
       1, "Le fichier de niveau .\\levels\\niveau-foret.json est trop grand (au plus 4 Mio).", kSmall, kFewPictures,
       kFewPixels},
      {"level file of 300,000 empty arrays", Input::Level,
       [](GameFolder& f) { return SetLevel(f, "{\"height\":[" + Repeat("[]", 300000, ",") + "]}"); },
       // The parse stops at the value past the limit, whatever the file still holds.
       1,
       "Le fichier de niveau .\\levels\\niveau-foret.json n'est pas un JSON valide (ligne 1, colonne 786438) : "
       "trop de valeurs (plus de 262144).",
       4 * 1024 * 1024, kFewPictures, kFewPixels},
      {"motion descriptor of two million colons", Input::Level,
       [](GameFolder& f) {
         // The x and the two million colons make the 2000001 bytes of the message. The file is
         // read whole before the text is judged, hence the 4 MiB allowance.
         return SetLevel(f, Level([](std::string j) {
                           return WithKey(
                               j, "plateformElement",
                               R"([{"image":"0","style":2,"animation":"x)" + std::string(2000000, ':') + R"("}])");
                         }));
       },
       1, "Le texte de 'animation' de l'élément 0 de 'plateformElement' est trop long (2000001 octets, au plus 1024).",
       4 * 1024 * 1024, kFewPictures, kFewPixels},
      {"too many strips", Input::Level,
       [](GameFolder& f) {
         return SetLevel(
             f, Level([](std::string j) { return WithKey(j, "scrollings", "[" + Repeat(kStrip, 300, ",") + "]"); }));
       },
       1, "Le tableau 'scrollings' a trop d'éléments (300, au plus 256).", kSmall, kFewPictures, kFewPixels},
      {"too many decor images", Input::Level,
       [](GameFolder& f) {
         // About 110,000 bytes of JSON, so the row stays within kSmall and is refused for its
         // count alone.
         return SetLevel(f, Level([](std::string j) {
                           return WithKey(j, "decorElement", "[" + Repeat(R"({"image":"bande.png"})", 5000, ",") + "]");
                         }));
       },
       1, "Le tableau 'decorElement' a trop d'éléments (5000, au plus 4096).", kSmall, kFewPictures, kFewPixels},
      {"too many enemy kinds", Input::Level,
       [](GameFolder& f) {
         // One entry takes 85 characters and a comma, about 430,000 bytes for 5000 of them; this
         // is why the row allows 1 MiB and not kSmall.
         return SetLevel(
             f, Level([](std::string j) {
               return WithKey(
                   j, "ennemiElement",
                   "[" +
                       Repeat(
                           R"({"image1":"ennemi.png","image2":"ennemi.png","count":2,"duration":1,"deplacement":""})",
                           5000, ",") +
                       "]");
             }));
       },
       1, "Le tableau 'ennemiElement' a trop d'éléments (5000, au plus 4096).", 1024 * 1024, kFewPictures, kFewPixels},
      {"too many map entries", Input::Level,
       [](GameFolder& f) {
         // The entries take about 900,000 bytes in a single string, far more than the 1024 allowed
         // for a motion text but within the 2 MiB this row may read.
         return SetLevel(f, Level([](std::string j) {
                           return WithKey(j, "plateformes", "\"" + Repeat("0:1:1", 150000, ";") + "\"");
                         }));
       },
       1, "La carte 'niveau.plateformes' a trop d'entrées (150000, au plus 100000).", 2 * 1024 * 1024, kFewPictures,
       kFewPixels},
      {"one picture named by every decor image", Input::Level,
       [](GameFolder& f) {
         f.Save(Strip(1, 512, 512), "img/grande.png");
         // 4096 entries are just what the row above on decor images still allows, so the count
         // passes and the pixel budget has to stop the level.
         return SetLevel(f, Level([](std::string j) {
                           return WithKey(j, "decorElement",
                                          "[" + Repeat(R"({"image":"grande.png"})", 4096, ",") + "]");
                         }));
       },
       // Decoded once; its copies run out of the pixel budget at the 64th.
       1, "Le niveau demande trop d'images : plus de 64 Mio de pixels pour l'image « .\\img\\grande.png ».", kSmall,
       kFewPictures, kFewPixels + 512 * 512},
      {"tiles beyond the pixel budget", Input::Level,
       [](GameFolder& f) {
         // The tile picture itself stays small; the size comes from tileSize, which makes each
         // tile on the map 2048 x 2048, or 4,194,304 pixels. Entries are counted from 0, so entry
         // 3 in the message is the fourth of the six.
         f.Save(Strip(1, 32, 32), "img/tuiles.png");
         return SetLevel(f, Level([](std::string j) {
                           j = WithKey(j, "tileSize", "2048");
                           j = WithKey(j, "width", "10");
                           return WithKey(j, "decor", "\"" + Repeat("t0:1:1", 6, ";") + "\"");
                         }));
       },
       1, "Le niveau demande trop d'images : plus de 64 Mio de pixels à l'entrée 3 de la carte 'niveau.decor'.", kSmall,
       kFewPictures, kLevelPixelsMax},
      {"gravity that overflows", Input::Level,
       [](GameFolder& f) { return SetLevel(f, Level([](std::string j) { return WithKey(j, "gravite", "-3e38"); })); },
       1, "La valeur de 'gravite' doit être comprise entre -1000 et 1000 (-3e+38).", kSmall, kFewPictures, kFewPixels},
      {"strip scale that overflows", Input::Level,
       [](GameFolder& f) {
         // The first strip is valid, so the message must point at element 1. The value 1e30 still
         // fits in a float, whose largest is about 3.4e38: the range check refuses it, not the
         // conversion.
         return SetLevel(f, Level([](std::string j) {
                           return WithKey(j, "scrollings",
                                          "[" + kStrip + "," + WithKey(kStrip, "scaleY", "1e30") + "]");
                         }));
       },
       1, "La valeur de 'scaleY' de l'élément 1 de 'scrollings' doit être comprise entre -1000 et 1000 (1e+30).",
       kSmall, kFewPictures, kFewPixels},
      {"strip speed that overflows", Input::Level,
       [](GameFolder& f) {
         // Here the number is written as a JSON string, and the same range must hold for it.
         return SetLevel(f, Level([](std::string j) {
                           return WithKey(j, "scrollings", "[" + WithKey(kStrip, "vitesse", "\"-2e38\"") + "]");
                         }));
       },
       1, "La valeur de 'vitesse' de l'élément 0 de 'scrollings' doit être comprise entre -1000 et 1000 (-2e+38).",
       kSmall, kFewPictures, kFewPixels},
      // What plays normally, however large.
      {"strongest gravity accepted", Input::Level,
       [](GameFolder& f) { return SetLevel(f, Level([](std::string j) { return WithKey(j, "gravite", "-1000"); })); },
       0, "", kSmall, kFewPictures, 2 * kFewPixels},
      {"many moving platforms", Input::Level,
       [](GameFolder& f) {
         return SetLevel(f, Level([](std::string j) {
                           // Each platform placed on the map refers to this one animated element,
                           // so 10,000 of them move; the map's limit is 100,000 entries.
                           j = WithKey(j, "plateformElement",
                                       R"([{"image":"0","style":2,"animation":"x:1:2:linear:in:loop"}])");
                           return WithKey(j, "plateformes", "\"" + Repeat("0:10:3", 10000, ";") + "\"");
                         }));
       },
       0, "", kSmall, kFewPictures, 2 * kFewPixels},
      {"one strip named by many bonuses", Input::Level,
       [](GameFolder& f) {
         // At 12 x 12 pixels each, the 5000 frames take 720,000 pixels, within the 2,097,152 this
         // row allows.
         return SetLevel(
             f, Level([](std::string j) { return WithKey(j, "bonus", "\"" + Repeat("1:5:5", 5000, ";") + "\""); }));
       },
       // Each bonus shows a frame of its own: 5000 x 12 x 12 pixels.
       0, "", kSmall, kFewPictures, 2 * kFewPixels},
      // Tapes.
      {"tape that is an endless device", Input::Tape, [](GameFolder&) { return std::string("/dev/zero"); }, 2,
       "la bande /dev/zero n'est pas un fichier ordinaire", 0, 0, 0},
      {"tape that is a folder", Input::Tape, [](GameFolder&) { return std::string("levels"); }, 2,
       "la bande levels n'est pas un fichier ordinaire", 0, 0, 0},
      {"tape that is a FIFO", Input::Tape,
       [](GameFolder& f) {
         // The name is relative, so both the reader in this process and the program started later
         // must resolve it in the game folder; the message repeats it as given.
         EXPECT_EQ(::mkfifo((f.Root() / "bande.fifo").c_str(), 0600), 0);
         return std::string("bande.fifo");
       },
       2, "la bande bande.fifo n'est pas un fichier ordinaire", 0, 0, 0},
      {"tape over the size cap", Input::Tape,
       [](GameFolder& f) {
         // One byte over the limit, and the allowance of 0 bytes read shows that the size is
         // checked before any content.
         Write(f.Root() / "longue.tape", std::string(kMaxTapeBytes + 1, '#'));
         return std::string("longue.tape");
       },
       2, "la bande longue.tape est trop grande (au plus 16 Mio)", 0, 0, 0},
      // Pad mappings, read once the window shows.
      {"pad mappings that are a FIFO", Input::PadMappings,
       [](GameFolder& f) {
         EXPECT_EQ(::mkfifo((f.Root() / "pads.fifo").c_str(), 0600), 0);
         return std::string("pads.fifo");
       },
       0, "le fichier pads.fifo n'est pas un fichier ordinaire", 0, 0, 0},
      {"pad mappings that are an endless device", Input::PadMappings,
       [](GameFolder&) { return std::string("/dev/zero"); }, 0, "le fichier /dev/zero n'est pas un fichier ordinaire",
       0, 0, 0},
      {"pad mappings over the size cap", Input::PadMappings,
       [](GameFolder& f) {
         Write(f.Root() / "pads.txt", "# pads\n");
         // Stretches the file to one byte over the limit without writing the content; the added
         // part reads as zeros.
         fs::resize_file(f.Root() / "pads.txt", kMaxPadMappingsBytes + 1);
         return std::string("pads.txt");
       },
       0, "le fichier pads.txt est trop grand (au plus 4 Mio)", 0, 0, 0},
      {"a flood of pad mappings", Input::PadMappings,
       [](GameFolder& f) {
         // 50,000 lines less the 47,952 reported as ignored leaves 2,048 kept. A line takes 63
         // bytes, so the file has 3,150,000, just under the 3,200,000 allowed: it may be read
         // once, not twice.
         std::string flood;
         for (int i = 0; i < 50'000; ++i) {
           char guid[33];
           // 32 hexadecimal digits and the closing zero fill the 33 bytes. Counting up makes every
           // GUID different, so no line can be dropped as a repeat of another.
           std::snprintf(guid, sizeof guid, "%032x", i);
           flood += std::string(guid) + ",Pad,a:b0,b:b1,platform:Linux,\n";
         }
         Write(f.Root() / "pads.txt", flood);
         return std::string("pads.txt");
       },
       0, "47952 ligne(s) de pads.txt ignorée(s)", 3'200'000, 0, 0, kMaxPadMappings},
      {"pad mappings with a huge line and control characters", Input::PadMappings,
       [](GameFolder& f) {
         // Three lines: the first is well formed and kept, the second is a million characters
         // long, and the third has an escape character in its name. The last two are the ones
         // ignored, which leaves one.
         Write(f.Root() / "pads.txt",
               "03000000000000000000000000000000,Pad,a:b0,\n" + std::string("03000000000000000000000000000001,") +
                   std::string(1'000'000, 'x') + ",\n" + "03000000000000000000000000000002,\x1b[2JPad,a:b0,\n");
         return std::string("pads.txt");
       },
       0, "2 ligne(s) de pads.txt ignorée(s)", 1'100'000, 0, 0, 1},
      // Sounds, loaded once the window shows.
      {"sound that is a FIFO", Input::Sound,
       [](GameFolder& f) {
         EXPECT_EQ(::mkfifo((f.Root() / "jump.wav").c_str(), 0600), 0);
         return std::string("jump.wav");
       },
       0, "pas un fichier ordinaire", 0, 0, 0},
      {"sound that is an endless device", Input::Sound, [](GameFolder&) { return std::string("/dev/zero"); }, 0,
       "pas un fichier ordinaire", 0, 0, 0},
      {"sound over the size cap", Input::Sound,
       [](GameFolder& f) {
         // The file begins like a sound, but the size must be checked first: no byte may be read.
         Write(f.Root() / "jump.wav", "RIFF");
         fs::resize_file(f.Root() / "jump.wav", kEffectLimits.maxBytes + 1);
         return std::string("jump.wav");
       },
       0, "trop grand", 0, 0, 0},
      {"sound that claims an hour at 8000 Hz", Input::Sound,
       [](GameFolder& f) {
         // Claims 8000 x 2 x 3600 = 57,600,000 bytes and holds 64. A reader that believed the
         // header would ask for all that memory; the row allows it to read 1024 bytes.
         Write(f.Root() / "jump.wav", Wav(1, 8000, 16, 8000 * 2 * 3600, 64));
         return std::string("jump.wav");
       },
       0, "tronqué", 1024, 0, 0},
      {"sound that is too long", Input::Sound,
       [](GameFolder& f) {
         // At one byte a sample, 31 seconds take 248,000 bytes. Claim and content agree, so only
         // the duration can be refused.
         Write(f.Root() / "jump.wav", Wav(1, 8000, 8, 8000 * 31, 8000 * 31));
         return std::string("jump.wav");
       },
       0, "trop long", 300'000, 0, 0},
      {"sound at 1 Hz", Input::Sound,
       [](GameFolder& f) {
         // The 64 bytes are 32 samples, which at 1 Hz would last 32 seconds, longer than the sound
         // refused above. The message must name the rate all the same, so the rate is judged
         // before the duration.
         Write(f.Root() / "jump.wav", Wav(1, 1, 16, 64, 64));
         return std::string("jump.wav");
       },
       0, "fréquence", 1024, 0, 0},
  };
  // Every ancillary chunk kind, declaring almost 2 GiB in a 57-byte file.
  for (const char* type : {"bKGD", "gAMA", "sRGB", "tEXt", "zTXt", "tIME", "pHYs", "cHRM", "iTXt", "pCAL",
                           "sCAL", "sPLT", "iCCP", "hIST", "tRNS", "sBIT", "PLTE", "IDAT", "IEND", "abCD"}) {
    cases.push_back({std::string("picture whose ") + type + " chunk lies", Input::Level,
                     [type](GameFolder& f) {
                       // The lambda runs long after the loop has moved on; the pointer it copied
                       // stays valid because it leads to a string literal.
                       const std::string png = LyingPng(type);
                       EXPECT_EQ(png.size(), 57u);
                       Write(f.Root() / "sprites/ennemi.png", png);
                       return std::string();
                     },
                     1, "Le chargement du bitmap a échoué (.\\sprites\\ennemi.png).", kSmall, kFewPictures,
                     kFewPixels});
  }
  return cases;
}

// The parameter is a row number, not the row itself, so the test body and the name generator both
// look the row up in a fresh table.
class HostileInput : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HostileInput, StopClearlyAndEarly) {
  // Copied out of the table, which is a temporary and gone at the end of this statement; a
  // reference would dangle.
  const Case c = Cases()[GetParam()];
  SCOPED_TRACE(c.name);
  LevelText level;
  level.ennemis = "0:10:5";  // so that the enemy's strip is read
  GameFolder folder(level);
  const std::string argument = c.prepare(folder);

  // Reset after the files are prepared, so that only the reader's own work is counted.
  Counters() = {};
  std::string message;
  if (c.input == Input::Level) {
    try {
      auto form = TForm1::Create({[] { return std::int64_t{0}; }, 1u});
      // Ticks as well as loads: a level that is accepted must also survive 100 steps without an
      // error. A refused one has already left through the catch.
      for (int i = 0; i < 100; ++i) AnimationClock::Instance().Tick();
    } catch (const EVornError& e) {
      message = e.what();
    }
  } else if (c.input == Input::Tape) {
    try {
      ReadTapeFile(argument);
    } catch (const TapeError& e) {
      // Only TapeError is expected from this reader; any other exception escapes and fails the
      // test.
      message = e.what();
    }
  } else if (c.input == Input::PadMappings) {
    // This reader returns its warning beside the mappings it keeps, where the others throw.
    const Warned<PadMappings> read = ReadPadMappings(argument, "Linux");
    message = read.warning;
    EXPECT_LE(read.value.lines.size(), c.maxKept);
  } else {
    try {
      ReadSoundFile(argument, kEffectLimits);
    } catch (const EVornError& e) {
      message = e.what();
    }
  }
  // Taken before the program is started below, so that the limits apply to the reader alone.
  const InputCounters counted = Counters();
  // For these two kinds a status of 0 means that the game plays on without the refused file, so a
  // message is still expected, unlike for a level that is accepted.
  const bool runTime = c.input == Input::PadMappings || c.input == Input::Sound;
  if (c.status == 0 && !runTime) {
    EXPECT_EQ(message, "");
  } else {
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  EXPECT_LE(counted.bytesRead, c.maxBytes);
  EXPECT_LE(counted.picturesDecoded, c.maxDecoded);
  EXPECT_LE(counted.pixelsAllocated, c.maxPixels);

  if (runTime) return;  // never read headless

  // The program says the same, with its exit status.
  const std::string tape = c.input == Input::Tape ? " --input " + argument : "";
  // The same 100 ticks as above. For a row that ends with 0, the state file written at the end is
  // examined below.
  const Outcome o = RunGame("--headless --ticks 100 --state etat.json" + tape);
  EXPECT_EQ(o.status, c.status) << o.output;
  if (c.status == 1) {
    // The program puts a different prefix on each kind of refusal: this one for a level, with
    // status 1, and its own name for a tape, with status 2.
    EXPECT_NE(o.output.find(std::string("Erreur d'application: ") + c.message), std::string::npos) << o.output;
  } else if (c.status == 2) {
    EXPECT_NE(o.output.find(std::string("vorn-plateformer: ") + c.message), std::string::npos) << o.output;
  } else {
    // Numbers stay numbers in the state file.
    const std::string state = ReadAll(folder.Root() / "etat.json");
    // Finding a known key first proves that the file was written; an empty text would pass the
    // search for null below.
    EXPECT_NE(state.find("\"vitesseY\":"), std::string::npos);
    EXPECT_EQ(state.find("null"), std::string::npos) << state;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::Range<std::size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& test) {
                           std::string name = Cases()[test.param].name;
                           // GoogleTest accepts only letters, digits and underscores in a test
                           // name. Two rows must not differ by punctuation alone, or their names
                           // would become the same.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// JSON has no way to write infinity or NaN as a number. Infinities are written as 1e999, valid
// JSON too large for any double, and NaN as a string.
TEST(StateFile, NumbersBeyondEveryFloatAreNeverNull) {
  Game game;
  game->vitesseY = std::numeric_limits<float>::infinity();
  game->gravite = -std::numeric_limits<float>::infinity();
  game->vitesseX = std::numeric_limits<float>::quiet_NaN();
  const std::string state = DescribeState(*game, 0);
  EXPECT_EQ(state.find("null"), std::string::npos) << state;
  EXPECT_NE(state.find("\"vitesseY\":1e999"), std::string::npos) << state;
  EXPECT_NE(state.find("\"gravite\":-1e999"), std::string::npos) << state;
  EXPECT_NE(state.find("\"vitesseX\":\"NaN\""), std::string::npos) << state;
}

TEST(PicturesCache, AChangedFileIsReadAgainAndAMissingOneStillFails) {
  GameFolder folder;
  folder.Save(Strip(1, 4, 4), "img/a.png");
  // Counts from here, so the two loads that follow must add up to a single decoding.
  Counters() = {};
  const Bitmap first = LoadBitmapFromFile(".\\img\\a.png");
  const Bitmap again = LoadBitmapFromFile(".\\img\\a.png");
  EXPECT_EQ(first, again);
  EXPECT_EQ(Counters().picturesDecoded, 1u);

  // Same path, new content (and size): the change is seen.
  folder.Save(Strip(2, 4, 4), "img/a.png");
  const Bitmap changed = LoadBitmapFromFile(".\\img\\a.png");
  EXPECT_EQ(changed.Width(), 8);
  EXPECT_EQ(Counters().picturesDecoded, 2u);

  // A picture decoded earlier must not be served once its file is gone, nor once the file holds
  // something that is no picture.
  fs::remove(folder.Root() / "img/a.png");
  EXPECT_THROW(LoadBitmapFromFile(".\\img\\a.png"), EVornError);
  Write(folder.Root() / "img/a.png", "not a picture at all, and long enough to pass for a header");
  EXPECT_THROW(LoadBitmapFromFile(".\\img\\a.png"), EVornError);
}

TEST(PicturesCache, AGameChecksEachNameOnceAndTheNextGameAfresh) {
  GameFolder folder;
  folder.Save(Strip(1, 4, 4), "img/b.png");
  // Until the matching EndPictureTrust, a name that has loaded once keeps its picture whatever
  // happens to the file.
  BeginPictureTrust();
  EXPECT_THROW(LoadBitmapFromFile(".\\img\\absent.png"), EVornError);
  EXPECT_EQ(LoadBitmapFromFile(".\\img\\b.png").Width(), 4);
  folder.Save(Strip(2, 4, 4), "img/absent.png");
  folder.Save(Strip(3, 4, 4), "img/b.png");
  // Read just before the repeated load, so that an unchanged count proves the file was not opened
  // again.
  const std::uint64_t bytes = Counters().bytesRead;
  EXPECT_EQ(LoadBitmapFromFile(".\\img\\b.png").Width(), 4);  // not even looked at
  EXPECT_EQ(Counters().bytesRead, bytes);
  EXPECT_EQ(LoadBitmapFromFile(".\\img\\absent.png").Width(), 8);  // a failure is never kept
  EndPictureTrust();
  BeginPictureTrust();
  // Three frames of 4 pixels: the file saved during the first span shows only now that a new one
  // has begun.
  EXPECT_EQ(LoadBitmapFromFile(".\\img\\b.png").Width(), 12);
  EndPictureTrust();
}

}  // namespace
}  // namespace vorn::testing
