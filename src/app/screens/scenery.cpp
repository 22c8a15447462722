// Backdrops built from a level's own pictures, read through a form that is
// built and gone before any clock event runs: the game under way never sees it.
#include "app/screens/scenery.h"

#include <algorithm>
#include <cmath>

#include "app/level_tools.h"
#include "engine/play_field.h"
#include "form/game_form.h"

namespace vorn {

namespace {

// A level's form serves here as a source of pictures. The constructor loads one, places a
// picture-filled band under the parent for each strip it picks, and keeps only what DriftTo needs
// to shift those bands; the form dies with the constructor's scope. DriftTo works from an absolute
// time, so its calls may skip or repeat moments. LevelThumbnail takes another path: it draws the
// whole map, folds it when that shows it larger, then averages it down to the box.
constexpr float kDriftPixelsPerSecond = 40;  // of the play field, for a strip of rate 1
constexpr Pixel kNightSky = 0xFF1B2333;

std::unique_ptr<TForm1> QuietForm(const std::string& levelPath) {
  try {
    return TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, 0u, levelPath, nullptr, false});
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

Scenery::Scenery(Component* parent, const std::string& levelPath) {
  Rectangle* sky = Place<Rectangle>(parent, "", 0, 0, kWindowWidth, kWindowHeight);
  sky->Fill.Color = kNightSky;
  sky->Stroke.Kind = BrushKind::None;
  Layout* field = Place<Layout>(parent, "", 0, 0, kPlayFieldWidth, kPlayFieldHeight);
  field->Scale = {kPlayFieldScale, kPlayFieldScale};
  // The sky and the field are placed before the load, so a failure leaves them standing with no
  // strips, and DriftTo then returns false.
  const std::unique_ptr<TForm1> form = QuietForm(levelPath);
  if (!form) return;
  // The strips behind the level; those in front would hide the menus, unless
  // the level has no other.
  std::vector<TScrolling*> chosen;
  for (std::size_t i = 0; i < form->layZoneJeu->ChildCount(); ++i) {
    Component* child = form->layZoneJeu->Child(i);
    if (child == form->layNiveau && !chosen.empty()) break;
    if (auto* strip = dynamic_cast<TScrolling*>(child)) chosen.push_back(strip);
  }
  for (TScrolling* strip : chosen) {
    if (!strip || strip->Rectangle()->Fill.Bitmap.IsEmpty()) continue;
    const Bitmap& picture = strip->Rectangle()->Fill.Bitmap;
    Layout* holder = Place<Layout>(field, "", 0, strip->Position.Y, kPlayFieldWidth, strip->Height);
    holder->Scale = strip->Scale;
    Rectangle* band = Place<Rectangle>(holder, "", 0, 0, 0, strip->Rectangle()->Height);
    band->Fill.Kind = BrushKind::Bitmap;
    band->Fill.Bitmap = picture;
    band->Stroke.Kind = BrushKind::None;
    const float scale = std::max(strip->Scale.X, 0.01f);
    // The holder's scale multiplies the band, so the field's width is divided by it: at scale 2,
    // half the field plus one picture. The extra picture fills the right edge while the band is
    // shifted left by up to a period less one.
    band->Width = static_cast<float>(kPlayFieldWidth) / scale + static_cast<float>(picture.Width());
    strips_.push_back({band, strip->Vitesse(), std::max(1, picture.Width()), -1});
  }
  DriftTo(0);
}

bool Scenery::DriftTo(std::int64_t ms) {
  bool moved = false;
  for (Strip& s : strips_) {
    // At 1500 ms and rate 0.5 this is 30 pixels; with a period of 24 the offset is 6 and the band
    // goes to -6. The sign of the rate is dropped, so strips move left only.
    const double travelled = static_cast<double>(ms) / 1000.0 * kDriftPixelsPerSecond * std::fabs(s.rate);
    const int offset = static_cast<int>(std::fmod(std::floor(travelled), static_cast<double>(s.period)));
    if (offset == s.shown) continue;
    s.shown = offset;
    s.rectangle->Position.X = static_cast<float>(-offset);
    moved = true;
  }
  return moved;
}

Bitmap Shrink(const Bitmap& picture, int width, int height) {
  if (picture.IsEmpty() || width <= 0 || height <= 0) return {};
  const double fit =
      std::min({1.0, static_cast<double>(width) / picture.Width(), static_cast<double>(height) / picture.Height()});
  // One scale serves both sides and never exceeds 1: 400 x 100 into 200 x 200 gives 200 x 50. The
  // floor of 1 keeps a very thin picture from vanishing.
  const int w = std::max(1, static_cast<int>(picture.Width() * fit));
  const int h = std::max(1, static_cast<int>(picture.Height() * fit));
  Bitmap out(w, h);
  for (int y = 0; y < h; ++y) {
    // Source rows are shared out without gap or overlap: 5 rows onto 2 give 0-1 and 2-4.
    const int y0 = y * picture.Height() / h, y1 = std::max(y0 + 1, (y + 1) * picture.Height() / h);
    for (int x = 0; x < w; ++x) {
      const int x0 = x * picture.Width() / w, x1 = std::max(x0 + 1, (x + 1) * picture.Width() / w);
      std::uint64_t sum[4] = {};
      for (int sy = y0; sy < y1; ++sy) {
        const Pixel* row = picture.Row(sy);
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += (row[sx] >> (8 * c)) & 0xFF;
      }
      const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
      Pixel p = 0;
      // Adding half of n rounds to nearest: a sum of 511 over 4 pixels gives 128, not 127.
      for (int c = 0; c < 4; ++c) p |= static_cast<Pixel>((sum[c] + n / 2) / n) << (8 * c);
      out.Set(x, y, p);
    }
  }
  return out;
}

// A long level's map cut into rows laid one under the other, as many as make
// it largest in `width` x `height`: a long strip is seen better folded.
Bitmap Fold(const Bitmap& map, int width, int height) {
  constexpr int kGap = 4;
  int bestRows = 1;
  double bestScale = 0;
  for (int rows = 1; rows <= 4; ++rows) {
    const double w = std::ceil(static_cast<double>(map.Width()) / rows);
    const double h = static_cast<double>(map.Height()) * rows + kGap * (rows - 1);
    const double scale = std::min(width / w, height / h);
    // Another row must gain over 5 %, so near ties keep fewer rows. A 4000 x 100 map in 400 x 300
    // scores 0.1, 0.2, 0.3 and 0.4, and takes four.
    if (scale > bestScale * 1.05) bestScale = scale, bestRows = rows;
  }
  if (bestRows == 1) return map;
  const int rowWidth = (map.Width() + bestRows - 1) / bestRows;
  Bitmap folded(rowWidth, map.Height() * bestRows + kGap * (bestRows - 1));
  for (int r = 0; r < bestRows; ++r)
    folded.CopyRect(map, r * rowWidth, 0, rowWidth, map.Height(), 0, r * (map.Height() + kGap));
  return folded;
}

Bitmap LevelThumbnail(const std::string& levelPath, int width, int height) {
  const std::unique_ptr<TForm1> form = QuietForm(levelPath);
  if (!form) return {};
  try {
    return Shrink(Fold(DrawLevelMap(*form), width, height), width, height);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace vorn
