// The four builders that turn the map strings into the level's rectangles
// (decor, platforms, bonuses, enemies), and tile cutting from the tile sheet.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/runtime.h"
#include "base/wrapping.h"
#include "form/game_form.h"
#include "level/image_utils.h"
#include "level/level_limits.h"
#include "platform/pictures.h"

namespace vorn {

namespace {

// Where a rectangle's sprite strip shows its current frame.
const char* const kCibleImage = "fill.Bitmap.bitmap";

// One map entry, checked: a reference and the tile-grid row and column.
struct Entree {
  std::string reference;
  std::int32_t ligne = 0;
  std::int32_t colonne = 0;
};

// Every entry needs its three fields; an empty entry (a doubled or trailing
// ";") is a mistake in the level, said with the map and the entry's number.
Entree LireEntree(const std::string& texte, std::size_t i, const char* carte) {
  // Fields after the third are ignored, however many there are.
  const std::vector<std::string> champs = SplitLeading(texte, ':', 3);
  if (champs.size() < 3) {
    throw EVornError("Entrée " + std::to_string(i) + " de la carte '" + carte + "' invalide : « " + texte +
                     " » (trois champs attendus : référence, ligne, colonne).");
  }
  return {champs[0], StrToIntDef(champs[1], 0), StrToIntDef(champs[2], 0)};
}

// A catalogue look-up by map reference.
template <class T>
const T& Element(const std::vector<T>& liste, std::int32_t reference) {
  if (reference < 0 || static_cast<std::size_t>(reference) >= liste.size()) {
    throw EVornError("Argument hors limites");
  }
  return liste[static_cast<std::size_t>(reference)];
}

// A new rectangle named after its entry, last child of its container.
Rectangle* NouveauRectangle(Rectangle* conteneur, const char* prefixe, std::size_t i) {
  Rectangle* rectangle = conteneur->AddChild(std::make_unique<Rectangle>());
  rectangle->Name = prefixe + std::to_string(i);
  rectangle->Fill.Kind = BrushKind::Bitmap;
  return rectangle;
}

// X is the integer column product; Y is the integer row product less the
// height, in floating point, plus the kind's offset.
void Placer(Rectangle* rectangle, std::int32_t x, std::int32_t rangee, float decalageY) {
  rectangle->Position.X = static_cast<float>(x);
  rectangle->Position.Y = static_cast<float>(static_cast<double>(rangee) - rectangle->Height + decalageY);
}

void TailleDeImage(Rectangle* rectangle) {
  rectangle->Width = static_cast<float>(rectangle->Fill.Bitmap.Width());
  rectangle->Height = static_cast<float>(rectangle->Fill.Bitmap.Height());
}

void TraitInvisible(Rectangle* rectangle) {
  rectangle->Stroke.Color = 0;
  rectangle->Stroke.Thickness = 1;
}

std::uint64_t Pixels(const Bitmap& image) {
  return static_cast<std::uint64_t>(image.Width()) * static_cast<std::uint64_t>(image.Height());
}

// The entries of a map string, counted before they are split.
std::vector<std::string> Entrees(const std::string& carte, const char* nom) {
  const std::size_t nombre =
      carte.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(carte.begin(), carte.end(), ';'));
  if (nombre > kEntreesMax) {
    throw EVornError("La carte '" + std::string(nom) + "' a trop d'entrées (" + std::to_string(nombre) + ", au plus " +
                     std::to_string(kEntreesMax) + ").");
  }
  return Split(carte, ';');
}

}  // namespace

void TForm1::compterPixels(std::uint64_t pixels, const std::string& ou) {
  pixelsDuNiveau_ += pixels;
  if (pixelsDuNiveau_ > kPixelsDuNiveauMax) throw TooManyPixels(ou);
}

PixelCheck TForm1::budgetPixels(const std::string& image) {
  return [this, image](int width, int height) {
    compterPixels(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height), ForPicture(image));
  };
}

void TForm1::construireDecor(const std::string& carte) {
  const std::vector<std::string> entrees = Entrees(carte, "niveau.decor");
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    const Entree entree = LireEntree(entrees[i], i, "niveau.decor");
    Rectangle* rectangle = NouveauRectangle(recDecor, "decor", i);
    const std::string& reference = entree.reference;
    if (!reference.empty() && (reference[0] == 't' || reference[0] == 'T')) {
      compterPixels(static_cast<std::uint64_t>(std::max(TileSize, 0)) * std::max(TileSize, 0),
                    AtMapEntry(i, "niveau.decor"));
      rectangle->Fill.Bitmap = extraireTuile(StrToIntDef(std::string_view(reference).substr(1), 0));
    } else {
      const Bitmap& image = Element(*listeDecor, StrToIntDef(reference, 0));
      compterPixels(Pixels(image), AtMapEntry(i, "niveau.decor"));
      rectangle->Fill.Bitmap = image;
    }
    TailleDeImage(rectangle);
    rectangle->Stroke.Kind = BrushKind::Solid;
    Placer(rectangle, WrappingAdd(WrappingMultiply(entree.colonne, TileSize), 1),
           WrappingMultiply(entree.ligne, TileSize), 2);
    TraitInvisible(rectangle);
  }
}

void TForm1::construirePlateformes(const std::string& carte) {
  const std::vector<std::string> entrees = Entrees(carte, "niveau.plateformes");
  std::vector<std::optional<Bitmap>> rangees(listePlateforme->size());
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    const Entree entree = LireEntree(entrees[i], i, "niveau.plateformes");
    Rectangle* rectangle = NouveauRectangle(recPlateforme, "plateforme", i);
    const std::int32_t genre = StrToIntDef(entree.reference, 0);
    const TPlateforme& plateforme = Element(*listePlateforme, genre);

    // Every platform of a kind shows the same tiles: the row is cut once, and
    // its tile list is measured (before it is split) only then.
    std::optional<Bitmap>& rangee = rangees[static_cast<std::size_t>(genre)];
    if (!rangee) {
      const std::size_t nbTuiles =
          plateforme.image.empty()
              ? 0
              : 1 + static_cast<std::size_t>(std::count(plateforme.image.begin(), plateforme.image.end(), ':'));
      // A row of tiles is one picture: keep it within the bitmap limits.
      const std::uint64_t largeur = nbTuiles * static_cast<std::uint64_t>(std::max(TileSize, 0));
      const std::uint64_t octets = largeur * static_cast<std::uint64_t>(std::max(TileSize, 0)) * 4;
      if (largeur > static_cast<std::uint64_t>(kMaxBitmapSide) || octets > kMaxBitmapBytes) {
        throw EVornError("L'image du type de plateforme " + std::to_string(genre) + " est trop grande (" +
                         std::to_string(nbTuiles) + " tuiles de " + std::to_string(TileSize) + " pixels).");
      }
      compterPixels(largeur * static_cast<std::uint64_t>(TileSize), AtMapEntry(i, "niveau.plateformes"));
      rangee.emplace(static_cast<int>(largeur), TileSize);
      const std::vector<std::string> tuiles = Split(plateforme.image, ':');
      for (std::size_t j = 0; j < tuiles.size(); ++j) {
        rangee->CopyRect(extraireTuile(StrToIntDef(tuiles[j], 0)), 0, 0, TileSize, TileSize,
                         static_cast<int>(j) * TileSize, 0);
      }
    }
    compterPixels(Pixels(*rangee), AtMapEntry(i, "niveau.plateformes"));
    rectangle->Fill.Bitmap = *rangee;
    TailleDeImage(rectangle);
    rectangle->Stroke.Kind = BrushKind::Solid;
    TraitInvisible(rectangle);
    Placer(rectangle, WrappingMultiply(entree.colonne, TileSize), WrappingMultiply(entree.ligne, TileSize), 1);
    if (plateforme.style <= TTileStyle::bonus) rectangle->Tag = plateforme.style;
    creerAnimation(plateforme.animation, rectangle, false);
  }
}

void TForm1::construireBonus(const std::string& carte) {
  nbPierreMax = 0;
  const std::vector<std::string> entrees = Entrees(carte, "niveau.bonus");
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    const Entree entree = LireEntree(entrees[i], i, "niveau.bonus");
    Rectangle* rectangle = NouveauRectangle(recBonus, "bonus", i);
    auto* strip = rectangle->AddChild(std::make_unique<BitmapListAnimation>());
    strip->Interpolation = Interpolation::Sinusoidal;
    strip->AnimationType = AnimationType::InOut;

    const std::int32_t genre = StrToIntDef(entree.reference, 0);
    rectangle->Tag = genre;
    if (genre == 1) ++nbPierreMax;  // a gem

    const TBonus& sorte = Element(*listeBonus, genre);
    strip->AnimationBitmap = LoadBitmapFromFile(sorte.image, [&](int w, int h) {
      compterPixels(static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h), AtMapEntry(i, "niveau.bonus"));
    });
    strip->AnimationCount = sorte.count;
    strip->Loop = true;
    strip->Inverse = Hasard().Next(2) == 1;  // each bonus starts at either end of its pass
    strip->Duration = sorte.duration;
    strip->AutoReverse = true;
    strip->PropertyName = kCibleImage;
    strip->Start();  // puts the first frame into the fill

    TailleDeImage(rectangle);
    rectangle->Stroke.Kind = BrushKind::None;
    Placer(rectangle, WrappingMultiply(entree.colonne, TileSize), WrappingMultiply(entree.ligne, TileSize), 0);
    TraitInvisible(rectangle);
  }
}

void TForm1::construireEnnemis(const std::string& carte) {
  const std::vector<std::string> entrees = Entrees(carte, "niveau.ennemis");
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    const Entree entree = LireEntree(entrees[i], i, "niveau.ennemis");
    Rectangle* rectangle = NouveauRectangle(recEnnemi, "ennemi", i);
    auto* strip = rectangle->AddChild(std::make_unique<BitmapListAnimation>());
    rectangle->Tag = 0;

    const TEnnemi& ennemi = Element(*listeEnnemis, StrToIntDef(entree.reference, 0));
    strip->AnimationBitmap = LoadBitmapFromFile(ennemi.image1, [&](int w, int h) {
      compterPixels(static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h), AtMapEntry(i, "niveau.ennemis"));
    });
    strip->AnimationCount = ennemi.count;
    strip->Loop = true;
    strip->Duration = ennemi.duration;
    strip->AutoReverse = false;
    strip->AnimationType = AnimationType::InOut;
    strip->PropertyName = kCibleImage;
    strip->Interpolation = Interpolation::Linear;
    strip->Start();

    // The patrol finds both strips here when it turns the enemy round.
    rectangle->Hint = ennemi.image1 + ";" + ennemi.image2;
    TailleDeImage(rectangle);
    rectangle->Stroke.Kind = BrushKind::Solid;
    Placer(rectangle, WrappingMultiply(entree.colonne, TileSize), WrappingMultiply(entree.ligne, TileSize), 2);
    TraitInvisible(rectangle);
    creerAnimation(ennemi.deplacement, rectangle, true);
  }
}

// The sheet is read row by row, nbTilePerLine tiles to a row, tile 0 at the
// top left; a tile outside the sheet comes out (partly) transparent.
Bitmap TForm1::extraireTuile(std::int32_t index) {
  // The reader has checked both; a form that skipped it must not divide by 0
  // nor cut a gigantic tile.
  if (nbTilePerLine < 1) throw ValeurTropPetite("'nbTilePerLine'", nbTilePerLine);
  if (TileSize < 1) throw ValeurTropPetite("'tileSize'", TileSize);
  if (TileSize > kTileSizeMax) throw TuileTropGrande(TileSize);
  return decouperBitmap(tileSet, WrappingMultiply(index % nbTilePerLine, TileSize),
                        WrappingMultiply(index / nbTilePerLine, TileSize), TileSize, TileSize);
}

}  // namespace vorn
