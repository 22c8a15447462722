// Draws the form's scene into a window-sized picture, exactly as the window
// shows it: nearest-neighbour sampling, so pixel art stays crisp at scale 2.
#pragma once
#include <memory>

#include "engine/bitmap.h"
#include "engine/scene.h"

namespace vorn {

// Turns a label's text into pixels (the shell's fonts); `scale` is how many
// window pixels one of the label's own units spans.
class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;
  virtual Bitmap RenderLabel(const Label& label, float scale) = 0;
};

// Paints `form` into `target` (resized to the client area): black background,
// then the form's visible controls back to front. Frame after frame, only what
// changed is painted again: round the drawings that changed while `target`
// still holds the last frame, else after the pixels kept of the first drawings
// when those are the last frame's.
void RenderScene(const Form& form, Bitmap& target, TextRasterizer& text);

// A control drawn into a form's scene without being part of it (a ghost):
// just before `before`, in the units of `before`'s parent, with its opacity.
struct SceneInsertion {
  const Control* before = nullptr;
  const Control* control = nullptr;
};
// RenderScene with `insertion` drawn in its place (nothing when either is null).
void RenderScene(const Form& form, Bitmap& target, TextRasterizer& text, const SceneInsertion& insertion);

// Paints `form`'s visible controls over what `target` already holds (a layer
// drawn over the game, such as a pause panel).
void RenderOver(const Form& form, Bitmap& target, TextRasterizer& text);

// For tests: false makes the compositor sample every pixel the general way and
// paint every frame whole, so a test can check that its fast paths and the
// pixels it keeps from frame to frame give the same pixels. On by default.
void SetRenderFastPaths(bool on);

}  // namespace vorn
