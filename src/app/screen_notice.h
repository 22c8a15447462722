// A short line over the game for a few seconds (where F12 wrote the picture),
// in the message panel's style. The session's own layer: never part of the
// game's scene, its state or the pictures F12 writes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/bitmap.h"
#include "engine/render/render.h"
#include "engine/scene.h"

namespace vorn {

class ScreenNotice {
 public:
  static constexpr std::int64_t kShownUs = 3'000'000;

  ScreenNotice();

  // Shows `text` from `nowUs` on, for kShownUs (a new text replaces the last).
  void Show(std::string text, std::int64_t nowUs);
  bool Showing(std::int64_t nowUs) const { return untilUs_ > nowUs; }
  // True once, at the first call after the notice ran out: a frame without it is due.
  bool Expired(std::int64_t nowUs);
  const std::string& Text() const;

  // Paints the notice over `frame` (the window's picture).
  void PaintOver(Bitmap& frame, TextRasterizer& text) const;

 private:
  std::unique_ptr<Form> form_;
  Label* label_ = nullptr;
  std::int64_t untilUs_ = 0;
  bool ended_ = true;
};

// `path` as a player reads it: the home folder as "~".
std::string HomeRelative(const std::string& path, const std::string& home);

}  // namespace vorn
