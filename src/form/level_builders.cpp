// The four builders that turn the map strings into the level's rectangles
// (decor, platforms, bonuses, enemies), and tile cutting from the tile sheet.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/runtime.h"
#include "base/wrapping.h"
#include "form/game_form.h"
#include "level/image_utils.h"
#include "level/level_format.h"
#include "platform/pictures.h"

namespace vorn {

namespace {

// Where a rectangle's sprite strip shows its current frame.
const char* const kFrameTarget = "fill.Bitmap.bitmap";

// A new rectangle named after its entry, last child of its container.
Rectangle* NewRectangle(Rectangle* container, const char* prefix, std::size_t i) {
  Rectangle* rectangle = container->AddChild(std::make_unique<Rectangle>());
  rectangle->Name = prefix + std::to_string(i);
  rectangle->Fill.Kind = BrushKind::Bitmap;
  return rectangle;
}

// X is the integer column product plus the kind's offset; Y is the integer row
// product less the height, in floating point, plus the kind's offset.
void Place(Rectangle* rectangle, const PiecePlace& place, const MapEntry& entry, std::int32_t tileSize) {
  rectangle->Position.X = static_cast<float>(WrappingAdd(WrappingMultiply(entry.column, tileSize), place.x));
  rectangle->Position.Y =
      static_cast<float>(static_cast<double>(WrappingMultiply(entry.row, tileSize)) - rectangle->Height + place.y);
}

// A built rectangle takes the size of its picture, a transparent outline of
// its kind's sort, and its place.
void Settle(Rectangle* rectangle, BrushKind stroke, const PiecePlace& place, const MapEntry& entry,
            std::int32_t tileSize) {
  rectangle->Width = static_cast<float>(rectangle->Fill.Bitmap.Width());
  rectangle->Height = static_cast<float>(rectangle->Fill.Bitmap.Height());
  rectangle->Stroke.Kind = stroke;
  rectangle->Stroke.Color = 0;
  rectangle->Stroke.Thickness = 1;
  Place(rectangle, place, entry, tileSize);
}

std::uint64_t Pixels(int width, int height) {
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}
std::uint64_t Pixels(const Bitmap& picture) { return Pixels(picture.Width(), picture.Height()); }

// Each builder walks its map string alike: entry by entry, in order, each one
// a new rectangle named after it, last child of its container. An entry that
// fails stops the builder there, its rectangle left with what it had received.
template <class Build>
void BuildEntries(const std::string& mapString, const LevelKey& map, Rectangle* container, const char* prefix,
                  const Build& build) {
  const std::vector<std::string> entries = MapEntries(mapString, map);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MapEntry entry = ReadMapEntry(entries[i], i, map);
    build(i, entry, NewRectangle(container, prefix, i));
  }
}

}  // namespace

void TForm1::CountPixels(std::uint64_t pixels, const std::string& where) {
  SpendLevelPixels(levelPixels_, pixels, where);
}

PixelCheck TForm1::PixelBudget(const std::string& image) {
  return [this, image](int width, int height) { CountPixels(Pixels(width, height), ForPicture(image)); };
}

void TForm1::construireDecor(const std::string& text) {
  const LevelKey& map = keys::niveau::decor;
  BuildEntries(text, map, recDecor, "decor", [&](std::size_t i, const MapEntry& entry, Rectangle* rectangle) {
    if (IsTileReference(entry.reference)) {
      CountPixels(Pixels(std::max(TileSize, 0), std::max(TileSize, 0)), AtMapEntry(i, map));
      rectangle->Fill.Bitmap = extraireTuile(StrToIntDef(std::string_view(entry.reference).substr(1), 0));
    } else {
      const Bitmap& picture = CatalogueEntry(*listeDecor, StrToIntDef(entry.reference, 0));
      CountPixels(Pixels(picture), AtMapEntry(i, map));
      rectangle->Fill.Bitmap = picture;
    }
    Settle(rectangle, BrushKind::Solid, kDecorPlace, entry, TileSize);
  });
}

void TForm1::construirePlateformes(const std::string& text) {
  const LevelKey& map = keys::niveau::plateformes;
  std::vector<std::optional<Bitmap>> rows(listePlateforme->size());
  BuildEntries(text, map, recPlateforme, "plateforme", [&](std::size_t i, const MapEntry& entry, Rectangle* rectangle) {
    const std::int32_t kind = StrToIntDef(entry.reference, 0);
    const TPlateforme& platform = CatalogueEntry(*listePlateforme, kind);

    // Every platform of a kind shows the same tiles: the row is cut once, and
    // its tile list is measured (before it is split) only then.
    std::optional<Bitmap>& row = rows[static_cast<std::size_t>(kind)];
    if (!row) {
      const std::uint64_t width = PlatformRowWidth(kind, TileCount(platform.image), TileSize);
      CountPixels(width * static_cast<std::uint64_t>(TileSize), AtMapEntry(i, map));
      row.emplace(static_cast<int>(width), TileSize);
      const std::vector<std::string> tiles = Split(platform.image, kTileSeparator);
      for (std::size_t j = 0; j < tiles.size(); ++j) {
        const int x = static_cast<int>(j) * TileSize;
        row->CopyRect(extraireTuile(StrToIntDef(tiles[j], 0)), 0, 0, TileSize, TileSize, x, 0);
      }
    }
    CountPixels(Pixels(*row), AtMapEntry(i, map));
    rectangle->Fill.Bitmap = *row;
    Settle(rectangle, BrushKind::Solid, kPlatformPlace, entry, TileSize);
    // A style past the last behaviour leaves the Tag at vide.
    rectangle->Tag = BehaviourOf(platform.style);
    creerAnimation(platform.animation, rectangle, false);
  });
}

void TForm1::construireBonus(const std::string& text) {
  nbPierreMax = 0;
  const LevelKey& map = keys::niveau::bonus;
  BuildEntries(text, map, recBonus, "bonus", [&](std::size_t i, const MapEntry& entry, Rectangle* rectangle) {
    auto* strip = rectangle->AddChild(std::make_unique<BitmapListAnimation>());
    strip->Interpolation = Interpolation::Sinusoidal;
    strip->AnimationType = AnimationType::InOut;

    const std::int32_t kind = StrToIntDef(entry.reference, 0);
    rectangle->Tag = kind;
    if (kind == 1) ++nbPierreMax;  // a gem

    const TBonus& bonus = CatalogueEntry(*listeBonus, kind);
    strip->AnimationBitmap =
        LoadBitmapFromFile(bonus.image, [&](int w, int h) { CountPixels(Pixels(w, h), AtMapEntry(i, map)); });
    strip->AnimationCount = bonus.count;
    strip->Loop = true;
    strip->Inverse = Rng().Next(2) == 1;  // each bonus starts at either end of its pass
    strip->Duration = bonus.duration;
    strip->AutoReverse = true;
    strip->PropertyName = kFrameTarget;
    strip->Start();  // puts the first frame into the fill

    Settle(rectangle, BrushKind::None, kBonusPlace, entry, TileSize);
  });
}

void TForm1::construireEnnemis(const std::string& text) {
  const LevelKey& map = keys::niveau::ennemis;
  BuildEntries(text, map, recEnnemi, "ennemi", [&](std::size_t i, const MapEntry& entry, Rectangle* rectangle) {
    auto* strip = rectangle->AddChild(std::make_unique<BitmapListAnimation>());
    rectangle->Tag = 0;

    const TEnnemi& enemy = CatalogueEntry(*listeEnnemis, StrToIntDef(entry.reference, 0));
    strip->AnimationBitmap =
        LoadBitmapFromFile(enemy.image1, [&](int w, int h) { CountPixels(Pixels(w, h), AtMapEntry(i, map)); });
    strip->AnimationCount = enemy.count;
    strip->Loop = true;
    strip->Duration = enemy.duration;
    strip->AutoReverse = false;
    strip->AnimationType = AnimationType::InOut;
    strip->PropertyName = kFrameTarget;
    strip->Interpolation = Interpolation::Linear;
    strip->Start();

    // The patrol finds both strips here when it turns the enemy round.
    rectangle->Hint = enemy.image1 + ";" + enemy.image2;
    Settle(rectangle, BrushKind::Solid, kEnemyPlace, entry, TileSize);
    creerAnimation(enemy.deplacement, rectangle, true);
  });
}

// The sheet is read row by row, nbTilePerLine tiles to a row, tile 0 at the
// top left; a tile outside the sheet comes out (partly) transparent.
Bitmap TForm1::extraireTuile(std::int32_t index) {
  // The reader has checked both; a form that skipped it must not divide by 0
  // nor cut a gigantic tile.
  CheckInteger(keys::root::nbTilePerLine, nbTilePerLine);
  CheckInteger(keys::root::tileSize, TileSize);
  return decouperBitmap(tileSet, WrappingMultiply(index % nbTilePerLine, TileSize),
                        WrappingMultiply(index / nbTilePerLine, TileSize), TileSize, TileSize);
}

}  // namespace vorn
