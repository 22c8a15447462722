// The look of the message panel, which the session's own panels share: dark,
// rounded, outlined in black, see-through, white text, its size.
#pragma once
#include "engine/scene.h"

namespace vorn {

inline constexpr float kPanelWidth = 314;  // window pixels
inline constexpr float kPanelHeight = 125;
inline constexpr float kPanelOpacity = 0.8f;
inline constexpr Pixel kPanelFill = 0xFF292929;
inline constexpr Pixel kPanelOutline = 0xFF000000;
inline constexpr float kPanelOutlineThickness = 3;
inline constexpr float kPanelRadius = 10;
inline constexpr Pixel kPanelTextColor = 0xFFFFFFFF;

// Gives a panel and the rectangle behind its text that look.
inline void StylePanel(Control& panel, Rectangle& back) {
  panel.SetOpacity(kPanelOpacity);
  back.Fill.Color = kPanelFill;
  back.Stroke.Color = kPanelOutline;
  back.Stroke.Thickness = kPanelOutlineThickness;
  back.XRadius = kPanelRadius;
  back.YRadius = kPanelRadius;
}

}  // namespace vorn
