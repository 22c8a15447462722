// Cost of compositing one frame shaped like the game's: parallax strips tiled
// across the play area at scale 2, a hundred small tiles, the player and the HUD.
#include <benchmark/benchmark.h>

#include "engine/play_field.h"
#include "engine/render/render.h"
#include "platform/fonts.h"
#include "platform/window.h"

namespace {

using namespace vorn;

// A 32 x 32 picture: an opaque checker when `solid`, else a sparse one with holes.
Bitmap Pattern(Pixel a, Pixel b, bool solid) {
  Bitmap bmp(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The checker has cells of 4 x 4 pixels: pixel (5, 2) lies in cell (1, 0), whose odd sum
      // picks b, and (5, 6) in cell (1, 1), whose even sum picks a.
      const bool even = ((x / 4) + (y / 4)) % 2 == 0;
      // About a third of the pixels, along diagonals, are never set: (1, 2) is skipped, (1, 1) is
      // not.
      if (!solid && (x + y) % 3 == 0) continue;
      bmp.Set(x, y, even ? a : b);
    }
  }
  return bmp;
}

Rectangle* Tiled(Component& parent, float x, float y, float w, float h, const Bitmap& picture) {
  auto* r = parent.Make<Rectangle>();
  r->Position = {x, y};
  r->Width = w;
  r->Height = h;
  // Without a stroke, only the bitmap fill is drawn.
  r->Stroke.Kind = BrushKind::None;
  r->Fill.Kind = BrushKind::Bitmap;
  r->Fill.Bitmap = picture;
  return r;
}

Label* Text(Component& parent, float x, float y, float w, float h, const char* text, float size, Pixel color) {
  auto* l = parent.Make<Label>();
  l->Position = {x, y};
  l->Width = w;
  l->Height = h;
  l->Text = std::string(text);  // not from const char*: GCC 12 warns falsely there (-Wrestrict)
  l->Font.Size = size;
  l->Font.Bold = true;
  l->Color = color;
  return l;
}

// Builds the scene under two roots: zone, scaled by kPlayFieldScale, and message, which hangs on
// the form itself and so is measured in window pixels.
void BuildGameLikeScene(Form& form, bool withMessage) {
  auto* zone = form.Make<Layout>();
  zone->Width = kPlayFieldWidth;
  zone->Height = kPlayFieldHeight;
  zone->Scale = {kPlayFieldScale, kPlayFieldScale};
  // The strips start left of the field at fractional positions, as a scrolled level would: at
  // scale 2, -37.5 is 75 pixels out.
  Tiled(*zone, -37.5f, 0, 2000, kPlayFieldHeight, Pattern(0xFF20304A, 0xFF283A58, true));
  Tiled(*zone, -18.5f, 96, 2000, 128, Pattern(0xFF2E5E3A, 0xFF3A7248, false));
  auto* level = zone->Make<Layout>();
  level->Position = {-75, 0};
  level->Width = 2000;
  level->Height = kPlayFieldHeight;
  const Bitmap tile = Pattern(0xFF7A5230, 0xFF8C6038, false);
  // Four rows of 25 tiles, 16 apart: tile 26 falls in column 1, row 1, at (76, 136). With the
  // level at -75, the first column starts at -15 and is cut by the left edge.
  for (int i = 0; i < 100; ++i) {
    auto* t =
        Tiled(*level, static_cast<float>(60 + (i % 25) * 16), static_cast<float>(120 + (i / 25) * 16), 16, 16, tile);
    // Five tiles (0, 20, 40, 60 and 80) are turned, so the frame also pays for rotated bitmaps.
    if (i % 20 == 0) t->RotationAngle = 30;
  }
  Tiled(*zone, 1, 75, 32, 32, Pattern(0xFFE08030, 0x00000000, false));
  Tiled(*zone, -9.5f, 190, 2000, 34, Pattern(0xFF1A2A1A, 0x00000000, false));
  auto* hud = zone->Make<Layout>();
  hud->Position = {2.5f, 2.5f};
  hud->Width = 795;
  hud->Height = 75;
  // Half scale inside the zone's scale of 2 brings the HUD back to one unit per pixel: it starts
  // at pixel 5 and its 795 units end at 800.
  hud->Scale = {0.5f, 0.5f};
  Text(*hud, 34, 0, 633, 28, "3", 16, 0xFF000000);
  Text(*hud, 34, 28, 633, 24, "12", 16, 0xFF000000);
  Text(*hud, 34, 52, 633, 24, "2 / 5", 16, 0xFF000000);
  auto* clock = Text(*hud, 667, 5, 118, 36, "01:07", 22, 0xFFF83E3E);
  clock->HorzAlign = TextAlign::Trailing;
  clock->VertAlign = TextAlign::Leading;
  clock->Font.Italic = true;
  auto* title = Text(*hud, 667, 41, 118, 34, "La forêt", 20, 0xFF1160D1);
  title->HorzAlign = TextAlign::Trailing;
  title->Font.Black = true;
  auto* icon = hud->Make<Image>();
  icon->Position = {5, 0};
  icon->Width = 24;
  icon->Height = 28;
  icon->Picture = Pattern(0xFFE07020, 0xFFFFFFFF, true);

  auto* message = form.Make<Layout>();
  // Centred in the 800 x 448 window: (800 - 314) / 2 = 243 and (448 - 125) / 2 = 161.5.
  message->Position = {243, 161.5f};
  message->Width = 314;
  message->Height = 125;
  message->SetOpacity(0.8f);
  // The message is built in both cases, so the two runs hold the same components and differ only
  // in what is shown.
  message->Visible = withMessage;
  auto* panel = message->Make<Rectangle>();
  panel->Width = 314;
  panel->Height = 125;
  panel->Fill.Color = 0xFF292929;
  panel->Stroke = {BrushKind::Solid, 0xFF000000, 3};
  panel->XRadius = 10;
  panel->YRadius = 10;
  auto* info = Text(*message, 10, 10, 294, 105, "Bravo !\r\nVous avez ramassé toutes les pierres et fini le niveau.",
                    12, 0xFFFFFFFF);
  // Text() makes each label bold, which has to be undone here.
  info->Font.Bold = false;
  info->HorzAlign = TextAlign::Center;
  info->WordWrap = true;
}

void BM_RenderGameFrame(benchmark::State& state) {
  Form form;
  BuildGameLikeScene(form, state.range(0) != 0);
  auto text = CreateTextRasterizer();
  Bitmap frame;
  RenderScene(form, frame, *text);  // fonts opened, labels cached
  for (auto _ : state) {
    RenderScene(form, frame, *text);
    benchmark::DoNotOptimize(frame.Data());
  }
}
// Argument 0 hides the message, 1 shows it.
BENCHMARK(BM_RenderGameFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
