// The sound files' check: every sound the game ships passes it, and the
// headers that would surprise the mixer do not.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/sound_cues.h"
#include "base/errors.h"
#include "platform/sound_files.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

// Builds WAV files in memory byte by byte, so that each case can break one rule of the header and
// name the reason it expects back. Le writes numbers lowest byte first, Chunk wraps data with its
// name and size, Format fills the format chunk, and Riff encloses the whole. CheckWav answers with
// an empty string for a file that passes, otherwise with a reason in French. The game's own files
// go through ReadSoundFile instead, which throws on failure.
std::string Le(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

std::string Chunk(const std::string& id, const std::string& data) {
  // The size counts the data alone, not the padding byte: "abc" is written with size 3 and then
  // takes 4 bytes.
  std::string out = id + Le(static_cast<std::uint32_t>(data.size()), 4) + data;
  if (data.size() % 2 == 1) out += '\0';
  return out;
}

std::string Format(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits) {
  // Bytes for one sample on all channels: stereo at 16 bits gives 4, so 48000 Hz makes a byte rate
  // of 192000.
  const std::uint32_t block = channels * bits / 8;
  return Chunk("fmt ", Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * block, 4) + Le(block, 2) + Le(bits, 2));
}

std::string Riff(const std::string& chunks) {
  // The size covers WAVE and the chunks, but not the 8 bytes of the name and the size itself.
  return "RIFF" + Le(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
}

TEST(SoundFiles, EverySoundTheGameShipsPassesTheCheck) {
  const fs::path sounds = fs::path(VORN_SOURCE_DIR) / "data/sounds";
  // Effects and the tune are held to different limits.
  for (const std::string& name : SoundCues::EffectNames())
    EXPECT_NO_THROW(ReadSoundFile((sounds / (name + ".wav")).string(), kEffectLimits)) << name;
  EXPECT_NO_THROW(ReadSoundFile((sounds / (std::string(SoundCues::kMusic) + ".wav")).string(), kMusicLimits));
}

TEST(SoundFiles, OnlyPlainPcmThatLiesWithinTheFileAndIsShortEnoughPasses) {
  const std::string second(8000, '\0');  // one second of 8-bit mono at 8000 Hz
  const struct {
    const char* name;
    std::string bytes;
    // A part of the message is enough. Each refused header should fail for its own reason: the 1
    // Hz sound lasts only two seconds, so its length cannot be what refuses it.
    const char* why;  // "" : passes
  } cases[] = {
      {"mono 8 bits", Riff(Format(1, 1, 8000, 8) + Chunk("data", second)), ""},
      {"stereo 16 bits at 48000 Hz", Riff(Format(1, 2, 48000, 16) + Chunk("data", std::string(400, '\0'))), ""},
      {"an odd chunk before the data, padded",
       Riff(Format(1, 1, 8000, 8) + Chunk("LIST", "abc") + Chunk("data", second)), ""},
      {"nothing", "", "pas un fichier WAV"},
      {"no WAVE", "RIFF\x04\0\0\0AVI ", "pas un fichier WAV"},
      {"data before the format", Riff(Chunk("data", second) + Format(1, 1, 8000, 8)), "données avant le format"},
      {"no data", Riff(Format(1, 1, 8000, 8)), "pas de données"},
      {"a data chunk that claims more than it holds", Riff(Format(1, 1, 8000, 8)) + "data" + Le(1u << 30, 4) + second,
       "tronqué"},
      {"a compressed format", Riff(Format(2, 1, 8000, 8) + Chunk("data", second)), "pas du PCM"},
      {"six channels", Riff(Format(1, 6, 8000, 8) + Chunk("data", second)), "ni mono ni stéréo"},
      {"24 bits", Riff(Format(1, 1, 8000, 24) + Chunk("data", second)), "ni 8 ni 16 bits"},
      {"1 Hz", Riff(Format(1, 1, 1, 8) + Chunk("data", "ab")), "fréquence"},
      {"a byte rate that lies",
       Riff(Chunk("fmt ", Le(1, 2) + Le(1, 2) + Le(8000, 4) + Le(1, 4) + Le(1, 2) + Le(8, 2)) + Chunk("data", second)),
       "incohérentes"},
      {"a short format", Riff(Chunk("fmt ", "abcd") + Chunk("data", second)), "trop court"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string why = CheckWav(c.bytes, 30);
    // Passing needs a check of its own, since searching for an empty string succeeds in any
    // message.
    if (*c.why == '\0') {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
  // Thirty-one seconds is too long for an effect, not for the tune.
  std::string longer;
  // 31 times 8000 bytes is 248000, or 31 seconds at 8000 bytes a second.
  for (int i = 0; i < 31; ++i) longer += second;
  const std::string wav = Riff(Format(1, 1, 8000, 8) + Chunk("data", longer));
  // The same bytes are checked twice, so only the limit can explain the different answers.
  EXPECT_EQ(CheckWav(wav, kEffectLimits.maxSeconds), "trop long");
  EXPECT_EQ(CheckWav(wav, kMusicLimits.maxSeconds), "");
}

}  // namespace
}  // namespace vorn::testing
