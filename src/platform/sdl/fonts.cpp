// Label text through SDL2_ttf, with faces found by FaceFinder; opened fonts and
// rendered labels are cached, since the same texts are drawn every frame.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "base/messages.h"
#include "platform/fonts.h"
#include "platform/sdl/font_faces.h"

namespace vorn {

namespace {

// Turns a label into a bitmap of its scaled box, with the text drawn inside. RenderLabel converts
// sizes to whole pixels, refuses impossible boxes and looks the label up among finished pictures;
// on a miss, Draw gets a font through OpenFont, shrinks it through FittingFont if asked, and
// copies the rendered glyphs into the box. Faces, opened fonts and finished labels sit in three
// maps that live as long as the rasterizer. When no font can be had, the box comes back without
// text and one warning is given.
constexpr std::size_t kMaxCachedLabels = 128;  // texts; the clock adds one a second
constexpr int kMaxFontPixels = 1000;           // beyond this a label is surely a mistake

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class TtfRasterizer final : public TextRasterizer {
 public:
  TtfRasterizer() { ttfReady_ = TTF_Init() == 0; }
  ~TtfRasterizer() override {
    // Fonts must be closed before TTF_Quit; entries for files that failed to open hold null.
    for (auto& [key, font] : fonts_) {
      if (font) TTF_CloseFont(font);
    }
    if (ttfReady_) TTF_Quit();
  }
  TtfRasterizer(const TtfRasterizer&) = delete;
  TtfRasterizer& operator=(const TtfRasterizer&) = delete;

  Bitmap RenderLabel(const Label& label, float scale) override {
    const int width = static_cast<int>(std::lround(std::clamp(label.Width * scale, 0.0f, 16384.0f)));
    const int height = static_cast<int>(std::lround(std::clamp(label.Height * scale, 0.0f, 16384.0f)));
    // Clamped before the cast so that a huge size still fits an int; the check against
    // kMaxFontPixels then drops its text but keeps the box.
    const int pixels = static_cast<int>(std::lround(std::clamp(label.Font.Size * scale, 0.0f, 1.0e6f)));
    if (width <= 0 || height <= 0) return {};
    if (std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height) * 4 > kMaxBitmapBytes) {
      return {};  // a box no window shows
    }
    if (label.Text.empty() || pixels <= 0 || pixels > kMaxFontPixels) return Bitmap(width, height);

    // Whatever Draw reads from the label must be in this key, or a changed label would get an old
    // picture. The size and scale enter only as rounded pixels, so scales that round alike share
    // an entry.
    const LabelKey key{label.Text,
                       label.Font.Bold,
                       label.Font.Italic,
                       label.Font.Black,
                       label.Color,
                       static_cast<int>(label.HorzAlign),
                       static_cast<int>(label.VertAlign),
                       label.WordWrap,
                       label.ShrinkToFit,
                       width,
                       height,
                       pixels};
    if (auto it = labels_.find(key); it != labels_.end()) return it->second;
    // Emptied as a whole before the insertion, so the map never holds more than kMaxCachedLabels.
    if (labels_.size() >= kMaxCachedLabels) labels_.clear();
    Bitmap drawn = Draw(label, width, height, pixels);
    labels_.emplace(key, drawn);
    return drawn;
  }

 private:
  using LabelKey = std::tuple<std::string, bool, bool, bool, Pixel, int, int, bool, bool, int, int, int>;

  void WarnOnce(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    Warn("Texte non affiché : " + what);
  }

  TTF_Font* OpenFont(const FontStyle& style, int pixels) {
    if (!ttfReady_ || !faceFinder_.Unavailable().empty()) {
      WarnOnce(ttfReady_ ? faceFinder_.Unavailable() : TTF_GetError());
      return nullptr;
    }
    // Matching is slow (a millisecond): once per style, not per new text.
    const auto styleKey = std::make_tuple(style.Bold, style.Italic, style.Black);
    auto known = faces_.find(styleKey);
    // An empty face is stored too, so a style without a font is searched for once.
    if (known == faces_.end()) known = faces_.emplace(styleKey, faceFinder_.Find(style)).first;
    const Face& face = known->second;
    if (face.file.empty()) {
      WarnOnce("aucune police trouvée");
      return nullptr;
    }
    // Keyed by file rather than style, so styles that resolve to the same face share one font. The
    // fake flags belong here because TTF_SetFontStyle changes the font object itself.
    const auto key = std::make_tuple(face.file, pixels, face.fakeBold, face.fakeItalic);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(face.file.c_str(), pixels);
    if (!font) {
      WarnOnce(std::string("police illisible ") + face.file);
    } else {
      int ttfStyle = TTF_STYLE_NORMAL;
      if (face.fakeBold) ttfStyle |= TTF_STYLE_BOLD;
      if (face.fakeItalic) ttfStyle |= TTF_STYLE_ITALIC;
      TTF_SetFontStyle(font, ttfStyle);
    }
    fonts_.emplace(key, font);  // a failure is remembered too, so it is not retried each frame
    return font;
  }

  Bitmap Draw(const Label& label, int width, int height, int pixels) {
    Bitmap box(width, height);
    TTF_Font* font = OpenFont(label.Font, pixels);
    if (!font) return box;

    // "\r\n" (or a lone "\n") breaks a line; SDL_ttf breaks at "\n".
    std::string text;
    text.reserve(label.Text.size());
    for (std::size_t i = 0; i < label.Text.size(); ++i) {
      // "a\r\nb" loses its '\r' and keeps the '\n'; in "a\rb" the lone '\r' becomes '\n'. Both
      // give "a\nb".
      if (label.Text[i] == '\r' && i + 1 < label.Text.size() && label.Text[i + 1] == '\n') continue;
      text += label.Text[i] == '\r' ? '\n' : label.Text[i];
    }
    // Only a single line is shrunk, since TTF_SizeUTF8 measures text as one line.
    if (label.ShrinkToFit && !label.WordWrap && text.find('\n') == std::string::npos) {
      font = FittingFont(label.Font, font, text, width, pixels);
      if (!font) return box;
    }
    // Alignment is stored in the shared cached font, so it is set before each rendering, and after
    // FittingFont may have swapped the font.
    switch (label.HorzAlign) {
      case TextAlign::Leading: TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_LEFT); break;
      case TextAlign::Center: TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER); break;
      case TextAlign::Trailing: TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_RIGHT); break;
    }
    // Drawn opaque, then given the colour's alpha, so every SDL_ttf version agrees.
    const SDL_Color ink{static_cast<Uint8>(label.Color >> 16), static_cast<Uint8>(label.Color >> 8),
                        static_cast<Uint8>(label.Color), 255};
    // A wrap width of 0 breaks lines only at '\n'.
    const auto wrap = static_cast<Uint32>(label.WordWrap ? width : 0);
    SurfacePtr rendered(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), ink, wrap));
    if (!rendered) return box;
    SurfacePtr argb(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb || SDL_LockSurface(argb.get()) != 0) return box;

    // Negative when the text is larger than its box: centred, 120 pixels in 100 start at -10, and
    // the copy loop cuts 10 from each side.
    auto offset = [](TextAlign align, int room, int used) {
      switch (align) {
        case TextAlign::Leading: return 0;
        case TextAlign::Center: return (room - used) / 2;
        case TextAlign::Trailing: return room - used;
      }
      return 0;
    };
    const int dx = offset(label.HorzAlign, width, argb->w);
    const int dy = offset(label.VertAlign, height, argb->h);
    const unsigned inkAlpha = label.Color >> 24;
    for (int y = 0; y < argb->h; ++y) {
      const int ty = y + dy;
      if (ty < 0 || ty >= height) continue;
      // The pitch counts bytes and may include padding, hence the byte pointer.
      const auto* row = reinterpret_cast<const Pixel*>(static_cast<const unsigned char*>(argb->pixels) +
                                                       static_cast<std::size_t>(y) * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        const int tx = x + dx;
        if (tx < 0 || tx >= width) continue;
        const Pixel p = row[x];
        // Multiplies coverage by the ink's alpha, rounded: 128 and 128 give (16384 + 127) / 255 =
        // 64.
        const unsigned a = ((p >> 24) * inkAlpha + 127) / 255;
        box.Set(tx, ty, (Pixel{a} << 24) | (p & 0x00FFFFFFu));
      }
    }
    SDL_UnlockSurface(argb.get());
    return box;
  }

  // `font` (at `pixels`), or the largest size of its face whose line is no wider than `width`.
  TTF_Font* FittingFont(const FontStyle& style, TTF_Font* font, const std::string& line, int width, int pixels) {
    int used = 0;
    if (TTF_SizeUTF8(font, line.c_str(), &used, nullptr) != 0 || used <= width) return font;
    // Glyphs scale with the size, all but their rounding: start from the ratio, step down from there.
    for (int size = std::max(1, pixels * width / used); size >= 1; --size) {
      TTF_Font* smaller = OpenFont(style, size);
      if (!smaller) return nullptr;
      if (TTF_SizeUTF8(smaller, line.c_str(), &used, nullptr) != 0 || used <= width || size == 1) return smaller;
    }
    return font;
  }

  bool ttfReady_ = false;
  FaceFinder faceFinder_;
  bool warned_ = false;
  std::map<std::tuple<bool, bool, bool>, Face> faces_;  // by bold, italic, black
  // Owns the fonts; OpenFont only lends them, so callers must not close them.
  std::map<std::tuple<std::string, int, bool, bool>, TTF_Font*> fonts_;
  std::map<LabelKey, Bitmap> labels_;
};

}  // namespace

std::unique_ptr<TextRasterizer> CreateTextRasterizer() { return std::make_unique<TtfRasterizer>(); }

}  // namespace vorn
