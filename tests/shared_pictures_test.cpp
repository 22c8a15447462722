// Pictures that share their pixels until written, windows onto a picture, what
// drawing learns of a picture once (opaque, clear rows), and the compositor's
// shortcuts: looked-up children, no black under an opaque frame, overlays.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "engine/render/render.h"

namespace vorn::testing {
namespace {

// Small pictures whose pixels each hold their own number test the sharing, so a wrong pixel tells
// where it came from; the compositor is tested by comparing rendered frames. Numbered makes those
// pictures and RandomPicture the mixed ones; both fill rectangles on a form, which RenderScene
// draws into a frame. Numbers run from 1, row by row: in a 4 by 3 picture, pixel (1, 1) is 1 * 4 +
// 1 + 1 = 6. The bitmap tests look, write, then look again, so an answer kept from before the
// write would fail.
Bitmap Numbered(int w, int h, Pixel alpha = 0xFF000000u) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Set(x, y, alpha | static_cast<Pixel>(y * w + x + 1));
  return b;
}

TEST(SharedPictures, CopiesShareUntilOneIsWritten) {
  const Bitmap original = Numbered(4, 3);
  Bitmap copy = original;
  // Equal addresses, not just equal pixels, prove the sharing; the copy is read as const so that
  // asking cannot count as a write.
  EXPECT_EQ(std::as_const(copy).Data(), original.Data()) << "no pixel copied";
  copy.Set(1, 1, 0xFF123456u);
  EXPECT_EQ(original.At(1, 1), 0xFF000006u) << "the original keeps its pixels";
  EXPECT_EQ(copy.At(1, 1), 0xFF123456u);
  EXPECT_EQ(copy.At(2, 1), original.At(2, 1));
}

TEST(SharedPictures, AWindowReadsItsPictureAndWritesOnlyItself) {
  const Bitmap strip = Numbered(12, 2);
  Bitmap frame = strip.Window(4, 0, 4, 2);
  ASSERT_EQ(frame.Width(), 4);
  ASSERT_EQ(frame.Height(), 2);
  // Twelve is the strip's row length: the window steps through the strip's own memory.
  EXPECT_EQ(frame.Stride(), 12);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(frame.At(x, y), strip.At(4 + x, y));
  Bitmap copied(4, 2);
  copied.CopyRect(strip, 4, 0, 4, 2, 0, 0);
  EXPECT_EQ(frame, copied) << "the same as the old copy of the frame";
  frame.Set(0, 0, 0xFF00FF00u);
  EXPECT_EQ(strip.At(4, 0), 0xFF000005u);
  EXPECT_EQ(frame.Stride(), 4) << "written: pixels of its own";
  // Clipped to the picture; nothing outside it.
  EXPECT_EQ(strip.Window(10, 0, 5, 2).Width(), 2);
  // Column 12 is one past the last, and a window over -8 to -5 ends before column 0, so both clip
  // to nothing.
  EXPECT_TRUE(strip.Window(12, 0, 4, 2).IsEmpty());
  EXPECT_TRUE(strip.Window(-8, 0, 4, 2).IsEmpty());
}

TEST(SharedPictures, OpaqueAndRowKindsFollowWrites) {
  Bitmap b = Numbered(3, 3);
  EXPECT_TRUE(b.Opaque());
  EXPECT_EQ(b.KindOfRow(1), Bitmap::RowKind::Opaque);
  // One half-clear pixel is enough to lose the opaque answer given just above, for its row and for
  // the whole picture.
  b.Set(0, 1, 0x80FFFFFFu);
  EXPECT_FALSE(b.Opaque());
  EXPECT_EQ(b.KindOfRow(1), Bitmap::RowKind::Mixed);
  for (int x = 0; x < 3; ++x) b.Set(x, 2, 0);
  EXPECT_EQ(b.KindOfRow(2), Bitmap::RowKind::Clear);
  EXPECT_EQ(b.KindOfRow(0), Bitmap::RowKind::Opaque);
  // An empty picture has no see-through pixel, yet it does not count as opaque.
  EXPECT_FALSE(Bitmap().Opaque());
  EXPECT_FALSE(Bitmap(2, 2).Opaque()) << "a new picture is clear";
}

TEST(SharedPictures, InkRunsSplitRowsIntoOpaqueAndSeeThroughStretches) {
  // One row per case, alpha by pixel: 0 clear, F opaque, 8 half.
  const struct {
    const char* alphas;
    // Runs are half-open and leave clear pixels out: in 0FF00F80 the opaque stretches are 1 to 3
    // and 5 to 6, and the half-clear pixel is a run of its own, 6 to 7.
    std::vector<Bitmap::InkRun> runs;
  } rows[] = {
      {"00000000", {}},
      {"FFFFFFFF", {{0, 8, true}}},
      {"0FF00F80", {{1, 3, true}, {5, 6, true}, {6, 7, false}}},
      {"88F00088", {{0, 2, false}, {2, 3, true}, {6, 8, false}}},
  };
  Bitmap b(8, static_cast<int>(std::size(rows)));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < 8; ++x) {
      const char a = rows[y].alphas[x];
      // The shift binds before the OR, so only alpha changes by case. Clear pixels keep the colour
      // 0x123456: alpha alone must make them clear.
      b.Set(x, y, (a == '0' ? 0u : a == 'F' ? 0xFFu : 0x80u) << 24 | 0x123456u);
    }
  auto same = [](const Bitmap::InkRun& p, const Bitmap::InkRun& q) {
    return p.begin == q.begin && p.end == q.end && p.opaque == q.opaque;
  };
  for (int y = 0; y < b.Height(); ++y) {
    const auto found = b.InkRuns(y);
    // The form with both end iterators also fails when the number of runs differs.
    EXPECT_TRUE(std::equal(found.begin(), found.end(), rows[y].runs.begin(), rows[y].runs.end(), same))
        << "row " << rows[y].alphas;
  }
  // Row 0 has just been read as having no runs; now it must give one, 0 to 1. The size is asserted
  // first because indexing an empty list would be undefined.
  b.Set(0, 0, 0xFF000000u);
  ASSERT_EQ(b.InkRuns(0).size(), 1u) << "a write is seen";
  EXPECT_EQ(b.InkRuns(0)[0].end, 1);
}

// Rendering needs a rasterizer, but no scene here holds a label, so an empty bitmap will do.
class NoText : public TextRasterizer {
 public:
  Bitmap RenderLabel(const Label&, float) override { return {}; }
};

// Random pictures, partly clear, partly opaque, partly see-through.
Bitmap RandomPicture(std::mt19937& rng, int w, int h) {
  Bitmap b(w, h);
  const Pixel alphas[] = {0x00000000u, 0xFF000000u, 0xFF000000u, 0x80000000u};
  for (int y = 0; y < h; ++y) {
    // Modes 0 and 1 make a whole row clear or opaque; 2 and 3 choose alpha by pixel, opaque being
    // twice as likely as clear or half.
    const int rowMode = static_cast<int>(rng() % 4);  // whole rows clear or opaque too
    for (int x = 0; x < w; ++x) {
      const Pixel a = rowMode == 0 ? 0u : rowMode == 1 ? 0xFF000000u : alphas[rng() % 4];
      b.Set(x, y, a | (rng() & 0xFFFFFFu));
    }
  }
  return b;
}

// The same children drawn from one container (looked up by where they are)
// and each from a wrapper of its own (all visited) give the same pixels.
TEST(Compositor, LookedUpChildrenDrawAsVisitingEveryOne) {
  // A fixed seed repeats the same scenes on each run, so a failing round can be replayed.
  std::mt19937 rng(5);
  for (int round = 0; round < 20; ++round) {
    Form indexed, plain;
    for (Form* f : {&indexed, &plain}) {
      f->ClientWidth = 160;
      f->ClientHeight = 90;
    }
    auto* level = indexed.Make<Layout>();
    auto* flat = plain.Make<Layout>();
    const float scale = static_cast<float>(1 + rng() % 2);
    // From 0 down to -1999.5, sometimes on a half pixel, while the children start between -100 and
    // 2299 on a form 160 wide: many lie out of view.
    const float scroll = -static_cast<float>(rng() % 2000) - 0.5f * static_cast<float>(rng() % 2);
    for (Layout* l : {level, flat}) {
      l->Scale = {scale, scale};
      l->Position.X = scroll;
    }
    for (int i = 0; i < 200; ++i) {
      const Bitmap picture = RandomPicture(rng, 1 + static_cast<int>(rng() % 24), 1 + static_cast<int>(rng() % 24));
      const float x = static_cast<float>(rng() % 2400) - 100;
      const float y = static_cast<float>(rng() % 100) - 5;
      const float w = static_cast<float>(1 + rng() % 64);
      const float h = static_cast<float>(1 + rng() % 40);
      const float turn = rng() % 10 == 0 ? static_cast<float>(rng() % 360) : 0.0f;
      const float opacity = rng() % 5 == 0 ? 0.5f : 1.0f;
      const bool stroked = rng() % 4 == 0;
      // Everything random is drawn before this loop, so both parents get the same rectangle; a
      // draw inside it would make the two scenes differ.
      for (Layout* parent : {level, static_cast<Layout*>(flat->Make<Layout>())}) {
        auto* r = parent->Make<Rectangle>();
        r->Position = {x, y};
        r->Width = w;
        r->Height = h;
        r->RotationAngle = turn;
        r->SetOpacity(opacity);
        r->Fill.Kind = BrushKind::Bitmap;
        r->Fill.Bitmap = picture;
        r->Stroke.Kind = stroked ? BrushKind::Solid : BrushKind::None;
        r->Stroke.Thickness = 3;
      }
    }
    NoText text;
    Bitmap a, b;
    RenderScene(indexed, a, text);
    RenderScene(plain, b, text);
    ASSERT_EQ(a, b) << "round " << round;
  }
}

TEST(Compositor, AnOpaqueFirstLayerLeavesNoBlackAndAnOverlayKeepsTheFrame) {
  Form form;
  form.ClientWidth = 8;
  form.ClientHeight = 4;
  auto* back = form.Make<Rectangle>();
  back->Width = 8;
  back->Height = 4;
  back->Stroke.Kind = BrushKind::None;
  back->Fill.Kind = BrushKind::Bitmap;
  back->Fill.Bitmap = Numbered(3, 2);
  NoText text;
  Bitmap frame;
  RenderScene(form, frame, text);
  // The 3 by 2 picture repeats over the form: frame pixel (7, 3) is picture pixel (1, 1), number
  // 5.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(frame.At(x, y), back->Fill.Bitmap.At(x % 3, y % 2)) << x << "," << y;
  // A see-through first layer shows black below it, even on a reused frame.
  back->Fill.Bitmap = Numbered(3, 2, 0x00000000u);
  // The frame still holds the opaque picture, whose pixel would show at (5, 3) if the black were
  // skipped here too.
  RenderScene(form, frame, text);
  EXPECT_EQ(frame.At(5, 3), 0xFF000000u);
  // An overlay paints over the frame as it is.
  Form overlay;
  overlay.ClientWidth = 8;
  overlay.ClientHeight = 4;
  auto* dot = overlay.Make<Rectangle>();
  dot->Width = 1;
  dot->Height = 1;
  dot->Stroke.Kind = BrushKind::None;
  dot->Fill.Color = 0xFFFF0000u;
  // Opaque again, so that the frame under the overlay has known pixels instead of black.
  back->Fill.Bitmap = Numbered(3, 2);
  RenderScene(form, frame, text);
  // Only the dot's single pixel may change; (1, 0) beside it keeps the picture's number 2.
  RenderOver(overlay, frame, text);
  EXPECT_EQ(frame.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(frame.At(1, 0), back->Fill.Bitmap.At(1, 0));
}

}  // namespace
}  // namespace vorn::testing
