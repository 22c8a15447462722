/*
 * Keeps a one-line panel on a form of its own, painted over a finished frame and timed by the
 * microsecond clock its caller passes in. Show sets the text and a deadline, and Expired then
 * reports the end of that notice a single time.
 */
#include "app/screen_notice.h"

#include <utility>

#include "engine/play_field.h"
#include "form/panel_style.h"

namespace vorn {

namespace {

constexpr float kNoticeWidth = 620;  // window pixels
constexpr float kNoticeHeight = 32;
constexpr float kNoticeMargin = 12;  // above the window's bottom edge

}  // namespace

ScreenNotice::ScreenNotice() : form_(std::make_unique<Form>()) {
  Layout* panel = Place<Layout>(form_.get(), "layNotice", (kWindowWidth - kNoticeWidth) / 2,
                                kWindowHeight - kNoticeHeight - kNoticeMargin, kNoticeWidth, kNoticeHeight);
  StylePanel(*panel, *Place<Rectangle>(panel, "", 0, 0, kNoticeWidth, kNoticeHeight));
  label_ = Place<Label>(panel, "lblNotice", 10, 0, kNoticeWidth - 20, kNoticeHeight);
  label_->Color = kPanelTextColor;
  label_->Font.Size = 13;
  label_->Font.Bold = true;
  label_->HorzAlign = TextAlign::Center;
  label_->VertAlign = TextAlign::Center;
  label_->ShrinkToFit = true;  // a long path shows whole, smaller
}

void ScreenNotice::Show(std::string text, std::int64_t nowUs) {
  label_->Text = std::move(text);
  untilUs_ = nowUs + kShownUs;
  ended_ = false;
}

bool ScreenNotice::Expired(std::int64_t nowUs) {
  // ended_ starts true and Show clears it, so a notice that was never shown reports no end.
  if (ended_ || Showing(nowUs)) return false;
  ended_ = true;
  return true;
}

const std::string& ScreenNotice::Text() const { return label_->Text; }

void ScreenNotice::PaintOver(Bitmap& frame, TextRasterizer& text) const { RenderOver(*form_, frame, text); }

std::string HomeRelative(const std::string& path, const std::string& home) {
  // The slash test keeps a home of /home/a from matching /home/ab/x. An empty home, "/" or the
  // home folder itself leaves the path unchanged.
  if (home.size() > 1 && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
      path[home.size()] == '/')
    return "~" + path.substr(home.size());
  return path;
}

}  // namespace vorn
