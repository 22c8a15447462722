// Where the label fonts' files are: fontconfig on the desktop, fixed paths in
// the browser build (font_faces_web.cpp).
#pragma once
#include <string>

#include "engine/scene.h"

namespace vorn {

// A face file plus what it lacks of the asked style, to be synthesised.
struct Face {
  std::string file;
  bool fakeBold = false;
  bool fakeItalic = false;
};

class FaceFinder {
 public:
  FaceFinder();
  ~FaceFinder();
  FaceFinder(const FaceFinder&) = delete;
  FaceFinder& operator=(const FaceFinder&) = delete;

  // "" when faces can be looked for, else why not.
  std::string Unavailable() const;
  // Lato in the style, else any sans-serif face; an empty file when there is none.
  Face Find(const FontStyle& style);

 private:
  void* config_ = nullptr;
};

}  // namespace vorn
