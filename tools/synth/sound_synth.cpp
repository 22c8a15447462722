// Sources to samples. Only +, -, *, / and sqrt touch the samples (no sin, exp or
// pow from the maths library), so every machine renders the same bytes.
#include "synth/sound_synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vorn::synth {

namespace {

namespace fs = std::filesystem;

constexpr double kTwoPi = 6.283185307179586;
constexpr std::int64_t kMaxSeconds = 300;  // no source may ask for a longer sound
// With a pole of 0.995 the filter's corner lies near 35 Hz at 44100 samples a second (0.005 *
// 44100 / 2π). A value closer to 1 lets lower tones through but takes longer to settle.
constexpr double kDcBlock = 0.995;         // pole of the filter that keeps the mix centred
constexpr double kEchoFloor = 0.001;       // echoes fainter than this are not rendered
// Also what stops a definition that names itself, directly or through others.
constexpr int kMaxDefineDepth = 16;
constexpr double kQuietTail = 0.1;  // seconds of silence an effect's filters may ring into
constexpr double kSilence = 1e-4;   // of the peak: -80 dB, where an effect ends
constexpr double kEndFade = 0.005;  // seconds faded at an effect's cut, so it never clicks

// 2^(n/12) for n = 0..11: equal temperament without pow.
constexpr double kSemitone[12] = {1.0,
                                  1.0594630943592953,
                                  1.122462048309373,
                                  1.189207115002721,
                                  1.2599210498948732,
                                  1.3348398541700344,
                                  1.4142135623730951,
                                  1.4983070768766815,
                                  1.5874010519681994,
                                  1.681792830507429,
                                  1.7817974362806785,
                                  1.8877486253633868};

// Equal temperament around A4, MIDI 69, at 440 Hz. The octave is a floor division, so the table
// index stays in 0..11 below A4 too: for 60, n is -9, octave is -((11 + 9) / 12) = -1 and the
// index is 3, giving 440 * 1.1892 / 2 = 261.63 Hz. Negative MIDI numbers, which a downward
// transposition can produce, work the same way.
double Frequency(int midi) {
  const int n = midi - 69;
  const int octave = n >= 0 ? n / 12 : -((11 - n) / 12);
  return std::ldexp(440.0 * kSemitone[n - octave * 12], octave);
}

// ---- Reading ----

struct Reader {
  std::string file;
  // ParseSound advances this before it reads each line, so every fault raised through Fail names
  // the line being read.
  int line = 0;

  [[noreturn]] void Fail(const std::string& why) const {
    throw SynthError(file + ":" + std::to_string(line) + ": " + why);
  }

  // The text must be a number to its last character: from_chars skips no blanks and accepts no
  // leading '+', and it ignores the locale. The range test is written as a negated "inside", so
  // that "nan", which from_chars can parse, is refused as well.
  double Number(const std::string& text, double low, double high, const char* what) const {
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !(value >= low && value <= high)) {
      std::ostringstream why;
      why << what << " must be a number from " << low << " to " << high << ", not \"" << text << "\"";
      Fail(why.str());
    }
    return value;
  }

  // Same rule as Number, for integers: "1.5" fails because ".5" is left over, and a value too
  // large for int fails through ec.
  int Whole(const std::string& text, int low, int high, const char* what) const {
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high)
      Fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
           ", not \"" + text + "\"");
    return value;
  }

  // "C4", "F#5", "Bb3": a MIDI number.
  int Pitch(const std::string& text) const {
    // Semitones above C for each letter, since octaves are numbered from C while the letters start
    // at A.
    static const int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    // The length test also covers the look at text[1] below. A text such as "C#" passes here and
    // fails as an empty octave.
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') Fail("bad note \"" + text + "\"");
    int pc = kLetter[text[0] - 'A'];
    std::size_t i = 1;
    if (text[i] == '#')
      ++pc, ++i;
    else if (text[i] == 'b')
      --pc, ++i;
    const int octave = Whole(text.substr(i), 0, 9, "an octave");
    // "Bb3" gives 12 * 4 + 11 - 1 = 58. An accidental may cross the octave: "Cb4" is 59, the same
    // as "B3". The lowest result is 11, for "Cb0", so a negative number can stand for "no pitch"
    // elsewhere.
    return 12 * (octave + 1) + pc;
  }
};

// Splits on any whitespace, so a carriage return at the line's end vanishes and no word is empty;
// ReadNotes relies on that when it looks at word[0].
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// A '#' at the start of a line or after a blank begins a comment; in "F#4" it is a sharp.
std::string WithoutComment(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  return line;
}

// Reads one key=value word into `in`. Times are in seconds and are turned into samples only in
// Voice::Play. If a key is repeated on the line, the last value stays.
void SetInstrumentKey(const Reader& r, Instrument& in, const std::string& word) {
  const auto eq = word.find('=');
  if (eq == std::string::npos) r.Fail("expected key=value, not \"" + word + "\"");
  const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
  if (key == "duty")
    in.duty = r.Number(value, 0.05, 0.95, "duty");
  else if (key == "attack")
    in.attack = r.Number(value, 0, 10, "attack");
  else if (key == "decay")
    in.decay = r.Number(value, 0, 10, "decay");
  else if (key == "sustain")
    in.sustain = r.Number(value, 0, 1, "sustain");
  else if (key == "release")
    in.release = r.Number(value, 0, 10, "release");
  else if (key == "volume")
    in.volume = r.Number(value, 0, 1, "volume");
  else if (key == "lowpass")
    in.lowpass = r.Number(value, 20, 20000, "lowpass");
  else if (key == "gate")
    in.gate = r.Number(value, 0.01, 1, "gate");
  else if (key == "glide")
    in.glide = r.Number(value, 0.001, 10, "glide");
  else if (key == "vibrato") {
    const auto colon = value.find(':');
    if (colon == std::string::npos) r.Fail("vibrato is RATE:DEPTH, as in vibrato=5:0.01");
    in.vibratoRate = r.Number(value.substr(0, colon), 0.1, 50, "vibrato rate");
    // At most 0.5, so the frequency swings between half and one and a half times the note's and
    // can't reach zero.
    in.vibratoDepth = r.Number(value.substr(colon + 1), 0, 0.5, "vibrato depth");
  } else {
    r.Fail("unknown instrument key \"" + key + "\"");
  }
}

// Appends the notes of `words` to `track`, expanding $NAME and $NAME*N.
void ReadNotes(const Reader& r, const std::map<std::string, std::vector<std::string>>& defines,
               const std::vector<std::string>& words, std::size_t first, std::vector<Note>& track, int& cursor,
               int depth) {
  // Each expansion calls ReadNotes one level deeper, and the track line itself is depth 0.
  if (depth > kMaxDefineDepth) r.Fail("definitions nest too deep");
  // `first` is 1 for a track line, to skip its "name:" word, and 0 for the body of a definition.
  for (std::size_t w = first; w < words.size(); ++w) {
    const std::string& word = words[w];
    if (word[0] == '$') {
      std::string name = word.substr(1);
      int times = 1;
      if (const auto star = name.find('*'); star != std::string::npos) {
        times = r.Whole(name.substr(star + 1), 1, 256, "a repeat count");
        name = name.substr(0, star);
      }
      const auto found = defines.find(name);
      if (found == defines.end()) r.Fail("no definition \"" + name + "\"");
      // The same track and cursor go down with the call, so each repeat starts at the step where
      // the one before ended.
      for (int t = 0; t < times; ++t) ReadNotes(r, defines, found->second, 0, track, cursor, depth + 1);
      continue;
    }
    Note note;
    std::string body = word;
    if (const auto at = body.find('@'); at != std::string::npos) {
      note.velocity = r.Number(body.substr(at + 1), 0, 1, "a velocity");
      body = body.substr(0, at);
    }
    if (const auto slash = body.find('/'); slash != std::string::npos) {
      note.length = r.Whole(body.substr(slash + 1), 1, 4096, "a note length");
      body = body.substr(0, slash);
    }
    // A rest keeps the pitch a new Note has. It may carry a length, as in "-/4".
    if (body != "-") {
      if (const auto arrow = body.find('>'); arrow != std::string::npos) {
        note.slideTo = r.Pitch(body.substr(arrow + 1));
        body = body.substr(0, arrow);
      }
      note.pitch = r.Pitch(body);
    }
    note.start = cursor;
    cursor += note.length;
    // Checked after every note, because nested repeats multiply: 256 times 256 times a body of 17
    // one-step notes would be 1114112 steps, above the limit of 1048576. It also keeps the int
    // cursor far from overflow.
    if (cursor > 1 << 20) r.Fail("the section is far too long");
    // A rest has moved the cursor by now, and that is all it does; only sounding notes are stored.
    if (note.pitch >= 0) track.push_back(note);
  }
}

// ---- Rendering ----

double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Starts at 0, reaches 1 at a quarter and -1 at three quarters, then returns to 0, so a note
// begins without a step.
double Triangle(double phase) {
  if (phase < 0.25) return 4 * phase;
  if (phase < 0.75) return 2 - 4 * phase;
  return 4 * phase - 4;
}

// Plays notes of one instrument at one sample rate. It holds only a reference, so the instrument
// must outlive it; Render points it at an entry of sound.instruments.
struct Voice {
  const Instrument& in;
  int rate;

  // Level at sample `i` of a held note, with attack and decay in samples. With an attack of 100, a
  // decay of 200 and a sustain of 0.5, sample 200 gives 1 - 0.5 * 100 / 200 = 0.75. A zero attack
  // or decay makes its test false, so the division by it is not reached.
  double Envelope(std::int64_t i, double attack, double decay) const {
    const double t = static_cast<double>(i);
    if (t < attack) return t / attack;
    if (t < attack + decay) return 1 - (1 - in.sustain) * (t - attack) / decay;
    return in.sustain;
  }

  // Adds one note, `held` samples long plus its release, at `at` in `bus`.
  void Play(std::vector<double>& bus, std::int64_t at, std::int64_t held, double f0, double f1, double velocity) const {
    const double attack = in.attack * rate, decay = in.decay * rate, release = in.release * rate;
    const auto tail = static_cast<std::int64_t>(release);
    const std::int64_t total = held + tail;
    // The bus grows to fit and is added to, so notes of one instrument may overlap, a release
    // running under the next note for instance.
    if (bus.size() < static_cast<std::size_t>(at + total)) bus.resize(static_cast<std::size_t>(at + total), 0.0);
    // Without a glide time the slide takes the whole held part. At least 1, so a note held for no
    // samples doesn't divide 0 by 0.
    const double glide = in.glide > 0 ? in.glide * rate : static_cast<double>(std::max<std::int64_t>(held, 1));
    // The release falls from the level actually reached. A note let go in the middle of its attack
    // would otherwise jump to the sustain level.
    const double atRelease = Envelope(held, attack, decay);
    const double gain = in.volume * velocity;
    double phase = 0, lfo = 0;
    // Each note starts the register from 1, so equal noise notes give equal samples. Zero must not
    // be used as a start: the register would stay at zero.
    std::uint32_t lfsr = 1;
    double noise = 1;
    // The release part runs only if `tail` is at least 1, so the division by `release` never meets
    // zero.
    for (std::int64_t i = 0; i < total; ++i) {
      const double env =
          i < held ? Envelope(i, attack, decay) : atRelease * (1 - static_cast<double>(i - held) / release);
      // The slide is linear in hertz, not in semitones, and stays at f1 once the glide is over.
      double f = f0 + (f1 - f0) * std::min(1.0, static_cast<double>(i) / glide);
      if (in.vibratoDepth > 0) {
        // A triangle from -1 up to 1 and back stands in for a sine: at depth 0.01 a 440 Hz note
        // moves between 435.6 and 444.4 Hz, starting from the low end.
        f *= 1 + in.vibratoDepth * (lfo < 0.5 ? 4 * lfo - 1 : 3 - 4 * lfo);
        lfo += in.vibratoRate / rate;
        if (lfo >= 1) lfo -= 1;
      }
      // Half a cycle per sample is the highest pitch the rate can carry, and the limit PolyBlep
      // needs.
      const double dt = std::min(f / rate, 0.5);
      double value = 0;
      // For the square, the first PolyBlep smooths the rise at phase 0 and the second, subtracted,
      // the fall at phase `duty`, where its shifted phase is 0. With a duty of 0.25 the levels are
      // 1.5 and -0.5, which average to 0 over a cycle.
      switch (in.wave) {
        case Wave::Square:
          // Centred on zero whatever the duty, so a note starts without a thump.
          value = (phase < in.duty ? 1.0 : -1.0) - (2 * in.duty - 1) + PolyBlep(phase, dt) -
                  PolyBlep(std::fmod(phase + 1 - in.duty, 1.0), dt);
          break;
        case Wave::Triangle: value = Triangle(phase); break;
        case Wave::Noise: value = noise; break;
      }
      bus[static_cast<std::size_t>(at + i)] += value * env * gain;
      // Noise takes the uncapped step: its pitch sets how often the register shifts, and a high
      // one may shift several times within a sample, hence the loop below.
      phase += in.wave == Wave::Noise ? f / rate : dt;
      while (phase >= 1) {
        phase -= 1;
        if (in.wave == Wave::Noise) {  // a 15-bit shift register, as on the old consoles
          // The exclusive-or of the two lowest bits comes back in at the top. From 1, the bit is
          // 1, the register becomes 16384 and the output turns to -1.
          const std::uint32_t bit = (lfsr ^ (lfsr >> 1)) & 1u;
          lfsr = (lfsr >> 1) | (bit << 14);
          noise = (lfsr & 1u) ? 1.0 : -1.0;
        }
      }
    }
  }
};

// One-pole filter, run in place. The coefficient w / (w + 1) avoids exp and stays below 1, so the
// output can't overshoot: a cutoff of 1000 Hz at a rate of 44100 gives w = 0.1425 and a = 0.1247.
void LowPass(std::vector<double>& bus, double cutoff, int rate) {
  const double w = kTwoPi * cutoff / rate;
  const double a = w / (w + 1);
  double y = 0;
  for (double& x : bus) x = y += a * (x - y);
}

// WAV numbers are little-endian; writing them byte by byte gives the same file on any machine.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The caller makes sure that four bytes exist at `at`. The top byte is widened to unsigned before
// the shift, since as an int it could run into the sign bit.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

}  // namespace

// Reads the source line by line, choosing by the first word and the number of words, so a known
// word with the wrong count ends at "cannot read". Instruments, definitions and sections must come
// before the lines that use them. Rate and tempo may stand anywhere, as they are used only after
// the last line.
Sound ParseSound(const std::string& text, const std::string& fileName) {
  Reader r{fileName, 0};
  Sound sound;
  sound.name = fs::path(fileName).stem().string();
  std::map<std::string, std::vector<std::string>> defines;
  // Kept apart from the notes so that several lines for one track in one section continue each
  // other, and rests at the end of a line still count.
  std::map<std::string, std::map<std::string, int>> cursors;  // section, track: next step
  std::string section;  // "" until a section line: an effect's one implicit section
  bool played = false;

  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    ++r.line;
    const auto words = Words(WithoutComment(line));
    if (words.empty()) continue;
    const std::string& head = words[0];
    const std::size_t n = words.size();
    if (head == "rate" && n == 2) {
      sound.rate = r.Whole(words[1], 8000, 96000, "rate");
    } else if (head == "tempo" && n == 3) {
      sound.bpm = r.Whole(words[1], 1, 6000, "beats per minute");
      sound.stepsPerBeat = r.Whole(words[2], 1, 64, "steps per beat");
    } else if (head == "loop" && n == 1) {
      sound.loop = true;
    } else if (head == "echo" && n == 3) {
      sound.echoDelay = r.Number(words[1], 0.001, 2, "echo delay");
      sound.echoFeedback = r.Number(words[2], 0, 0.9, "echo feedback");
    } else if (head == "normalize" && n == 3) {
      if (words[1] == "rms")
        sound.normalize = Normalize::Rms;
      else if (words[1] == "peak")
        sound.normalize = Normalize::Peak;
      else
        r.Fail("normalize rms or normalize peak");
      sound.level = r.Number(words[2], 0.01, kPeakCeiling, "level");
    } else if (head == "instrument" && n >= 3) {
      // Noise is marked as not transposing, so a transposed section keeps its drums as written.
      Instrument instrument;
      if (words[2] == "square")
        instrument.wave = Wave::Square;
      else if (words[2] == "triangle")
        instrument.wave = Wave::Triangle;
      else if (words[2] == "noise")
        instrument.wave = Wave::Noise, instrument.transposes = false;
      else
        r.Fail("the wave is square, triangle or noise, not \"" + words[2] + "\"");
      for (std::size_t i = 3; i < n; ++i) SetInstrumentKey(r, instrument, words[i]);
      if (!sound.instruments.emplace(words[1], instrument).second) r.Fail("instrument \"" + words[1] + "\" twice");
    } else if (head == "define" && n >= 3) {
      if (!defines.emplace(words[1], std::vector<std::string>(words.begin() + 2, words.end())).second)
        r.Fail("definition \"" + words[1] + "\" twice");
    } else if (head == "section" && n == 2) {
      section = words[1];
      if (sound.sections.count(section)) r.Fail("section \"" + section + "\" twice");
      // Creates the section even if no track follows, so that it can be played; with no notes or
      // rests its length is 0.
      sound.sections[section];
    } else if (head == "play" && n >= 2) {
      for (std::size_t i = 1; i < n; ++i) {
        // "verse+5" plays verse five semitones higher and "verse-2" two lower. The first '+' or
        // '-' ends the name, so a section whose name contains one can't be played.
        SectionRef ref{words[i], 0};
        if (const auto sign = ref.name.find_first_of("+-"); sign != std::string::npos) {
          ref.transpose = r.Whole(ref.name.substr(sign + 1), 0, 24, "a transposition");
          if (ref.name[sign] == '-') ref.transpose = -ref.transpose;
          ref.name = ref.name.substr(0, sign);
        }
        if (!sound.sections.count(ref.name)) r.Fail("no section \"" + ref.name + "\" yet");
        sound.play.push_back(ref);
      }
      played = true;
    } else if (head.size() > 1 && head.back() == ':') {
      const std::string instrument = head.substr(0, head.size() - 1);
      if (!sound.instruments.count(instrument)) r.Fail("no instrument \"" + instrument + "\" yet");
      Section& s = sound.sections[section];
      int& cursor = cursors[section][instrument];
      ReadNotes(r, defines, words, 1, s.tracks[instrument], cursor, 0);
      // The longest track sets the section's length, and rests at the end of a track count.
      s.length = std::max(s.length, cursor);
    } else {
      r.Fail("cannot read \"" + WithoutComment(line) + "\"");
    }
  }
  // Faults of the sound as a whole are reported one past the last line.
  ++r.line;
  // Without a play line, only the notes written before the first section line are played, once.
  if (!played) {
    if (!sound.sections.count("")) r.Fail("no notes");
    sound.play.push_back({"", 0});
  }
  std::int64_t steps = 0;
  for (const SectionRef& ref : sound.play) steps += sound.sections.at(ref.name).length;
  if (steps == 0) r.Fail("no notes");
  // Multiplied out to stay in whole numbers. At 120 beats a minute and 4 steps a beat, 2400 steps
  // are just allowed: 2400 * 60 = 300 * 480.
  if (steps * 60 > kMaxSeconds * sound.bpm * sound.stepsPerBeat) r.Fail("longer than five minutes");
  return sound;
}

// Notes go into one bus per instrument, each bus is filtered and added to the mix, then come echo,
// centring, the loop's fold or the effect's trim, and the gain. The order matters: the peak and
// loudness must be measured on what is finally heard. Expects a Sound that ParseSound has checked.
std::vector<std::int16_t> Render(const Sound& sound) {
  const std::int64_t perMinute = std::int64_t{sound.bpm} * sound.stepsPerBeat;
  // Counted from the start of the sound, so rounding never adds up. At 480 steps a minute and a
  // rate of 44100 a step is 5512.5 samples: step 1 falls on 5512 and step 2 exactly on 11025.
  auto sampleAt = [&](std::int64_t step) { return step * 60 * sound.rate / perMinute; };

  std::map<std::string, std::vector<double>> buses;
  std::int64_t offset = 0;
  for (const SectionRef& ref : sound.play) {
    const Section& section = sound.sections.at(ref.name);
    for (const auto& [name, notes] : section.tracks) {
      const Instrument& in = sound.instruments.at(name);
      const Voice voice{in, sound.rate};
      const int shift = in.transposes ? ref.transpose : 0;
      for (const Note& note : notes) {
        const std::int64_t at = sampleAt(offset + note.start);
        // The gate shortens the sounding part but not the step: with a gate of 0.5, a note of 5512
        // samples is held for 2756 and then released.
        const auto held =
            static_cast<std::int64_t>(static_cast<double>(sampleAt(offset + note.start + note.length) - at) * in.gate);
        const double f0 = Frequency(note.pitch + shift);
        const double f1 = note.slideTo >= 0 ? Frequency(note.slideTo + shift) : f0;
        voice.Play(buses[name], at, held, f0, f1, note.velocity);
      }
    }
    // Moves on by the section's length, not by its last note, so closing rests are kept.
    offset += section.length;
  }

  std::vector<double> mix(static_cast<std::size_t>(sampleAt(offset)), 0.0);
  for (auto& [name, bus] : buses) {
    const Instrument& in = sound.instruments.at(name);
    // Added before the low-pass runs, so that the filter can fade into the silence instead of
    // being cut off.
    if (!sound.loop) bus.resize(bus.size() + static_cast<std::size_t>(kQuietTail * sound.rate), 0.0);
    if (in.lowpass > 0) LowPass(bus, in.lowpass, sound.rate);
    // Releases and the quiet tail may reach past the last step.
    if (mix.size() < bus.size()) mix.resize(bus.size(), 0.0);
    for (std::size_t i = 0; i < bus.size(); ++i) mix[i] += bus[i];
  }

  // The echo rings on past the last note until it fades under kEchoFloor.
  if (sound.echoDelay > 0 && sound.echoFeedback > 0) {
    const auto delay = static_cast<std::size_t>(sound.echoDelay * sound.rate);
    std::size_t repeats = 0;
    // Counts the repeats until the level is down to the floor: a feedback of 0.5 gives 10, as
    // 0.5^10 is just under 0.001. The mix grows by that many delays.
    for (double level = 1; level > kEchoFloor && repeats < 200; level *= sound.echoFeedback) ++repeats;
    mix.resize(mix.size() + delay * repeats, 0.0);
    // Must run forwards: mix[i - delay] already holds its own echo, and that is what makes the
    // echo repeat.
    for (std::size_t i = delay; i < mix.size(); ++i) mix[i] += sound.echoFeedback * mix[i - delay];
  }

  double previousIn = 0, previousOut = 0;
  for (double& x : mix) {
    // Passes on changes and lets a constant offset die away: a steady 1 comes out as 1, 0.995,
    // 0.990 and so on.
    const double out = x - previousIn + kDcBlock * previousOut;
    previousIn = x;
    x = previousOut = out;
  }

  // A loop is heard again from its start: what rings past its end belongs there.
  if (sound.loop) {
    const auto length = static_cast<std::size_t>(sampleAt(offset));
    // The modulo wraps a tail longer than the whole loop round as often as needed.
    for (std::size_t i = length; i < mix.size(); ++i) mix[i % length] += mix[i];
    mix.resize(length);
  }

  double peak = 0;
  for (double x : mix) peak = std::max(peak, std::fabs(x));
  // Also keeps the divisions by peak and rms below from meeting zero.
  if (peak == 0) throw SynthError(sound.name + ": the sound is silent");
  // An effect ends where it falls under hearing, so its loudness is that of what is heard.
  if (!sound.loop) {
    // The loudest sample is never under the threshold, so at least one sample remains.
    std::size_t end = mix.size();
    while (end > 0 && std::fabs(mix[end - 1]) < peak * kSilence) --end;
    mix.resize(end);
  }
  double sum = 0;
  for (double x : mix) sum += x * x;
  const double rms = std::sqrt(sum / static_cast<double>(mix.size()));
  double gain = sound.normalize == Normalize::Rms ? sound.level / rms : sound.level / peak;
  // An rms level can ask for more than the peaks allow: an rms of 0.1 raised to 0.2 doubles a peak
  // of 0.8 to 1.6. The ceiling wins then, and the sound stays quieter than asked. The 16-bit
  // conversion below relies on a ceiling no higher than 1.
  gain = std::min(gain, kPeakCeiling / peak);

  std::vector<std::int16_t> samples(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i)
    samples[i] = static_cast<std::int16_t>(std::lround(mix[i] * gain * 32767.0));
  if (!sound.loop) {
    // The very last sample becomes 0 and those before it rise towards full level, over 220 samples
    // at a rate of 44100. A loop is left alone, as its end runs on into its start.
    const auto fade = std::min(samples.size(), static_cast<std::size_t>(kEndFade * sound.rate));
    for (std::size_t i = 0; i < fade; ++i) {
      std::int16_t& s = samples[samples.size() - 1 - i];
      s = static_cast<std::int16_t>(s * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(fade));
    }
  }
  return samples;
}

// Writes a 44-byte header and then the samples. The RIFF size leaves out its own first 8 bytes,
// hence 36 + data: two samples make a 48-byte file with 40 in that field.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int rate) {
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);
  for (char c : std::string("RIFF")) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, 36 + data);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<std::uint32_t>(rate));
  // Bytes per second, then bytes per sample frame and bits per sample: one channel of two bytes.
  Put32(out, static_cast<std::uint32_t>(rate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  for (char c : std::string("data")) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, data);
  for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

// Accepts only 16-bit mono PCM and skips chunks it doesn't know. On false, `samples` is unchanged,
// but `rate` may already have been set.
bool DecodeWav(const std::vector<std::uint8_t>& b, std::vector<std::int16_t>& samples, int& rate) {
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return false;
  bool format = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4));
    const std::size_t size = Get32(b, at + 4), body = at + 8;
    // The loop condition guarantees that body is within the file, so the subtraction can't wrap
    // round; adding size to body first could, where size_t has 32 bits.
    if (size > b.size() - body) return false;
    if (id == "fmt ") {
      if (size < 16 || Get16(b, body) != 1 || Get16(b, body + 2) != 1 || Get16(b, body + 14) != 16) return false;
      rate = static_cast<int>(Get32(b, body + 4));
      format = true;
    } else if (id == "data") {
      // The format must come first, since the samples can't be judged without it.
      if (!format) return false;
      samples.resize(size / 2);
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(Get16(b, body + 2 * i));
      return true;
    }
    // Chunks are padded to an even length: one of 5 bytes takes up 6.
    at = body + size + (size & 1);
  }
  return false;
}

// Compiles the .snd files directly in `dir`, not those in its subfolders. The first fault throws,
// so the caller gets either every sound or none.
std::vector<Output> CompileSoundDir(const std::string& dir) {
  std::vector<fs::path> sources;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().extension() == ".snd") sources.push_back(entry.path());
  if (ec) throw SynthError(dir + ": " + ec.message());
  // The order in which a directory is listed is unspecified; sorting makes the outputs, and which
  // fault is reported first, the same everywhere.
  std::sort(sources.begin(), sources.end());
  std::vector<Output> outputs;
  for (const fs::path& source : sources) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw SynthError(source.string() + ": cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const Sound sound = ParseSound(text, source.string());
    outputs.push_back({"data/sounds/" + sound.name + ".wav", EncodeWav(Render(sound), sound.rate)});
  }
  return outputs;
}

std::vector<std::string> WriteSounds(const std::vector<Output>& outputs, const std::string& root) {
  std::vector<std::string> failed;
  for (const Output& o : outputs) {
    const fs::path path = fs::path(root) / o.path;
    std::error_code ec;
    // The error code is not looked at, because a folder that couldn't be made shows up as a failed
    // write below.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(o.bytes.data()), static_cast<std::streamsize>(o.bytes.size()));
    // The stream remembers a failed open or write, so this one test after flushing covers them
    // all. The remaining outputs are still tried.
    if (!out.flush()) failed.push_back(o.path);
  }
  return failed;
}

std::vector<std::string> CheckSounds(const std::vector<Output>& outputs, const std::string& root) {
  std::vector<std::string> differ;
  for (const Output& o : outputs) {
    std::vector<std::uint8_t> bytes;
    // Compares whole files, header included; a file that can't be opened counts as different.
    if (!ReadBytes((fs::path(root) / o.path).string(), bytes) || bytes != o.bytes) differ.push_back(o.path);
  }
  return differ;
}

}  // namespace vorn::synth
