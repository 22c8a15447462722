// The game's little chiptune synthesiser: a text source per sound (instruments,
// then note lists) becomes a mono 16-bit WAV file, the same bytes on every run.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/errors.h"

namespace vorn::synth {

// A source that cannot be read: "file:line: why".
struct SynthError : EVornError {
  using EVornError::EVornError;
};

enum class Wave { Square, Triangle, Noise };

struct Instrument {
  Wave wave = Wave::Square;
  double duty = 0.5;        // square: part of the cycle spent high
  double attack = 0.005;    // seconds
  double decay = 0.05;      // seconds, down to the sustain level
  double sustain = 0.7;     // level while the note is held, 0..1
  double release = 0.05;    // seconds after the note ends
  double volume = 0.5;      // 0..1 before the sound is normalised
  double lowpass = 0;       // Hz of a gentle one-pole filter, 0: none
  double vibratoRate = 0;   // Hz
  double vibratoDepth = 0;  // fraction of the frequency
  double gate = 1;          // part of the written length that the note is held
  double glide = 0;         // seconds a slide takes, 0: the held length
  bool transposes = true;   // false for drums: section transposition leaves them alone
};

struct Note {
  int start = 0;        // in steps from the section's start
  int length = 1;       // steps
  int pitch = -1;       // MIDI number; -1 is a rest
  int slideTo = -1;     // MIDI number to slide to, -1: none
  double velocity = 1;  // 0..1
};

struct Section {
  int length = 0;                                   // steps: the longest track
  std::map<std::string, std::vector<Note>> tracks;  // by instrument name
};

struct SectionRef {
  std::string name;
  int transpose = 0;  // semitones
};

enum class Normalize { Rms, Peak };

struct Sound {
  std::string name;
  int rate = 22050;  // samples per second
  int bpm = 120;
  int stepsPerBeat = 4;
  bool loop = false;     // what rings past the end is folded back onto the start
  double echoDelay = 0;  // seconds, 0: no echo
  double echoFeedback = 0;
  Normalize normalize = Normalize::Rms;
  double level = 0.16;  // the RMS or peak the sound is scaled to
  std::map<std::string, Instrument> instruments;
  std::map<std::string, Section> sections;
  std::vector<SectionRef> play;
};

// No sound peaks above this (about -1 dBFS), whatever its level asks.
inline constexpr double kPeakCeiling = 0.89;

// Reads a source; `fileName` names it in errors and gives the sound its name.
Sound ParseSound(const std::string& text, const std::string& fileName);

// The samples of a sound, normalised and quantised.
std::vector<std::int16_t> Render(const Sound& sound);

// A canonical PCM WAV file: mono, 16 bits, little-endian.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int rate);

// Reads back what EncodeWav writes (and any plain mono 16-bit PCM WAV); false if it is not one.
bool DecodeWav(const std::vector<std::uint8_t>& bytes, std::vector<std::int16_t>& samples, int& rate);

// Every *.snd of a folder, compiled: data/sounds/NAME.wav and its bytes, in name order.
struct Output {
  std::string path;  // relative to the repository root
  std::vector<std::uint8_t> bytes;
};
std::vector<Output> CompileSoundDir(const std::string& dir);

// Write the outputs under `root`, or compare them with what is there: the paths that failed.
std::vector<std::string> WriteSounds(const std::vector<Output>& outputs, const std::string& root);
std::vector<std::string> CheckSounds(const std::vector<Output>& outputs, const std::string& root);

}  // namespace vorn::synth
