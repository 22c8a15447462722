// Sound files: bounded reading and the WAV header's check.
#include "platform/sound_files.h"

#include "base/errors.h"
#include "base/runtime.h"

namespace vorn {

namespace {

// Loads a sound file whole and returns its bytes only if a walk over its RIFF chunks finds nothing
// to refuse; a failed read or a refusal reaches the caller as an EVornError with a short French
// reason. The little-endian readers check no bounds, so their callers must establish the length
// first.
std::uint32_t Le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint32_t Le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

}  // namespace

std::string CheckWav(std::string_view bytes, double maxSeconds) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return "pas un fichier WAV";
  std::uint32_t byteRate = 0;
  // Skips the RIFF header; the total size it declares is not consulted, only the real byte count.
  std::size_t at = 12;
  // Each chunk takes at least 8 bytes: the walk is linear in the file's size.
  while (bytes.size() - at >= 8) {
    const std::string_view id = bytes.substr(at, 4);
    // Held in 64 bits so that rounding 0xFFFFFFFF up to even cannot wrap to 0.
    const std::uint64_t size = Le32(bytes, at + 4);
    at += 8;
    if (size > bytes.size() - at) return "morceau « " + std::string(id == "data" ? "data" : "?") + " » tronqué";
    if (id == "fmt ") {
      if (size < 16) return "en-tête de format trop court";
      const std::uint32_t format = Le16(bytes, at), channels = Le16(bytes, at + 2), rate = Le32(bytes, at + 4);
      const std::uint32_t bits = Le16(bytes, at + 14), block = Le16(bytes, at + 12);
      if (format != 1) return "pas du PCM";
      if (channels < 1 || channels > 2) return "ni mono ni stéréo";
      if (bits != 8 && bits != 16) return "ni 8 ni 16 bits";
      if (rate < 8000 || rate > 48000) return "fréquence hors de 8000 à 48000 Hz";
      // 16-bit stereo at 44100 Hz needs block 4 and byte rate 176400; the limits above keep the
      // product within 192000.
      if (block != channels * bits / 8 || Le32(bytes, at + 8) != rate * block) return "tailles de bloc incohérentes";
      byteRate = rate * block;
    } else if (id == "data") {
      // Zero means no format chunk came first, and would also be the divisor below.
      if (byteRate == 0) return "données avant le format";
      if (static_cast<double>(size) / byteRate > maxSeconds) return "trop long";
      return "";
    }
    // A 5-byte chunk advances by 6.
    at += static_cast<std::size_t>(size + (size & 1));  // chunks are padded to an even size
    // A last odd chunk without its pad byte puts `at` one past the end, where the loop's unsigned
    // subtraction would wrap.
    if (at > bytes.size()) break;
  }
  return "pas de données";
}

std::string ReadSoundFile(const std::string& path, const SoundLimits& limits) {
  std::string bytes;
  try {
    bytes = ReadRegularFile(path, limits.maxBytes);
  } catch (const FileError& e) {
    switch (e.kind) {
      case FileError::Kind::Missing: throw EVornError("absent");
      case FileError::Kind::NotRegular: throw EVornError("pas un fichier ordinaire");
      case FileError::Kind::TooBig: throw EVornError("trop grand");
      case FileError::Kind::Failed: break;
    }
    throw EVornError("illisible");
  }
  if (std::string why = CheckWav(bytes, limits.maxSeconds); !why.empty()) throw EVornError(why);
  return bytes;
}

}  // namespace vorn
