// Reads the text-art sources: palette, frames drawn as rows of palette keys, reusable parts,
// copies with small patches, procedural painters; lays the frames out into strips and sheets.
#include "art/pixel_art.h"
#include "platform/pictures.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace vorn::art {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxSide = 4096;  // pixels: no picture of ours comes near it

// Any run of blanks separates words and a blank line gives an empty vector, so callers that index
// w[0] must rule that out first.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// "#" starts a comment at the start of a line or as a word of its own ("# ..."),
// so colours such as #1a1020 stay intact.
std::string StripComment(const std::string& line) {
  // Cuts at the first "#" that counts as a comment: "at 3 4 # nose" loses its tail, while "color k
  // #1a1020" passes whole because a digit follows the "#". At the start of a line "#" cuts
  // whatever follows it, so no row of keys can begin with one.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '#') continue;
    const bool startsWord = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
    const bool endsWord = i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t';
    const bool lineStart = line.find_first_not_of(" \t") == i;
    if (lineStart || (startsWord && endsWord)) return line.substr(0, i);
  }
  return line;
}

// Dropping "\r" as well lets files with Windows line ends read the same. Text of nothing but
// blanks comes back empty.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Both limits are inclusive. Trailing text such as "12px" is refused, because ReadInteger is asked
// for the whole word.
int ParseInt(const std::string& text, int low, int high, const std::string& where) {
  if (const std::optional<long> v = ReadInteger(text, true); v && *v >= low && *v <= high) return static_cast<int>(*v);
  throw ArtError(where + "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                 ", got \"" + text + "\"");
}

}  // namespace

std::optional<long> ReadInteger(std::string_view text, bool whole) {
  // On all-blank text the search gives npos; the min turns that into the full length, leaving
  // nothing for from_chars, which then reports an error.
  text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
  // from_chars does not accept a leading "+", so one is skipped here. It stays in front of a
  // second sign, which keeps "+-5" from being read as -5.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too big for long also gives nullopt. With `whole` false, text after the digits is
  // ignored, so "12px" reads as 12.
  if (ec != std::errc() || (whole && end != text.data() + text.size())) return std::nullopt;
  return value;
}

namespace {

// Returns 64 bits rather than a Pixel because the result may be kKeep or kErase, which are
// instructions to PutPixel and not colours to store.
std::uint64_t ParseColour(const std::string& text, const std::string& where) {
  if (text == "transparent") return kKeep;
  if (text == "erase") return kErase;
  const bool hexOk =
      text.size() > 1 && text[0] == '#' && text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
  if (hexOk && text.size() == 7) return 0xFF000000u | std::stoul(text.substr(1), nullptr, 16);
  if (hexOk && text.size() == 9) {
    const unsigned long rgba = std::stoul(text.substr(1), nullptr, 16);
    // The text has alpha last but a Pixel has it in the top byte: #11223380 becomes 0x80112233.
    return ((rgba & 0xFFu) << 24) | (rgba >> 8);
  }
  throw ArtError(where + "bad colour \"" + text + "\" (use #rrggbb, #rrggbbaa, transparent or erase)");
}

// A path we are about to write must stay inside the repository.
void CheckOutputPath(const std::string& path, const std::string& where) {
  const fs::path p(path);
  bool climbs = false;
  // Compares whole path components, so "a..b.png" passes while "art/../x.png" is refused even
  // though it would end up inside.
  for (const auto& part : p) climbs = climbs || part == "..";
  if (path.empty() || p.is_absolute() || climbs || p.extension() != ".png")
    throw ArtError(where + "output \"" + path + "\" must be a relative .png path inside the repository");
}

// Points outside the bitmap are dropped silently, which lets stamps and shifted pieces hang over
// the frame's edge. kKeep leaves what is already there; kErase writes a fully transparent pixel.
void PutPixel(Bitmap& b, int x, int y, std::uint64_t colour) {
  if (colour == kKeep || x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return;
  b.Set(x, y, colour == kErase ? 0u : static_cast<Pixel>(colour));
}

Bitmap Mirrored(const Bitmap& frame) {
  Bitmap out(frame.Width(), frame.Height());
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) out.Set(frame.Width() - 1 - x, y, frame.At(x, y));
  return out;
}

// Rows are kept as text and looked up in the palette at each stamp, so one part can be drawn in
// other colours after the palette changes. Rows may differ in length; `width` is that of the
// longest.
struct Part {
  int width = 0;
  std::vector<std::string> rows;
};

// Compiles one source in a single pass: Run feeds each line to Handle, which changes settings or
// draws into the newest frame, and Finish lays the frames out. A line sees only the palette, parts
// and frames that came before it, so order in the source matters. State is never reset, so each
// source needs its own Compiler.
class Compiler {
 public:
  Compiler(std::string file, std::string artDir) : file_(std::move(file)), artDir_(std::move(artDir)) {}

  std::vector<ArtOutput> Run() {
    std::ifstream in(file_);
    if (!in) throw ArtError(file_ + ": cannot be read");
    std::string raw;
    while (std::getline(in, raw)) {
      ++line_;
      const std::string text = Trim(StripComment(raw));
      if (!text.empty()) Handle(text);
    }
    // Reading is over, so errors from here on name the file without a line number.
    line_ = 0;
    if (partOpen_) Fail("part \"" + partName_ + "\" has no end");
    return Finish();
  }

 private:
  std::string Where() const { return line_ > 0 ? file_ + ":" + std::to_string(line_) + ": " : file_ + ": "; }
  [[noreturn]] void Fail(const std::string& message) const { throw ArtError(Where() + message); }

  // The limits count the command word too: "size 16 16" is three words.
  void Need(const std::vector<std::string>& w, std::size_t low, std::size_t high) const {
    if (w.size() < low || w.size() > high) Fail("wrong number of words for \"" + w[0] + "\"");
  }

  void NeedSize() const {
    if (width_ == 0) Fail("\"size\" must come first");
  }

  void Handle(const std::string& text) {
    const auto w = Words(text);
    // An open part swallows each line until "end", so command words inside it are taken as rows
    // and not carried out.
    if (partOpen_) {
      if (text == "end") {
        partOpen_ = false;
        return;
      }
      if (w.size() != 1) Fail("a part holds only rows of palette keys");
      // Rows are trimmed before they get here, so the width counts from the first key. Blank space
      // inside a part has to be drawn with a key of its own.
      parts_[partName_].width = std::max<int>(parts_[partName_].width, static_cast<int>(text.size()));
      parts_[partName_].rows.push_back(text);
      return;
    }
    const std::string& cmd = w[0];
    if (cmd == "out") {
      Need(w, 2, 2);
      CheckOutputPath(w[1], Where());
      outPath_ = w[1];
    } else if (cmd == "mirror-to") {
      Need(w, 2, 2);
      CheckOutputPath(w[1], Where());
      mirrorPath_ = w[1];
    } else if (cmd == "pad-to") {
      Need(w, 3, 3);
      CheckOutputPath(w[1], Where());
      padPath_ = w[1];
      padWidth_ = ParseInt(w[2], 1, kMaxSide, Where());
      // The pad width is only compared with the frame width in Finish, since "size" may still
      // follow; the line is remembered for that message.
      padLine_ = line_;
    } else if (cmd == "scaled-to") {
      Need(w, 3, 3);
      CheckOutputPath(w[1], Where());
      scaled_.push_back({w[1], ParseInt(w[2], 1, 64, Where())});
    } else if (cmd == "size") {
      Need(w, 3, 3);
      if (width_ != 0) Fail("\"size\" given twice");
      width_ = ParseInt(w[1], 1, kMaxSide, Where());
      height_ = ParseInt(w[2], 1, kMaxSide, Where());
    } else if (cmd == "frames") {
      Need(w, 2, 2);
      // Optional: a declared count is checked against the frames really drawn once the source has
      // been read.
      frameCount_ = ParseInt(w[1], 1, 256, Where());
    } else if (cmd == "columns") {
      Need(w, 2, 2);
      columns_ = ParseInt(w[1], 1, 256, Where());
    } else if (cmd == "palette") {
      Need(w, 2, 2);
      IncludePalette(w[1]);
    } else if (cmd == "include") {
      // Shared parts (the fox's body, say) used by several sources.
      Need(w, 2, 2);
      Include(w[1]);
    } else if (cmd == "color") {
      Need(w, 3, 3);
      AddColour(w[1], w[2]);
    } else if (cmd == "part") {
      Need(w, 2, 2);
      partName_ = w[1];
      // Included files share this map, so a file that defines parts cannot be included twice in
      // one source.
      if (parts_.count(partName_)) Fail("part \"" + partName_ + "\" defined twice");
      parts_[partName_] = Part{};
      partOpen_ = true;
    } else if (cmd == "frame") {
      Need(w, 1, 1);
      NeedSize();
      // From here on drawing goes to this new frame; the earlier ones are only read, by "copy" and
      // at the end.
      frames_.emplace_back(width_, height_);
      atX_ = atY_ = row_ = 0;
    } else if (w.size() == 1 && cmd != "end") {
      // A lone word that matched none of the commands above is a row of keys. "end" is kept out so
      // that a stray one is reported and not drawn.
      Row(cmd);
    } else {
      FrameCommand(w);
    }
  }

  // Unlike Include, this leaves file_ and line_ alone, so an error inside the palette is reported
  // at the line that asked for it.
  void IncludePalette(const std::string& name) {
    const std::string path = (fs::path(artDir_) / name).string();
    std::ifstream in(path);
    if (!in) Fail("palette \"" + name + "\" cannot be read");
    std::string raw;
    while (std::getline(in, raw)) {
      const auto w = Words(StripComment(raw));
      if (w.empty()) continue;
      if (w.size() != 2) Fail("palette \"" + name + "\": bad line \"" + Trim(raw) + "\"");
      AddColour(w[0], w[1]);
    }
  }

  void Include(const std::string& name) {
    // Stops a file that includes itself, directly or in a circle, from recursing without end.
    // Eight levels below the main source are allowed.
    if (++depth_ > 8) Fail("includes nest too deep");
    const std::string path = (fs::path(artDir_) / name).string();
    std::ifstream in(path);
    if (!in) Fail("\"" + name + "\" cannot be read");
    const std::string savedFile = file_;
    const int savedLine = line_;
    // Switched only after the file has opened, so "cannot be read" still points at the "include"
    // line, while errors inside point into the included file.
    file_ = path;
    line_ = 0;
    std::string raw;
    while (std::getline(in, raw)) {
      ++line_;
      const std::string text = Trim(StripComment(raw));
      if (!text.empty()) Handle(text);
    }
    // A part must end in the file that began it. This is checked before file_ is restored so the
    // message names the right file.
    if (partOpen_) Fail("part \"" + partName_ + "\" has no end");
    file_ = savedFile;
    line_ = savedLine;
    --depth_;
  }

  void AddColour(const std::string& key, const std::string& value) {
    // "#" is refused because a line starting with it would be read as a comment.
    if (key.size() != 1 || key[0] == ' ' || key[0] == '#') Fail("a palette key is one character, not \"" + key + "\"");
    // A key given again takes the new colour for whatever is drawn afterwards; pixels already
    // drawn keep the old one.
    palette_[key[0]] = ParseColour(value, Where());
  }

  std::uint64_t Colour(char key) const {
    const auto it = palette_.find(key);
    if (it == palette_.end()) Fail(std::string("key '") + key + "' is not in the palette");
    return it->second;
  }

  Bitmap& Current() {
    if (frames_.empty()) Fail("drawing before the first \"frame\"");
    // The reference lasts only until the next "frame" line, as growing frames_ may move the
    // bitmaps.
    return frames_.back();
  }

  void Row(const std::string& row) {
    Bitmap& f = Current();
    // Rows are strict where stamps are clipped: in a 16 wide frame after "at 4 0", a row of 12
    // keys fits and one of 13 is an error.
    if (atX_ + static_cast<int>(row.size()) > width_ || atY_ + row_ >= height_)
      Fail("row falls outside the " + std::to_string(width_) + "x" + std::to_string(height_) + " frame");
    for (std::size_t i = 0; i < row.size(); ++i) PutPixel(f, atX_ + static_cast<int>(i), atY_ + row_, Colour(row[i]));
    // Each row lands below the one before until "at" or a new frame sets the counter back to 0.
    ++row_;
  }

  void FrameCommand(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    Bitmap& f = Current();
    if (cmd == "copy") {
      Need(w, 2, 2);
      // The newest frame is the one being drawn, so only those before it may be copied: in the
      // third frame n is 0 or 1, and in the first the range is empty and any number fails.
      const int n = ParseInt(w[1], 0, static_cast<int>(frames_.size()) - 2, Where());
      f = frames_[static_cast<std::size_t>(n)];
    } else if (cmd == "at") {
      Need(w, 3, 3);
      atX_ = ParseInt(w[1], 0, width_ - 1, Where());
      atY_ = ParseInt(w[2], 0, height_ - 1, Where());
      // Rows count from the new corner again; without this the next row would land lower by the
      // number already drawn.
      row_ = 0;
    } else if (cmd == "stamp") {
      Need(w, 4, 5);
      const auto it = parts_.find(w[1]);
      if (it == parts_.end()) Fail("no part named \"" + w[1] + "\"");
      const int x0 = ParseInt(w[2], -kMaxSide, kMaxSide, Where());
      const int y0 = ParseInt(w[3], -kMaxSide, kMaxSide, Where());
      const bool flip = w.size() == 5;
      if (flip && w[4] != "flip") Fail("the last word of \"stamp\" may only be \"flip\"");
      const Part& p = it->second;
      for (std::size_t r = 0; r < p.rows.size(); ++r)
        for (std::size_t c = 0; c < p.rows[r].size(); ++c) {
          // A flipped part fills the same columns in reverse: at x0 = 10 with width 5, key 0 goes
          // to column 14 and key 4 to column 10. Using the part's width, not the row's, keeps
          // short rows lined up with the others.
          const int x = flip ? x0 + p.width - 1 - static_cast<int>(c) : x0 + static_cast<int>(c);
          PutPixel(f, x, y0 + static_cast<int>(r), Colour(p.rows[r][c]));
        }
    } else if (cmd == "shift") {
      // shift DX DY [X Y W H]: moves the whole frame, or only that rectangle (a head bob, a tail wag).
      if (w.size() != 3 && w.size() != 7) Fail("use \"shift DX DY\" or \"shift DX DY X Y W H\"");
      const int dx = ParseInt(w[1], -width_, width_, Where());
      const int dy = ParseInt(w[2], -height_, height_, Where());
      int x = 0, y = 0, rw = width_, rh = height_;
      if (w.size() == 7) {
        x = ParseInt(w[3], 0, width_ - 1, Where());
        y = ParseInt(w[4], 0, height_ - 1, Where());
        rw = ParseInt(w[5], 1, width_ - x, Where());
        rh = ParseInt(w[6], 1, height_ - y, Where());
      }
      // The piece is lifted out and its old place emptied before anything is put back, because the
      // old and new places may overlap.
      Bitmap piece(rw, rh);
      piece.CopyRect(f, x, y, rw, rh, 0, 0);
      f.CopyRect(Bitmap(rw, rh), 0, 0, rw, rh, x, y);
      // Transparent pixels of the piece are skipped, so it does not punch holes in what it lands
      // on. Whatever moves past the frame's edge is lost.
      for (int py = 0; py < rh; ++py)
        for (int px = 0; px < rw; ++px)
          if (piece.At(px, py) >> 24) PutPixel(f, x + px + dx, y + py + dy, piece.At(px, py));
    } else if (cmd == "recolor") {
      // recolor A B [C D ...]: every pixel of A's colour becomes B's (a hurt flash, a darker twin).
      if (w.size() < 3 || w.size() % 2 == 0) Fail("use \"recolor FROM TO [FROM TO ...]\"");
      // Matches are looked up in this untouched copy, so pairs do not feed each other: "recolor a
      // b b a" swaps the two colours. Pixels are matched by colour, so another key with the same
      // colour changes too.
      Bitmap before = f;
      for (std::size_t i = 1; i + 1 < w.size(); i += 2) {
        if (w[i].size() != 1 || w[i + 1].size() != 1) Fail("recolor takes palette keys");
        const std::uint64_t from = Colour(w[i][0]), to = Colour(w[i + 1][0]);
        for (int y = 0; y < height_; ++y)
          for (int x = 0; x < width_; ++x)
            if (from <= 0xFFFFFFFFull && before.At(x, y) == static_cast<Pixel>(from)) {
              f.Set(x, y, 0u);
              // PutPixel would ignore kKeep, so recolouring to "transparent" is turned into an
              // erase.
              PutPixel(f, x, y, to == kKeep ? kErase : to);
            }
      }
    } else if (cmd == "squeeze") {
      // squeeze N: the drawing narrowed to N columns about its own centre (a coin or gem turning).
      Need(w, 2, 2);
      const int nw = ParseInt(w[1], 1, width_, Where());
      // Starts as an impossible span; if no visible pixel narrows it, right stays below left and
      // the empty frame is left as it is.
      int left = width_, right = -1;
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
          if (f.At(x, y) >> 24) left = std::min(left, x), right = std::max(right, x);
      if (right < left) return;
      const int ow = right - left + 1;
      // For a drawing in columns 2 to 13 squeezed to 6, ow is 12 and x0 is 2 + 3 = 5. If N is
      // wider than the drawing it is stretched instead, and x0 can fall below 0.
      const int x0 = left + (ow - nw) / 2;
      Bitmap narrowed(width_, height_);
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < nw; ++x) {
          // Keep both outline columns; sample the middle evenly.
          const int sx = nw == 1 ? ow / 2 : (x * (ow - 1) + (nw - 1) / 2) / (nw - 1);
          if (x0 + x >= 0 && x0 + x < width_) narrowed.Set(x0 + x, y, f.At(left + sx, y));
        }
      f = narrowed;
    } else if (cmd == "mirror") {
      Need(w, 2, 2);
      if (w[1] != "frame") Fail("use \"mirror frame\"");
      f = Mirrored(f);
    } else if (cmd == "paint") {
      // w[1] exists here: Handle sends a lone "paint" to Row, so this branch sees at least two
      // words.
      const auto it = Painters().find(w[1]);
      if (it == Painters().end()) Fail("no painter named \"" + w[1] + "\"");
      try {
        it->second(f, palette_, std::vector<std::string>(w.begin() + 2, w.end()));
      } catch (const ArtError& e) {
        // The painter does not know the source position, so its message is thrown again with file
        // and line in front.
        Fail(std::string("paint ") + w[1] + ": " + e.what());
      }
    } else {
      Fail("unknown word \"" + cmd + "\"");
    }
  }

  std::vector<ArtOutput> Finish() {
    if (outPath_.empty()) Fail("no \"out\" path");
    NeedSize();
    const int count = static_cast<int>(frames_.size());
    if (frameCount_ != 0 && frameCount_ != count)
      Fail("declares " + std::to_string(frameCount_) + " frames but draws " + std::to_string(count));
    if (count == 0) Fail("draws no frame");
    // Without "columns" all frames stand in one row, and a sheet is never wider than its frames
    // need. Ten frames in 4 columns take (10 + 3) / 4 = 3 rows.
    const int cols = std::min(columns_ == 0 ? count : columns_, count);
    const int rows = (count + cols - 1) / cols;
    std::vector<ArtOutput> out;
    out.push_back({outPath_, Layout(frames_, cols, rows, width_)});
    if (!mirrorPath_.empty()) {
      std::vector<Bitmap> mirrored;
      // Each frame is flipped in its own cell. Flipping the finished sheet would also reverse the
      // order of the frames.
      for (const Bitmap& f : frames_) mirrored.push_back(Mirrored(f));
      out.push_back({mirrorPath_, Layout(mirrored, cols, rows, width_)});
    }
    if (!padPath_.empty() && padWidth_ < width_) {
      // line_ is 0 by now, so the remembered line is put back for the message.
      line_ = padLine_;
      Fail("\"pad-to\" cells must be at least the frame width");
    }
    // Padded frames sit at the left of their wider cells, the extra columns to the right.
    if (!padPath_.empty()) out.push_back({padPath_, Layout(frames_, cols, rows, padWidth_)});
    // Enlarges the main sheet, which must therefore stay the first output.
    for (const auto& [path, factor] : scaled_) out.push_back({path, Enlarged(out.front().bitmap, factor)});
    return out;
  }

  Bitmap Layout(const std::vector<Bitmap>& frames, int cols, int rows, int cellWidth) const {
    Bitmap sheet(cols * cellWidth, rows * height_);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const int n = static_cast<int>(i);
      // Cells fill row by row: with 4 columns, frame 5 goes to column 1 of row 1.
      sheet.CopyRect(frames[i], 0, 0, width_, height_, (n % cols) * cellWidth, (n / cols) * height_);
    }
    return sheet;
  }

  // Every pixel as a factor x factor block: the desktop icon at its usual sizes.
  static Bitmap Enlarged(const Bitmap& picture, int factor) {
    Bitmap big(picture.Width() * factor, picture.Height() * factor);
    for (int y = 0; y < big.Height(); ++y)
      for (int x = 0; x < big.Width(); ++x) big.Set(x, y, picture.At(x / factor, y / factor));
    return big;
  }

  std::string file_, artDir_;
  std::vector<std::pair<std::string, int>> scaled_;
  int line_ = 0;
  std::string outPath_, mirrorPath_, padPath_;
  int padWidth_ = 0, padLine_ = 0;
  // 0 means not given; it cannot clash with a real value because ParseInt accepts these only from
  // 1 up.
  int width_ = 0, height_ = 0, frameCount_ = 0, columns_ = 0;
  Palette palette_;
  std::map<std::string, Part> parts_;
  bool partOpen_ = false;
  std::string partName_;
  std::vector<Bitmap> frames_;
  // The corner set by "at", and how many rows have been drawn below it.
  int atX_ = 0, atY_ = 0, row_ = 0;
  int depth_ = 0;
};

// Every fully transparent pixel counts the same, whatever colour it carries.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      Pixel p = a.At(x, y), q = b.At(x, y);
      // Both sides are reduced to 0 when alpha is 0, so colour hidden under full transparency does
      // not count as a difference.
      if ((p >> 24) == 0) p = 0;
      if ((q >> 24) == 0) q = 0;
      if (p != q) return false;
    }
  return true;
}

}  // namespace

std::vector<ArtOutput> CompileArtFile(const std::string& file, const std::string& artDir) {
  return Compiler(file, artDir).Run();
}

std::vector<ArtOutput> CompileArtDir(const std::string& artDir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(artDir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".art") files.push_back(it->path().string());
  if (ec) throw ArtError(artDir + ": cannot be listed");
  // Directory order is not fixed, so sorting keeps the order of outputs, and which error comes
  // first, the same from run to run.
  std::sort(files.begin(), files.end());
  std::vector<ArtOutput> all;
  std::set<std::string> seen;
  for (const std::string& f : files)
    for (ArtOutput& o : CompileArtFile(f, artDir)) {
      // Two sources with one output would overwrite each other, so the second is an error. Paths
      // are compared as written.
      if (!seen.insert(o.path).second) throw ArtError(f + ": \"" + o.path + "\" is written by two sources");
      all.push_back(std::move(o));
    }
  return all;
}

// One failure does not stop the rest: the paths that could not be written are collected and
// returned, and an empty result means all were saved.
std::vector<std::string> WriteArt(const std::vector<ArtOutput>& outputs, const std::string& root) {
  std::vector<std::string> failed;
  for (const ArtOutput& o : outputs) {
    const fs::path path = fs::path(root) / o.path;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      failed.push_back(o.path);
      continue;
    }
    try {
      SaveBitmapToPng(o.bitmap, path.string());
    } catch (const EVornError&) {
      failed.push_back(o.path);
    }
  }
  return failed;
}

// Returns the outputs whose file on disk does not match. Decoded pixels are compared, not bytes,
// so a PNG packed differently still counts as the same picture.
std::vector<std::string> CheckArt(const std::vector<ArtOutput>& outputs, const std::string& root) {
  std::vector<std::string> differing;
  for (const ArtOutput& o : outputs) {
    std::ifstream in(fs::path(root) / o.path, std::ios::binary);
    // A missing file simply yields no bytes and is listed as differing, with no error thrown.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool same = false;
    if (in.good() || in.eof()) {
      try {
        same = !bytes.empty() && SamePixels(LoadBitmapFromMemory(bytes, o.path), o.bitmap);
      } catch (const std::exception&) {
        // A file that cannot be decoded is reported as differing and does not end the check.
        same = false;
      }
    }
    if (!same) differing.push_back(o.path);
  }
  return differing;
}

}  // namespace vorn::art
