// The frame being painted: its pixels, whether it still waits for its black
// backdrop, the clip, and the rows a later drawing covers. Regions (a colour
// or a picture) are rasterised in canvas.cpp, smooth shapes in shapes.cpp.
#pragma once
#include <utility>
#include <vector>

#include "engine/bitmap.h"
#include "engine/render/mapping.h"
#include "engine/render/sampling.h"

namespace vorn::compositor {

class Canvas {
 public:
  // `backdrop`: the frame starts black; otherwise painting goes over what is there.
  Canvas(Bitmap& target, bool backdrop) : target_(target), pixels_(target.Data()), needsBackdrop_(backdrop) {
    clip_ = {0, 0, target.Width(), target.Height()};
  }

  const Bitmap& Target() const { return target_; }
  int Width() const { return target_.Width(); }
  int Height() const { return target_.Height(); }
  Pixel* Pixels() const { return pixels_; }  // the target's, rows Width() apart

  // Whether the frame still wants black below what is painted next.
  bool NeedsBackdrop() const { return needsBackdrop_; }
  void SetNeedsBackdrop(bool needs) { needsBackdrop_ = needs; }

  // Nothing is painted outside `clip`; the whole frame at first.
  void ClipTo(const PixelRect& clip) { clip_ = clip; }
  // Per frame row: > 0 when a later drawing covers it, so it is left out; null: none is.
  void HideRows(const int* hidden) { hidden_ = hidden; }

  // Window pixels whose centres may fall inside `box` under `m`, clipped.
  bool PixelBounds(const Affine& m, const Box& box, int& px0, int& py0, int& px1, int& py1) const {
    return compositor::PixelBounds(m, box, clip_, px0, py0, px1, py1);
  }

  // Fills the part of `box` (own units) under `m` from `src`: every window pixel
  // whose centre maps inside the box takes the source pixel it lands on.
  // `op`, here and below: the opacity in 256ths, 256 being opaque.
  void PaintRegion(const Affine& m, const Box& given, const Source& src, unsigned op);

  // A solid shape with smooth edges: `outer` with its corner radii, less `inner` if given.
  void PaintShape(const Affine& m, const Box& outer, double orx, double ory, const Box* inner, double irx, double iry,
                  Pixel color, unsigned op);

  // Paints black under everything if no opaque picture covering the frame was
  // the first thing drawn (and nothing at all was drawn).
  void FinishFrame() { Backdrop(); }

 private:
  // The frame starts black, unless the first paint covers it with opaque pixels.
  void Backdrop();

  void DrawAxisAligned(const Affine& inv, const Box& box, const Source& src, unsigned op, int px0, int py0, int px1,
                       int py1);
  void DrawTurned(const Affine& inv, const Box& box, const Source& src, unsigned op, int px0, int py0, int px1,
                  int py1);

  Bitmap& target_;
  Pixel* pixels_;                          // the target's, rows Width() apart
  std::vector<int> columns_;               // scratch: source column per destination column
  std::vector<Span> spans_;                // scratch: columns_ as runs, when it has that shape
  std::vector<std::pair<int, int>> runs_;  // scratch for FindSpans
  bool needsBackdrop_;
  const int* hidden_ = nullptr;  // per frame row: > 0 when a later drawing covers it
  PixelRect clip_;               // nothing is painted outside it
};

}  // namespace vorn::compositor
