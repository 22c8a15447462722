// The sound tool: a sample-exact reference render, the committed sounds (no
// clipping, effects at one loudness, a tune of about a minute that loops
// seamlessly) matching their sources, and clear errors for bad sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "synth/sound_synth.h"

namespace vorn::testing {
namespace {

using namespace vorn::synth;

namespace fs = std::filesystem;

// The tests take sound sources and WAV files from the source tree and check them from both ends.
// One fixture is parsed, rendered and compared with a stored reference, while the WAVs in
// data/sounds are measured as they stand, without rendering them again. That those files still
// match their sources is left to the synth program's own --check run. The remaining tests feed
// short texts to ParseSound and byte vectors to the WAV functions.
const fs::path kSource = VORN_SOURCE_DIR;

// Binary mode matters because ReadWav uses this for WAV bytes too. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A failed decode is recorded but does not stop the caller, so callers check the size or emptiness
// of the result before relying on it.
std::vector<std::int16_t> ReadWav(const fs::path& path, int& rate) {
  const std::string text = ReadText(path);
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  std::vector<std::int16_t> samples;
  EXPECT_TRUE(DecodeWav(bytes, samples, rate)) << path;
  return samples;
}

// Root mean square as a fraction of full scale: a square wave swinging between 4915 and -4915
// gives about 0.15. Samples must not be empty, or the division is 0/0.
double Rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size())) / 32767;
}

std::vector<fs::path> Sources() {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(kSource / "sounds"))
    if (entry.path().extension() == ".snd") paths.push_back(entry.path());
  // Directory order is unspecified; sorting keeps failures in the same order on each machine.
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(Synth, TheReferenceEffectRendersSampleForSample) {
  const fs::path source = kSource / "tests/fixtures/sounds/every-feature.snd";
  const Sound sound = ParseSound(ReadText(source), source.string());
  const std::vector<std::int16_t> rendered = Render(sound);
  int rate = 0;
  const std::vector<std::int16_t> reference = ReadWav(kSource / "tests/fixtures/sounds/every-feature.wav", rate);
  EXPECT_EQ(rate, 11025);
  // Must stop here on a difference: mismatch below reads as many reference samples as there are
  // rendered ones.
  ASSERT_EQ(rendered.size(), reference.size());
  const auto differ = std::mismatch(rendered.begin(), rendered.end(), reference.begin());
  // The message dereferences both iterators, which is fine because it is evaluated only on
  // failure, when neither is at its end.
  EXPECT_TRUE(differ.first == rendered.end()) << "first difference at sample " << (differ.first - rendered.begin())
                                              << ": " << *differ.first << " vs " << *differ.second;
  EXPECT_EQ(EncodeWav(rendered, rate), EncodeWav(reference, rate));
}

TEST(Synth, TheCommittedSoundsMatchTheirSources) {
  const std::string command = std::string("'") + VORN_SYNTH + "' --check '" + (kSource / "sounds").string() + "' '" +
                              kSource.string() + "' > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The peak limit holds for tunes and effects alike; the loudness and final-sample checks are for
// effects only. One decibel either way of 0.15 lets an effect's Rms lie between about 0.134 and
// 0.168.
TEST(Synth, NoCommittedSoundClipsAndEffectsShareOneLoudness) {
  const auto sources = Sources();
  // Without this, an empty or misplaced folder would leave the loop little or nothing to check.
  ASSERT_GE(sources.size(), 10u);
  int tunes = 0;
  for (const fs::path& source : sources) {
    const Sound sound = ParseSound(ReadText(source), source.string());
    int rate = 0;
    const auto samples = ReadWav(kSource / "data/sounds" / (sound.name + ".wav"), rate);
    ASSERT_FALSE(samples.empty()) << sound.name;
    int peak = 0;
    // Widened to int first, so that -32768 has a positive counterpart.
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
    EXPECT_LE(peak, std::lround(kPeakCeiling * 32767)) << sound.name << " comes too close to clipping";
    if (sound.loop) {
      ++tunes;
      continue;
    }
    // Within 1 dB of the one level every effect is scaled to.
    EXPECT_NEAR(20 * std::log10(Rms(samples) / 0.15), 0, 1.0) << sound.name;
    EXPECT_EQ(samples.back(), 0) << sound.name << " ends with a click";
  }
  EXPECT_EQ(tunes, 1);
}

TEST(Synth, TheForestTuneLastsAboutAMinuteAndLoopsWithoutASeam) {
  const fs::path source = kSource / "sounds/forest.snd";
  const Sound sound = ParseSound(ReadText(source), source.string());
  EXPECT_TRUE(sound.loop);
  // Variation: no part of the tune is played twice.
  const std::set<std::string> distinct = [&] {
    std::set<std::string> names;
    for (const SectionRef& ref : sound.play) names.insert(ref.name);
    return names;
  }();
  EXPECT_EQ(distinct.size(), sound.play.size());
  EXPECT_GE(distinct.size(), 6u);

  int rate = 0;
  const auto samples = ReadWav(kSource / "data/sounds/forest.wav", rate);
  const double seconds = static_cast<double>(samples.size()) / rate;
  EXPECT_GE(seconds, 50);
  EXPECT_LE(seconds, 75);
  // Across the seam the wave moves no more than it does inside the tune.
  int largestStep = 0;
  for (std::size_t i = 1; i < samples.size(); ++i)
    largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
  // Looping puts the first sample right after the last, so that jump is held to the largest step
  // between neighbours: a last sample of 500 and a first of 300 need a step of at least 200
  // somewhere inside.
  EXPECT_LE(std::abs(samples.front() - samples.back()), largestStep);
}

TEST(Synth, BadSourcesNameTheLineAndWhy) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"instrument a sine", "bad.snd:1: the wave is square, triangle or noise"},
      {"instrument a square\na: H4", "bad.snd:2: bad note \"H4\""},
      {"instrument a square\na: C4/0", "bad.snd:2: a note length must be"},
      {"a: C4", "bad.snd:1: no instrument \"a\" yet"},
      {"instrument a square duty=2", "bad.snd:1: duty must be a number from 0.05 to 0.95"},
      {"instrument a square wobble=1", "bad.snd:1: unknown instrument key \"wobble\""},
      {"instrument a square\na: $nothing", "bad.snd:2: no definition \"nothing\""},
      {"play intro", "bad.snd:1: no section \"intro\" yet"},
      {"tempo 0 4", "bad.snd:1: beats per minute must be"},
      {"instrument a square\n", "bad.snd:2: no notes"},
      {"define x $x\ninstrument a square\na: $x", "bad.snd:3: definitions nest too deep"},
      {"instrument a square\na: C4/4096*", "bad.snd:2: a note length must be"},
      {"instrument a square\ntempo 1 1\na: C4/4096", "bad.snd:4: longer than five minutes"},
      {"hello", "bad.snd:1: cannot read \"hello\""},
  };
  for (const Case& c : cases) {
    try {
      ParseSound(c.text, "bad.snd");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const SynthError& e) {
      // rfind from position 0 matches only at the start, so each expected text is a prefix and the
      // real message may go on.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(Synth, SharpsAreNotComments) {
  const Sound sound = ParseSound("instrument a square  # a comment\na: F#4/2 # and another\n", "s.snd");
  const auto& notes = sound.sections.at("").tracks.at("a");
  ASSERT_EQ(notes.size(), 1u);
  // 66 is F sharp in MIDI numbering, six semitones above C4 at 60; had the # opened a comment,
  // neither the pitch nor the length would have survived.
  EXPECT_EQ(notes[0].pitch, 66);
  EXPECT_EQ(notes[0].length, 2);
}

TEST(Synth, WavFilesReadBackAndOthersAreRefused) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32767, 1234};
  std::vector<std::int16_t> back;
  int rate = 0;
  ASSERT_TRUE(DecodeWav(EncodeWav(samples, 22050), back, rate));
  EXPECT_EQ(back, samples);
  EXPECT_EQ(rate, 22050);
  auto bytes = EncodeWav(samples, 22050);
  // The cuts leave nothing, then one byte less than the 12-byte RIFF header, then a format chunk
  // broken off partway.
  for (std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{30}}) {
    std::vector<std::uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(DecodeWav(shorter, back, rate)) << cut;
  }
  // Byte 22 is the low byte of the channel count; all else stays valid, so the refusal can only
  // come from this field.
  bytes[22] = 2;  // stereo
  EXPECT_FALSE(DecodeWav(bytes, back, rate));
}

}  // namespace
}  // namespace vorn::testing
