// The level reader: reads the level file into the form's fields and
// catalogues, creates the parallax strips, orders the planes of the play area
// and hands the four map strings to the builders.
#include <memory>
#include <string>

#include "base/errors.h"
#include "base/json.h"
#include "base/runtime.h"
#include "form/game_form.h"
#include "level/level_limits.h"
#include "platform/pictures.h"

namespace vorn {

namespace {

const std::string kDossierImages = ".\\img\\";
const std::string kDossierSprites = ".\\sprites\\";

// The strip counts of bonus and enemy kinds divide the strip's width.
std::int32_t LireNombreImages(const json::Value& element, const char* tableau, std::size_t indice) {
  const std::int32_t count = json::GetInt(element, "count");
  if (count < 1) {
    throw ValeurTropPetite("'count' de l'élément " + std::to_string(indice) + " de '" + tableau + "'", count);
  }
  return count;
}

// An array key whose size is checked before any of its elements is used.
const std::vector<json::Value>& Tableau(const json::Value& racine, const char* cle, std::size_t maximum) {
  const std::vector<json::Value>& elements = json::GetArray(racine, cle);
  if (elements.size() > maximum) throw TropDElements(cle, elements.size(), maximum);
  return elements;
}

// A number the game adds or multiplies on every clock event: outside its range
// the player's or a strip's numbers would run off to infinity.
float LireReel(const json::Value& element, const char* cle, float limite, const std::string& nom) {
  const float valeur = json::GetFloat(element, cle);
  if (!(valeur >= -limite && valeur <= limite)) throw HorsIntervalle(nom, valeur, limite);
  return valeur;
}

// A text key with a length limit, checked as it is read.
std::string LireTexte(const json::Value& element, const char* cle, std::size_t maximum, const std::string& nom) {
  std::string texte = json::GetString(element, cle);
  if (texte.size() > maximum) throw TexteTropLong(nom, texte.size(), maximum);
  return texte;
}

std::string DansTableau(const char* cle, std::size_t indice, const char* tableau) {
  std::string texte = "'";
  texte.append(cle).append("' de l'élément ").append(std::to_string(indice)).append(" de '").append(tableau);
  return texte.append("'");
}

}  // namespace

void TForm1::chargerNiveau(const std::string& path) {
  // A missing level used to give an empty level, won at the first tick: now it
  // stops the start-up with a message that says which file is missing.
  // Its size is checked before a byte is read; a folder, a FIFO or a device is not read at all.
  const std::string texte = ReadLevelText(path);

  std::string carteDecor, cartePlateformes, carteBonus, carteEnnemis;
  {
    // The tree lives only in this block; the builders see copies of the map strings.
    const json::Value racine = json::Parse(texte, path);
    json::RequireObjectRoot(racine, texte, path);

    nbLine = json::GetInt(racine, "height");
    nbCol = json::GetInt(racine, "width");
    TileSize = json::GetInt(racine, "tileSize");
    if (TileSize < 1) throw ValeurTropPetite("'tileSize'", TileSize);
    if (TileSize > kTileSizeMax) throw TuileTropGrande(TileSize);
    const std::int64_t largeur = std::int64_t{TileSize} * nbCol;
    if (largeur > INT32_MAX || largeur < INT32_MIN) {
      throw EVornError("La largeur du niveau en pixels ('tileSize' × 'width' = " + std::to_string(TileSize) + " × " +
                       std::to_string(nbCol) + ") dépasse 32 bits.");
    }
    titreNiveau = json::GetString(racine, "nom");
    tailleNiveau = static_cast<long double>(largeur);

    std::size_t indice = 0;
    for (const json::Value& element : Tableau(racine, "scrollings", kBandesMax)) {
      // In the scene before its keys are read: a strip whose keys fail stays
      // there, out of the list.
      TScrolling* strip = layZoneJeu->AddChild(std::make_unique<TScrolling>());
      strip->Height = static_cast<float>(json::GetInt(element, "height"));
      strip->Position.Y = static_cast<float>(json::GetInt(element, "posY"));
      strip->Scale.X = LireReel(element, "scaleX", kEchelleMax, DansTableau("scaleX", indice, "scrollings"));
      strip->Scale.Y = LireReel(element, "scaleY", kEchelleMax, DansTableau("scaleY", indice, "scrollings"));
      strip->Rectangle()->Height = static_cast<float>(json::GetInt(element, "height"));
      strip->Rectangle()->Width = static_cast<float>(tailleNiveau);
      const std::string image =
          kDossierImages + LireTexte(element, "image", kNomImageMax, DansTableau("image", indice, "scrollings"));
      strip->Rectangle()->Fill.Bitmap = LoadBitmapFromFile(image, budgetPixels(image));
      strip->SetZOrder(json::GetInt(element, "zorder"));
      strip->SetVitesse(LireReel(element, "vitesse", kVitesseBandeMax, DansTableau("vitesse", indice, "scrollings")));
      listeScrollings->push_back(strip);
      ++indice;
    }

    ordonnerPlans();

    indice = 0;
    for (const json::Value& element : Tableau(racine, "decorElement", kCatalogueMax)) {
      const std::string image =
          kDossierImages + LireTexte(element, "image", kNomImageMax, DansTableau("image", indice++, "decorElement"));
      listeDecor->push_back(LoadBitmapFromFile(image, budgetPixels(image)));
    }

    for (const json::Value& element : Tableau(racine, "plateformElement", kCatalogueMax)) {
      TPlateforme plateforme;
      plateforme.image = json::GetString(element, "image");
      plateforme.style = static_cast<std::uint8_t>(json::GetInt(element, "style") & 0xFF);
      plateforme.animation =
          LowerCase(LireTexte(element, "animation", kDescripteurMax,
                              DansTableau("animation", listePlateforme->size(), "plateformElement")));
      listePlateforme->push_back(plateforme);
    }

    indice = 0;
    for (const json::Value& element : Tableau(racine, "bonusElement", kCatalogueMax)) {
      TBonus bonus;
      bonus.image =
          kDossierSprites + LireTexte(element, "image", kNomImageMax, DansTableau("image", indice, "bonusElement"));
      bonus.count = LireNombreImages(element, "bonusElement", indice++);
      bonus.duration = json::GetFloat(element, "duration");
      listeBonus->push_back(bonus);
    }

    indice = 0;
    for (const json::Value& element : Tableau(racine, "ennemiElement", kCatalogueMax)) {
      TEnnemi ennemi;
      ennemi.image1 =
          kDossierSprites + LireTexte(element, "image1", kNomImageMax, DansTableau("image1", indice, "ennemiElement"));
      ennemi.image2 =
          kDossierSprites + LireTexte(element, "image2", kNomImageMax, DansTableau("image2", indice, "ennemiElement"));
      ennemi.count = LireNombreImages(element, "ennemiElement", indice++);
      ennemi.duration = json::GetFloat(element, "duration");
      // Not lower-cased: an enemy's motion kind must already be written in lower case.
      ennemi.deplacement =
          LireTexte(element, "deplacement", kDescripteurMax, DansTableau("deplacement", indice - 1, "ennemiElement"));
      listeEnnemis->push_back(ennemi);
    }

    const std::string feuille = kDossierImages + LireTexte(racine, "tileImage", kNomImageMax, "'tileImage'");
    tileSet = LoadBitmapFromFile(feuille, budgetPixels(feuille));
    nbTilePerLine = json::GetInt(racine, "nbTilePerLine");
    if (nbTilePerLine < 1) throw ValeurTropPetite("'nbTilePerLine'", nbTilePerLine);
    gravite = LireReel(racine, "gravite", kGraviteMax, "'gravite'");
    playerStartPosX = json::GetInt(racine, "playerStartPosX");
    playerStartPosY = json::GetInt(racine, "playerStartPosY");
    carteDecor = json::GetString(racine, "niveau.decor");
    cartePlateformes = json::GetString(racine, "niveau.plateformes");
    carteBonus = json::GetString(racine, "niveau.bonus");
    carteEnnemis = json::GetString(racine, "niveau.ennemis");
  }

  construireDecor(carteDecor);
  construirePlateformes(cartePlateformes);
  construireBonus(carteBonus);
  construireEnnemis(carteEnnemis);

  // One pixel lower than a respawn puts it (perdreVie).
  joueur->Position = {static_cast<float>(playerStartPosX), static_cast<float>(std::int64_t{playerStartPosY} + 1)};
}

// The strips stand in list order; the level and the player go just behind the
// first strip whose plane key is negative (in front of none when there is none),
// and the head-up display in front of everything.
void TForm1::ordonnerPlans() {
  bool niveauPlace = false;
  for (TScrolling* strip : *listeScrollings) {
    if (strip->ZOrder() < 0 && !niveauPlace) {
      layNiveau->BringToFront();
      joueur->BringToFront();
      niveauPlace = true;
    }
    strip->BringToFront();
  }
  layInfos->BringToFront();
}

}  // namespace vorn
