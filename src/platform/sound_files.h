// The sound files the speaker loads, read as every run-time input is: only a
// regular file, never waited on, its size capped before a byte is read, and
// its WAV header checked before SDL_mixer sees it (a header that claims an
// hour of sound at 1 Hz would be converted into gigabytes).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

struct SoundLimits {
  std::uint64_t maxBytes;
  double maxSeconds;
};
// An effect is converted whole to the device's rate on load: short ones only.
inline constexpr SoundLimits kEffectLimits{4 * 1024 * 1024, 30};
// The tune is streamed from memory as it plays.
inline constexpr SoundLimits kMusicLimits{64 * 1024 * 1024, 15 * 60};

// "" when `bytes` is a WAV file the speaker takes: RIFF/WAVE, a PCM "fmt "
// chunk (1 or 2 channels of 8 or 16 bits, 8000 to 48000 Hz, consistent block
// sizes) before a "data" chunk that lies within the file and lasts at most
// `maxSeconds`; otherwise why not, in a few words.
std::string CheckWav(std::string_view bytes, double maxSeconds);

// Reads and checks the sound file at `path` (a native path). Throws
// EVornError saying why, in a few words, when it is not to be played.
std::string ReadSoundFile(const std::string& path, const SoundLimits& limits);

}  // namespace vorn
