// The label fonts through fontconfig: the desktop's Lato, else its sans-serif face.
#include "platform/sdl/font_faces.h"

#include <fontconfig/fontconfig.h>

namespace vorn {

namespace {

// Finds a font file for a label style through fontconfig. Find asks MatchFace for Lato and, when
// that gives no file, for sans-serif. MatchFace describes the style as a pattern, takes the
// closest font and notes which traits must be faked. Both look-ups share the configuration loaded
// by the constructor; Unavailable tells when that load failed.
int WantedWeight(const FontStyle& style) {
  if (style.Black) return FC_WEIGHT_BLACK;
  if (style.Bold) return FC_WEIGHT_BOLD;
  return FC_WEIGHT_REGULAR;
}

// Asks fontconfig for `family` in the style; empty file when nothing matches it.
Face MatchFace(FcConfig* config, const char* family, const FontStyle& style, bool requireFamily) {
  Face face;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return face;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, WantedWeight(style));
  FcPatternAddInteger(pattern, FC_SLANT, style.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Fontconfig needs both substitutions done before FcFontMatch: they apply the configuration's
  // rules and aliases, then fill in what the pattern leaves open.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return face;
  FcChar8* file = nullptr;
  FcChar8* foundFamily = nullptr;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  // The closest font may belong to another family, so Lato is checked by name. "sans-serif" is an
  // alias that resolves to a real family, hence no check for it.
  const bool familyOk =
      !requireFamily || (FcPatternGetString(match, FC_FAMILY, 0, &foundFamily) == FcResultMatch &&
                         FcStrCmpIgnoreCase(foundFamily, reinterpret_cast<const FcChar8*>(family)) == 0);
  if (familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    // The string belongs to `match`, so it is copied before the pattern is destroyed below.
    face.file = reinterpret_cast<const char*>(file);
    // Bold asked and regular found gives fake bold; a demi-bold face already counts as heavy
    // enough.
    face.fakeBold = WantedWeight(style) >= FC_WEIGHT_BOLD && weight < FC_WEIGHT_DEMIBOLD;
    face.fakeItalic = style.Italic && slant == FC_SLANT_ROMAN;
  }
  FcPatternDestroy(match);
  return face;
}

}  // namespace

// A configuration of our own, released with us (the shared one is never freed).
FaceFinder::FaceFinder() : config_(FcInitLoadConfigAndFonts()) {}

FaceFinder::~FaceFinder() {
  if (config_) FcConfigDestroy(static_cast<FcConfig*>(config_));
}

std::string FaceFinder::Unavailable() const { return config_ ? "" : "fontconfig indisponible"; }

Face FaceFinder::Find(const FontStyle& style) {
  auto* config = static_cast<FcConfig*>(config_);
  Face found = MatchFace(config, "Lato", style, true);
  if (found.file.empty()) found = MatchFace(config, "sans-serif", style, false);
  return found;
}

}  // namespace vorn
