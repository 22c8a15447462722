// The label fonts in the browser: the page's own copy of Debian's Lato, at
// fixed paths (the site packs them; there is no fontconfig to ask).
#include <sys/stat.h>

#include "platform/sdl/font_faces.h"

namespace vorn {

namespace {

constexpr const char* kFontFolder = "/fonts/";

}  // namespace

FaceFinder::FaceFinder() = default;
FaceFinder::~FaceFinder() = default;

std::string FaceFinder::Unavailable() const { return ""; }

// The same files fontconfig picks on the desktop for each style.
Face FaceFinder::Find(const FontStyle& style) {
  std::string name = style.Black ? "Lato-Black" : style.Bold ? "Lato-Bold" : "Lato-Regular";
  if (style.Italic) name = name == "Lato-Regular" ? "Lato-Italic" : name + "Italic";
  Face face;
  face.file = kFontFolder + name + ".ttf";
  struct stat info {};
  if (stat(face.file.c_str(), &info) != 0) face.file.clear();
  return face;
}

}  // namespace vorn
