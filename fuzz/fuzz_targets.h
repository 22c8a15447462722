// The bodies of the fuzz targets, shared by the libFuzzer programs and by the
// test that replays every committed corpus file. Each returns normally when
// the input loads and plays or stops with the game's own error; anything else
// (a crash, a foreign exception, a sanitizer report) is a finding.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vorn::fuzz {

// A level file: start-up in the game's data folder, then a few hundred clock events.
int Level(const std::uint8_t* data, std::size_t size);
// The JSON layer alone: parsing and typed look-ups.
int Json(const std::uint8_t* data, std::size_t size);
// PNG decoding.
int Png(const std::uint8_t* data, std::size_t size);
// The tape parser; every event read writes back to a line that reads the same.
int Tape(const std::uint8_t* data, std::size_t size);
// The settings file: read, then rewritten, which keeps every line it does not
// own and reads back to the settings written.
int Settings(const std::uint8_t* data, std::size_t size);
// The pad mappings file: every mapping kept is bounded and well formed.
int PadMappings(const std::uint8_t* data, std::size_t size);
// The WAV check: what passes lies within the bytes and fits its limits.
int Wav(const std::uint8_t* data, std::size_t size);

}  // namespace vorn::fuzz
