// The software compositor, the PNG loader, the fonts and the key mapping.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "base/errors.h"
#include "engine/render/halo.h"
#include "engine/render/render.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/pictures.h"
#include "platform/window.h"

namespace vorn::testing {
namespace {

// Checks the pixels drawn from small control trees, then PNG loading and saving, label text and
// the mapping of keys. Scene owns a form, the frame it is drawn into and a text rasterizer that
// paints plain boxes; tests hang controls on the form, call Render and read single pixels. Render
// reuses one frame, so a picture that must survive the next call has to be copied. Pixels are
// written as 0xAARRGGBB with straight alpha. The random test draws the same scenes with the fast
// paths off and on and demands identical frames.
constexpr Pixel kBlack = 0xFF000000;
constexpr Pixel kRed = 0xFFFF0000;
constexpr Pixel kGreen = 0xFF00FF00;
constexpr Pixel kBlue = 0xFF0000FF;
constexpr Pixel kWhite = 0xFFFFFFFF;

// Fills the label's box (in window pixels) with its colour, so placement and scale show.
class BoxText : public TextRasterizer {
 public:
  // The bitmap is sized in window pixels, so a 2 x 1 label at scale 2 gives 4 x 2. Fractions are
  // cut off.
  Bitmap RenderLabel(const Label& label, float scale) override {
    Bitmap b(static_cast<int>(label.Width * scale), static_cast<int>(label.Height * scale));
    std::fill(b.Data(), b.Data() + b.Width() * b.Height(), label.Color);
    return b;
  }
};

// Pixels are listed row by row from the top left, and there must be no more than w * h of them,
// since the copy does not check the room.
Bitmap Picture(int w, int h, std::initializer_list<Pixel> pixels) {
  Bitmap b(w, h);
  std::copy(pixels.begin(), pixels.end(), b.Data());
  return b;
}

// The parent makes the rectangle and the returned pointer is only for adjusting it. The outline is
// switched off because even a transparent one would inset the fill by half its thickness.
Rectangle* AddRect(Component& parent, float x, float y, float w, float h, Pixel color) {
  auto* r = parent.Make<Rectangle>();
  r->Position = {x, y};
  r->Width = w;
  r->Height = h;
  r->Fill.Color = color;
  r->Stroke.Kind = BrushKind::None;
  return r;
}

struct Scene {
  Form form;
  Bitmap frame;
  BoxText text;
  explicit Scene(int w = 20, int h = 20) {
    form.ClientWidth = w;
    form.ClientHeight = h;
  }
  // The returned reference is to the scene's own frame, so the next call changes what it shows.
  const Bitmap& Render() {
    RenderScene(form, frame, text);
    return frame;
  }
};

// Shift 24 gives alpha, 16 red, 8 green and 0 blue.
int Channel(Pixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

TEST(RenderTest, ClearsToOpaqueBlackAtClientSize) {
  Scene s(7, 5);
  const Bitmap& f = s.Render();
  ASSERT_EQ(f.Width(), 7);
  ASSERT_EQ(f.Height(), 5);
  EXPECT_TRUE(std::all_of(f.Data(), f.Data() + 35, [](Pixel p) { return p == kBlack; }));
}

TEST(RenderTest, TiledFillRepeatsFromTopLeftAndIsClipped) {
  Scene s;
  auto* r = AddRect(s.form, 2, 3, 5, 3, 0);
  r->Fill.Kind = BrushKind::Bitmap;
  r->Fill.Bitmap = Picture(2, 2, {kRed, kGreen, kBlue, kWhite});
  const Bitmap& f = s.Render();
  const std::vector<std::pair<std::pair<int, int>, Pixel>> expected = {
      {{2, 3}, kRed},   {{3, 3}, kGreen}, {{4, 3}, kRed}, {{6, 3}, kRed},   {{7, 3}, kBlack}, {{2, 4}, kBlue},
      {{3, 4}, kWhite}, {{2, 5}, kRed},   {{6, 5}, kRed}, {{2, 6}, kBlack}, {{1, 3}, kBlack}, {{2, 2}, kBlack}};
  for (const auto& [xy, color] : expected) {
    EXPECT_EQ(f.At(xy.first, xy.second), color) << xy.first << "," << xy.second;
  }
}

TEST(RenderTest, OutlineInsetsTheFillAndStraddlesTheBounds) {
  Scene s;
  auto* hidden = AddRect(s.form, 2, 2, 6, 6, 0);  // transparent outline: inset, no band
  // Half of the thickness of 2 lies inside the bounds, so the fill shrinks to 3 to 6 on both axes
  // although no band is seen.
  hidden->Stroke = {BrushKind::Solid, 0x00000000, 2};
  hidden->Fill.Kind = BrushKind::Bitmap;
  // Counting tiles from the inset corner, column 6 is the fourth one and so green; counted from x
  // = 2 it would be red.
  hidden->Fill.Bitmap = Picture(2, 1, {kRed, kGreen});
  auto* shown = AddRect(s.form, 12, 2, 6, 6, kBlue);
  // The band is centred on each edge: 11 and 12 about the left edge at 12, 17 and 18 about the
  // right edge at 18. The blue fill keeps 13 to 16.
  shown->Stroke = {BrushKind::Solid, kWhite, 2};
  const Bitmap& f = s.Render();
  EXPECT_EQ(f.At(2, 2), kBlack);
  EXPECT_EQ(f.At(3, 3), kRed);  // tiles start at the inset corner
  EXPECT_EQ(f.At(4, 3), kGreen);
  EXPECT_EQ(f.At(6, 6), kGreen);
  EXPECT_EQ(f.At(7, 7), kBlack);
  EXPECT_EQ(f.At(11, 5), kWhite);  // band from 11 to 13
  EXPECT_EQ(f.At(12, 5), kWhite);
  EXPECT_EQ(f.At(13, 5), kBlue);
  EXPECT_EQ(f.At(16, 5), kBlue);
  EXPECT_EQ(f.At(17, 5), kWhite);
  EXPECT_EQ(f.At(18, 5), kWhite);
  EXPECT_EQ(f.At(10, 5), kBlack);
  EXPECT_EQ(f.At(19, 5), kBlack);
}

TEST(RenderTest, EmptyPictureFillAndNoneDrawNothing) {
  Scene s;
  // A bitmap brush without a picture must not fall back to the red colour set beside it.
  AddRect(s.form, 0, 0, 20, 20, kRed)->Fill.Kind = BrushKind::Bitmap;
  AddRect(s.form, 0, 0, 20, 20, kRed)->Fill.Kind = BrushKind::None;
  const Bitmap& f = s.Render();
  EXPECT_TRUE(std::all_of(f.Data(), f.Data() + 400, [](Pixel p) { return p == kBlack; }));
}

TEST(RenderTest, ScaleTwoGivesCrispBlocksOnHalfPixelPositions) {
  Scene s;
  auto* zone = s.form.Make<Layout>();
  zone->Scale = {2, 2};
  auto* r = AddRect(*zone, 0.5f, 1.5f, 4, 4, 0);
  r->Fill.Kind = BrushKind::Bitmap;
  // A checker of 2 x 2 squares.
  r->Fill.Bitmap = Picture(4, 4,
                           {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue,  //
                            kBlue, kBlue, kRed, kRed, kBlue, kBlue, kRed, kRed});
  const Bitmap& f = s.Render();
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      Pixel want = kBlack;
      if (x >= 1 && x < 9 && y >= 3 && y < 11) want = (((x - 1) / 4 + (y - 3) / 4) % 2 == 0) ? kRed : kBlue;
      ASSERT_EQ(f.At(x, y), want) << x << "," << y;
    }
  }
}

TEST(RenderTest, ChildrenLiveInTheParentsScaledUnits) {
  Scene s;
  auto* outer = s.form.Make<Layout>();
  outer->Position = {1, 1};
  outer->Scale = {2, 2};
  auto* inner = outer->Make<Layout>();
  inner->Position = {3, 2};
  // Half of the outer scale of 2 is 1, so the rectangle's own units are pixels again, while the
  // inner position still counts in doubled units.
  inner->Scale = {0.5f, 0.5f};
  AddRect(*inner, 2, 2, 2, 2, kGreen);  // lands at 1 + 2*3 + 2 = 9, 1 + 2*2 + 2 = 7, 2 x 2
  const Bitmap& f = s.Render();
  EXPECT_EQ(f.At(9, 7), kGreen);
  EXPECT_EQ(f.At(10, 8), kGreen);
  EXPECT_EQ(f.At(11, 8), kBlack);
  EXPECT_EQ(f.At(8, 7), kBlack);
}

TEST(RenderTest, QuarterTurnIsClockwiseAboutTheCentre) {
  Scene s;
  auto* r = AddRect(s.form, 10, 10, 4, 2, 0);
  r->Fill.Kind = BrushKind::Bitmap;
  r->Fill.Bitmap = Picture(4, 2, {kRed, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kBlue});
  r->RotationAngle = 90;
  const Bitmap& f = s.Render();
  // The 4 x 2 box about (12, 11) becomes 2 x 4 at (11, 9); the top-left corner goes to the top-right.
  EXPECT_EQ(f.At(12, 9), kRed);
  // The bottom-right corner goes to the bottom left. An anticlockwise turn would swap the red and
  // blue corners.
  EXPECT_EQ(f.At(11, 12), kBlue);
  EXPECT_EQ(f.At(11, 9), kGreen);
  EXPECT_EQ(f.At(12, 12), kGreen);
  // The four black pixels lie just outside the turned box, two of them inside the box as it was
  // before the turn.
  EXPECT_EQ(f.At(10, 10), kBlack);
  EXPECT_EQ(f.At(13, 10), kBlack);
  EXPECT_EQ(f.At(11, 8), kBlack);
  EXPECT_EQ(f.At(11, 13), kBlack);
}

TEST(RenderTest, ArbitraryTurnStaysInsideTheTurnedBox) {
  Scene s(40, 40);
  AddRect(s.form, 10, 16, 20, 8, kWhite)->RotationAngle = 45;
  const Bitmap& f = s.Render();
  EXPECT_EQ(f.At(20, 20), kWhite);  // the centre does not move
  EXPECT_EQ(f.At(11, 17), kBlack);  // the old corner is out
  // From the centre (20, 20) this pixel is about 9.2 away along the turned long side, within its
  // half-length of 10.
  EXPECT_EQ(f.At(26, 26), kWhite);  // along the turned long side
  // This one lies about 8.5 across the bar, well past its half-height of 4.
  EXPECT_EQ(f.At(14, 26), kBlack);
}

TEST(RenderTest, OpacityIsClampedAndMultipliesDownTheTree) {
  Scene s;
  auto* half = s.form.Make<Layout>();
  half->SetOpacity(0.5f);
  AddRect(*half, 0, 0, 2, 2, kWhite)->SetOpacity(3.0f);   // clamped to 1: 50 %
  AddRect(*half, 4, 0, 2, 2, kWhite)->SetOpacity(0.5f);   // 25 %
  AddRect(*half, 8, 0, 2, 2, kWhite)->SetOpacity(-1.0f);  // 0
  AddRect(*half, 12, 0, 2, 2, 0x80FFFFFF);                // the colour's own alpha too: 25 %
  const Bitmap& f = s.Render();
  EXPECT_NEAR(Channel(f.At(0, 0), 8), 128, 1);
  EXPECT_NEAR(Channel(f.At(4, 0), 8), 64, 1);
  EXPECT_EQ(f.At(8, 0), kBlack);
  EXPECT_NEAR(Channel(f.At(12, 0), 8), 64, 1);
  EXPECT_EQ(Channel(f.At(0, 0), 24), 255);
}

TEST(RenderTest, HiddenControlHidesItsSubtree) {
  Scene s;
  auto* parent = AddRect(s.form, 0, 0, 4, 4, kRed);
  parent->Visible = false;
  // The child lies wholly outside its parent's box, so a black pixel there comes from the hidden
  // parent and not from being covered or cut off.
  AddRect(*parent, 5, 5, 4, 4, kGreen);
  const Bitmap& f = s.Render();
  EXPECT_EQ(f.At(1, 1), kBlack);
  EXPECT_EQ(f.At(6, 6), kBlack);
}

TEST(RenderTest, LaterChildrenDrawOverAndBringToFrontReorders) {
  Scene s;
  auto* red = AddRect(s.form, 0, 0, 4, 4, kRed);
  AddRect(s.form, 2, 2, 4, 4, kBlue);
  EXPECT_EQ(s.Render().At(3, 3), kBlue);
  red->BringToFront();
  EXPECT_EQ(s.Render().At(3, 3), kRed);
  // The frame now holds the second drawing; (5, 5) is outside the red square, so blue must still
  // be there.
  EXPECT_EQ(s.frame.At(5, 5), kBlue);
}

TEST(RenderTest, ImageFitsProportionallyAndCentres) {
  Scene s;
  auto* image = s.form.Make<Image>();
  image->Position = {2, 2};
  image->Width = 8;
  image->Height = 8;
  image->Picture = Picture(2, 1, {kRed, kGreen});  // scale 4: 8 x 4, 2 units down
  const Bitmap& f = s.Render();
  EXPECT_EQ(f.At(2, 3), kBlack);
  // The smaller of 8 / 2 and 8 / 1 is the scale, 4. The 8 x 4 picture leaves 4 rows free, 2 above
  // and 2 below, so it covers y 4 to 7, with red in x 2 to 5 and green in 6 to 9.
  EXPECT_EQ(f.At(2, 4), kRed);
  EXPECT_EQ(f.At(5, 7), kRed);
  EXPECT_EQ(f.At(6, 7), kGreen);
  EXPECT_EQ(f.At(9, 7), kGreen);
  EXPECT_EQ(f.At(9, 8), kBlack);
}

TEST(RenderTest, LabelTextIsPlacedAtItsCornerInWindowPixels) {
  Scene s;
  auto* zone = s.form.Make<Layout>();
  zone->Scale = {2, 2};
  auto* label = zone->Make<Label>();
  label->Position = {3, 4};
  label->Width = 2;
  label->Height = 1;
  label->Text = "x";
  label->Color = kGreen;
  // Had the rasterizer been asked for this label, it would have painted red over the top-left 4 x
  // 4 pixels, which the check at (1, 1) would show.
  auto* empty = zone->Make<Label>();  // no text: nothing asked, nothing drawn
  empty->Width = 2;
  empty->Height = 2;
  empty->Color = kRed;
  const Bitmap& f = s.Render();
  // The corner (3, 4) and the size 2 x 1 are doubled, so the box covers x 6 to 9 and y 8 to 9.
  EXPECT_EQ(f.At(6, 8), kGreen);
  EXPECT_EQ(f.At(9, 9), kGreen);
  EXPECT_EQ(f.At(10, 9), kBlack);
  EXPECT_EQ(f.At(6, 10), kBlack);
  EXPECT_EQ(f.At(1, 1), kBlack);
}

// The halo rings the ink out to its width (in the label's units), corners
// rounded, and lies under the text; a clear halo colour draws none.
TEST(RenderTest, LabelHaloRingsTheInkAndStaysUnderIt) {
  Scene s(30, 30);
  auto* zone = s.form.Make<Layout>();
  zone->Scale = {2, 2};
  auto* label = zone->Make<Label>();
  label->Position = {5, 5};  // window pixels 10..13 x 10..11
  label->Width = 2;
  label->Height = 1;
  label->Text = "x";
  label->Color = kGreen;
  label->HaloColor = kWhite;
  label->HaloWidth = 1;  // two window pixels
  const Bitmap& f = s.Render();
  EXPECT_EQ(f.At(10, 10), kGreen);
  EXPECT_EQ(f.At(13, 11), kGreen);
  constexpr Pixel kHalf = 0xFF808080;  // the halo's soft edge, half over the black
  const struct {
    int x, y;
    Pixel expected;
  } ring[] = {
      {9, 10, kWhite},  {8, 10, kHalf},  {7, 10, kBlack},   // left: full, then fading at two pixels
      {14, 11, kWhite}, {15, 11, kHalf}, {16, 11, kBlack},  // right
      {11, 9, kWhite},  {11, 8, kHalf},  {11, 7, kBlack},   // above
      {12, 12, kWhite}, {12, 13, kHalf}, {12, 14, kBlack},  // below
      {9, 9, kWhite},   {8, 8, kBlack},                     // a corner, rounded
  };
  for (const auto& [x, y, expected] : ring) EXPECT_EQ(f.At(x, y), expected) << x << "," << y;

  label->HaloColor = 0x00FFFFFF;
  const Bitmap& plain = s.Render();
  EXPECT_EQ(plain.At(9, 10), kBlack);
  EXPECT_EQ(plain.At(10, 10), kGreen);
}

TEST(RenderTest, HaloBlendsUnderSoftInkAndGrowsThePicture) {
  Bitmap glyphs(3, 1);
  glyphs.Set(1, 0, 0x80FF0000);  // half-covered red
  const Bitmap out = compositor::AddHalo(glyphs, kBlack, 2);
  ASSERT_EQ(out.Width(), 7);
  ASSERT_EQ(out.Height(), 5);
  EXPECT_EQ(out.At(4, 2), kBlack);                 // the halo, full where nothing covers it
  EXPECT_EQ(out.At(3, 2) >> 24, 0xFFu);            // under half ink: opaque,
  EXPECT_NEAR(Channel(out.At(3, 2), 16), 128, 1);  // half red, half black
  EXPECT_EQ(out.At(0, 0), 0u);                     // beyond the rounded corner
  EXPECT_EQ(compositor::AddHalo(glyphs, 0x00000000, 2), glyphs);
  EXPECT_EQ(compositor::AddHalo(glyphs, kBlack, 0), glyphs);
}

TEST(RenderTest, RoundedPanelLeavesItsCornersOut) {
  Scene s(60, 40);
  auto* panel = AddRect(s.form, 5, 5, 50, 30, 0xFF292929);
  panel->Stroke = {BrushKind::Solid, kWhite, 3};
  panel->XRadius = 10;
  panel->YRadius = 10;
  const Bitmap& f = s.Render();
  EXPECT_EQ(f.At(30, 20), 0xFF292929);
  EXPECT_EQ(f.At(30, 5), kWhite);  // the band along the top edge
  EXPECT_EQ(f.At(5, 20), kWhite);
  EXPECT_EQ(f.At(5, 5), kBlack);  // outside the rounded corner
  // The pixel's centre is about 12.0 from the corner's centre (15, 15), just past the radius of 10
  // plus half the band, 11.5.
  EXPECT_EQ(f.At(6, 6), kBlack);
}

// Random tiled strips, tiles and pictures (as labels are drawn) at whole and fractional scales and
// positions, with opaque, clear, on-off and partial alpha: the fast paths, and
// frames started from the pixels kept from the frame before, must give exactly
// the pixels of the general per-pixel sampling.
TEST(RenderTest, FastPathsGiveTheGeneralPathsPixels) {
  // The fixed seed makes a failing scene number reproducible from run to run.
  std::mt19937 random(8);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Gives multiples of 0.5 from 0 to (n - 1) / 2; half(5), for instance, ranges from 0 to 2.
  auto half = [&pick](int n) { return static_cast<float>(pick(n)) * 0.5f; };
  auto randomPicture = [&] {
    Bitmap b(1 + pick(24), 1 + pick(12));
    // Opaque, on-off alpha, any alpha, on-off with whole clear rows, clear sides.
    const int kind = pick(5);
    for (int y = 0; y < b.Height(); ++y) {
      for (int x = 0; x < b.Width(); ++x) {
        const Pixel rgb = random() & 0xFFFFFFu;
        Pixel alpha = 255;
        // Kind 3 takes its rows in threes: the first opaque, the second wholly clear by the line
        // for y % 3 == 1, the third on-off at random.
        if (kind == 1 || (kind == 3 && y % 3 != 0)) alpha = pick(2) ? 255 : 0;
        if (kind == 2) alpha = pick(3) == 0 ? random() & 0xFF : (pick(2) ? 255 : 0);
        if (kind == 3 && y % 3 == 1) alpha = 0;
        // Only the middle third is opaque: at width 9, columns 3 to 5. At width 1 the whole
        // picture is clear, which is a case worth drawing too.
        if (kind == 4) alpha = x < b.Width() / 3 || x >= 2 * b.Width() / 3 ? 0 : 255;
        b.Set(x, y, alpha << 24 | rgb);
      }
    }
    return b;
  };
  const float scales[] = {1, 2, 3, 4, 0.5f, 1.5f, 0.75f};
  for (int scene = 0; scene < 300; ++scene) {
    Scene s(97, 61);
    auto* zone = s.form.Make<Layout>();
    // Only the first four scales, the whole ones, are picked for the zone; fractional ones come
    // from the rectangles' own scales below.
    const float zoneScale = scales[pick(4)];
    zone->Scale = {zoneScale, zoneScale};
    // Some scenes far out, as in a very long level: whole-number mapping has
    // limits, and past them the floating-point one must take over unseen.
    const float far = pick(6) == 0 ? 4194300.0f : 0.0f;
    // The zone moves left by as much as its children are moved right, so the controls still land
    // in or near the window. The distance is close to 2^22, where a float still holds halves
    // exactly.
    zone->Position = {half(5) - 1 - far * zoneScale, half(5) / 2};
    for (int n = 1 + pick(6); n > 0; --n) {
      // A quarter of the positions fall on odd fractions, the others on half units.
      const float x = far + (pick(4) == 0 ? static_cast<float>(random() % 4000) / 97.0f - 10 : half(40) - 10);
      const float y = pick(4) == 0 ? static_cast<float>(random() % 4000) / 131.0f - 5 : half(30) - 5;
      if (pick(4) == 0) {
        auto* image = zone->Make<Image>();
        image->Position = {x, y};
        image->Width = static_cast<float>(1 + pick(50));
        image->Height = static_cast<float>(1 + pick(30));
        image->Picture = randomPicture();
        if (pick(3) == 0) image->SetOpacity(0.6f);
        continue;
      }
      auto* r = AddRect(*zone, x, y, static_cast<float>(1 + pick(120)), static_cast<float>(1 + pick(40)), 0);
      if (pick(5) == 0) {  // a panel: rounded, see-through, sometimes outlined
        // Alpha runs from 0x40 to 0xFF, so a panel is never fully clear.
        r->Fill.Color = (0x40u + static_cast<Pixel>(pick(0xC0))) << 24 | (random() & 0xFFFFFFu);
        r->XRadius = half(20);
        r->YRadius = half(20);
        if (pick(3) == 0) {
          r->Stroke.Kind = BrushKind::Solid;
          r->Stroke.Thickness = 1 + half(4);
          r->Stroke.Color = 0xFF000000u | (random() & 0xFFFFFFu);
        }
        if (pick(4) == 0) r->RotationAngle = static_cast<float>(pick(360));
        continue;
      }
      r->Fill.Kind = BrushKind::Bitmap;
      r->Fill.Bitmap = randomPicture();
      const float scale = scales[pick(7)];
      // One rectangle in three, on average, draws its vertical scale separately, so the two axes
      // can differ.
      r->Scale = {scale, pick(3) == 0 ? scales[pick(7)] : scale};
      if (pick(4) == 0) r->SetOpacity(0.5f);
    }
    SetRenderFastPaths(false);
    // This must be a copy: the later calls draw into the same frame, and a reference would compare
    // the frame with itself.
    const Bitmap general = s.Render();
    SetRenderFastPaths(true);
    const Bitmap fast = s.Render();
    ASSERT_TRUE(fast == general) << "scene " << scene;
    // The same frame again comes from the pixels kept from the last one.
    const Bitmap again = s.Render();
    ASSERT_TRUE(again == general) << "scene " << scene << ", drawn again";
    // The last control moving: the frames start from the kept pixels of the others.
    auto* moved = static_cast<Control*>(zone->Child(zone->ChildCount() - 1));
    for (int step = 0; step < 3; ++step) {
      // At zone scale 1 or 3 this is not a whole number of pixels, so the steps also change how
      // the control falls on the pixel grid.
      moved->Position.X += 1.5f;
      const Bitmap after = s.Render();
      SetRenderFastPaths(false);
      // The fast frame was copied first, because the general drawing made here overwrites the
      // scene's frame.
      ASSERT_TRUE(after == s.Render()) << "scene " << scene << ", one control moved " << step + 1 << " times";
      // The switch outlives the scene, so it is turned back on for the next step and for whatever
      // is drawn afterwards.
      SetRenderFastPaths(true);
    }
  }
}

// ---- PNG files ----

std::string LoadError(const std::string& path) {
  try {
    LoadBitmapFromFile(path);
  } catch (const EVornError& e) {
    return e.what();
  }
  // This text differs from the expected message, so a file that loads by mistake fails the
  // comparison.
  return "no error";
}

TEST(PngTest, RefusedFilesNameThePathAsGiven) {
  for (const std::string path :
       {".\\fixtures\\render\\missing.png", ".\\fixtures\\nowhere\\tiny.png", ".\\fixtures\\render\\not-a-png.png",
        ".\\fixtures\\render\\huge-header.png", ".\\fixtures\\render\\zero-width.png",
        ".\\fixtures\\render\\broken-data.png", ".\\fixtures\\render", "..\\tests\\fixtures\\render\\tiny.png",
        "fixtures/../fixtures/render/tiny.png", "/etc/passwd", ""}) {
    EXPECT_EQ(LoadError(path), "Le chargement du bitmap a échoué (" + path + ").");
  }
}

TEST(PngTest, LoadsStraightAlphaPixels) {
  const Bitmap b = LoadBitmapFromFile(".\\fixtures\\render\\tiny.png");
  ASSERT_EQ(b.Width(), 2);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(b.At(0, 0), 0xFFFF0000);
  // Half-transparent green keeps its full 0xFF; premultiplied alpha would have brought it down to
  // 0x80.
  EXPECT_EQ(b.At(1, 0), 0x8000FF00);
  EXPECT_EQ(b.At(0, 1), 0xFF0000FF);
  // Only the alpha is checked, so the colour stored under a clear pixel is left open.
  EXPECT_EQ(b.At(1, 1) >> 24, 0u);
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector
  // and no error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PngTest, SaveThenLoadGivesTheSamePixels) {
  const Bitmap original = Picture(3, 2, {0xFF102030, 0x80FF8000, 0xFFFFFFFF, 0x01020304, 0xFF000000, 0xC0ABCDEF});
  // Named for this process: another run's round trip may be on the machine too.
  const std::string name = "vorn-render-roundtrip-" + std::to_string(::getpid()) + ".png";
  const auto path = std::filesystem::temp_directory_path() / name;
  ASSERT_NO_THROW(SaveBitmapToPng(original, path.string()));
  const auto bytes = ReadBytes(path);
  EXPECT_EQ(LoadBitmapFromMemory(bytes, "memoire"), original);
  // A write that fails leaves the file it would have replaced as it was, and nothing beside it.
  EXPECT_THROW(SaveBitmapToPng(Bitmap(), path.string()), EVornError);
  EXPECT_EQ(ReadBytes(path), bytes);
  std::filesystem::remove(path);
  EXPECT_THROW(SaveBitmapToPng(original, "/nonexistent-folder/x.png"), EVornError);
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    EXPECT_EQ(entry.path().filename().string().rfind(name, 0), std::string::npos) << entry.path();
}

TEST(PngTest, MemoryLoaderChecksTheHeaderToo) {
  const auto huge = ReadBytes("fixtures/render/huge-header.png");
  // The first four bytes of a PNG signature and nothing more, so there is no header to read.
  const std::vector<unsigned char> tooShort = {0x89, 'P', 'N', 'G'};
  for (const auto& bytes : {huge, tooShort, std::vector<unsigned char>{}}) {
    try {
      LoadBitmapFromMemory(bytes, "intégré.png");
      // Reached only when the loader does not throw; otherwise control goes straight to the
      // handler.
      ADD_FAILURE() << "accepted";
    } catch (const EVornError& e) {
      // The name passed with the bytes takes the place of the path in the message.
      EXPECT_STREQ(e.what(), "Le chargement du bitmap a échoué (intégré.png).");
    }
  }
}

// ---- Fonts ----

TEST(FontsTest, RendersInkedTextInsideTheScaledBox) {
  auto text = CreateTextRasterizer();
  Label label;
  label.Width = 100;
  label.Height = 30;
  label.Text = "Vorn";
  label.Font.Size = 16;
  label.Font.Bold = true;
  label.Color = 0xFFF83E3E;
  label.HorzAlign = TextAlign::Center;
  const Bitmap b = text->RenderLabel(label, 2);
  ASSERT_EQ(b.Width(), 200);
  ASSERT_EQ(b.Height(), 60);
  int minX = 200, maxX = -1;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      if ((b.At(x, y) >> 24) < 128) continue;
      EXPECT_EQ(b.At(x, y) & 0xFFFFFF, 0xF83E3Eu);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  }
  ASSERT_GE(maxX, 0) << "no ink";
  EXPECT_NEAR((minX + maxX) / 2.0, 100, 4);  // centred

  label.Text.clear();
  const Bitmap empty = text->RenderLabel(label, 1);
  EXPECT_EQ(empty, Bitmap(100, 30));
}

// A line too wide for its box: cut at the leading side as it is, whole and
// just inside the box when it may shrink; a line that fits keeps its size.
TEST(FontsTest, ShrinkToFitDrawsTheWholeLineInsideTheBox) {
  auto text = CreateTextRasterizer();
  Label label;
  label.Width = 118;
  label.Height = 34;
  label.Text = "Mon premier niveau";
  label.Font.Size = 20;
  label.Font.Black = true;
  label.HorzAlign = TextAlign::Trailing;
  const auto inkColumns = [](const Bitmap& b) { return b.InkColumns(); };

  const auto [cutFirst, cutEnd] = inkColumns(text->RenderLabel(label, 1));
  EXPECT_EQ(cutFirst, 0) << "the long line was expected to overflow its box";

  label.ShrinkToFit = true;
  const auto [first, end] = inkColumns(text->RenderLabel(label, 1));
  EXPECT_GT(first, 0);
  EXPECT_LE(end, 118);
  EXPECT_GT(end - first, 118 * 3 / 4) << "shrunk more than needed";

  label.Text = "Forêt";
  const Bitmap shortLine = text->RenderLabel(label, 1);
  label.ShrinkToFit = false;
  EXPECT_EQ(shortLine, text->RenderLabel(label, 1));
}

// ---- Window ----

TEST(WindowTest, TheScaleIsTheLargestThatTheScreenHolds) {
  const struct {
    int wanted, roomWidth, roomHeight, scale;
  } cases[] = {
      {8, 1920, 1080, 2},  // 1600 x 896 fits, 2400 x 1344 does not
      {8, 1920, 1040, 2},  // less a panel
      {2, 3840, 2160, 2},  // what fits is not forced on a player who asked less
      {8, 3840, 2160, 4},  // width 3200 fits, height 1792 fits
      {3, 800, 448, 1},    // exactly one window
      {4, 640, 480, 1},    // a screen smaller than the game: the game's own size still
      {0, 1920, 1080, 1},  // no wish: 1
      {8, 0, 0, 8},        // the screen unknown: as asked
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::LargestScaleWithin(c.wanted, kWindowWidth, kWindowHeight, c.roomWidth, c.roomHeight), c.scale)
        << c.wanted << " in " << c.roomWidth << "x" << c.roomHeight;
}

// ---- Keys ----

TEST(KeysTest, MapsKeysAsTheGameExpects) {
  struct Case {
    RawKey raw;
    GameKey want;
  };
  // The first value of GameKey is a key code, the second a character, and at most one of them is
  // set. Arrows give their code whatever the modifiers. Ctrl or Alt turns a letter into its
  // capital's code, so Ctrl with q gives 'Q' and no character, while Ctrl with 1 gives nothing.
  // Shift and Caps Lock cancel each other out.
  const Case cases[] = {
      {{.arrow = kKeyLeft}, GameKey{37, 0}},
      {{.arrow = kKeyDown, .shift = true, .ctrl = true}, GameKey{40, 0}},
      {{.sym = U'd', .scancodeLetter = 'd'}, GameKey{0, u'd'}},
      {{.sym = U'd', .scancodeLetter = 'd', .shift = true}, GameKey{0, u'D'}},
      {{.sym = U'd', .scancodeLetter = 'd', .capsLock = true}, GameKey{0, u'D'}},
      {{.sym = U'd', .scancodeLetter = 'd', .shift = true, .capsLock = true}, GameKey{0, u'd'}},
      {{.sym = U'q', .scancodeLetter = 'a'}, GameKey{0, u'q'}},  // AZERTY: the layout wins
      {{.sym = U'ф', .scancodeLetter = 'a'}, GameKey{0, u'a'}},  // Cyrillic: the position
      {{.sym = U' '}, GameKey{0, u' '}},
      {{.sym = U'q', .scancodeLetter = 'a', .ctrl = true}, GameKey{'Q', 0}},
      {{.sym = U's', .scancodeLetter = 's', .shift = true, .alt = true}, GameKey{'S', 0}},
      {{.sym = U' ', .ctrl = true}, GameKey{32, 0}},
      // Keys of no use to the game still arrive, so that their release counts.
      {{.sym = U',', .scancodeLetter = 'm'}, GameKey{0, u','}},  // AZERTY's comma
      {{.sym = U'1'}, GameKey{0, u'1'}},
      {{.sym = U'é'}, GameKey{0, u'é'}},
      {{.sym = U'1', .ctrl = true}, GameKey{}},
      {{}, GameKey{}},  // Shift, Escape, F1...
  };
  for (const auto& c : cases) {
    // The symbol is printed as a number, so a failing row can be told by its code point.
    EXPECT_EQ(MapKey(c.raw), c.want) << static_cast<std::uint32_t>(c.raw.sym) << " " << c.raw.scancodeLetter;
  }
}

}  // namespace
}  // namespace vorn::testing
