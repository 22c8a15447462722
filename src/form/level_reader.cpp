// The level reader: reads the level file into the form's fields and
// catalogues, creates the parallax strips, orders the planes of the play area
// and hands the four map strings to the builders.
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/json.h"
#include "base/runtime.h"
#include "form/game_form.h"
#include "level/level_format.h"
#include "platform/pictures.h"

namespace vorn {

namespace {

// Each element of a catalogue array, read into a new entry of `catalogue`, in file order.
template <class Entry, class Read>
void ReadCatalogue(const json::Value& root, const LevelKey& array, std::vector<Entry>& catalogue, const Read& read) {
  const std::vector<json::Value>& elements = ReadArray(root, array);
  for (std::size_t i = 0; i < elements.size(); ++i) catalogue.push_back(read(elements[i], i));
}

}  // namespace

void TForm1::chargerNiveau(const std::string& path) {
  // A missing level used to give an empty level, won at the first tick: now it
  // stops the start-up with a message that says which file is missing.
  const std::string text = ReadLevelText(path);

  std::string decorMap, platformMap, bonusMap, enemyMap;
  {
    // The tree lives only in this block; the builders see copies of the map strings.
    const json::Value root = json::Parse(text, path);
    json::RequireObjectRoot(root, text, path);

    nbLine = ReadInteger(root, keys::root::height);
    nbCol = ReadInteger(root, keys::root::width);
    TileSize = ReadInteger(root, keys::root::tileSize);
    const std::int64_t width = LevelWidth(root, TileSize, nbCol);
    titreNiveau = ReadText(root, keys::root::nom);
    tailleNiveau = static_cast<long double>(width);

    const std::vector<json::Value>& strips = ReadArray(root, keys::root::scrollings);
    for (std::size_t i = 0; i < strips.size(); ++i) {
      namespace key = keys::scrollings;
      const json::Value& element = strips[i];
      // In the scene before its keys are read: a strip whose keys fail stays
      // there, out of the list.
      TScrolling* strip = layZoneJeu->AddChild(std::make_unique<TScrolling>());
      strip->Height = static_cast<float>(ReadInteger(element, key::height, i));
      strip->Position.Y = static_cast<float>(ReadInteger(element, key::posY, i));
      strip->Scale.X = ReadNumber(element, key::scaleX, i);
      strip->Scale.Y = ReadNumber(element, key::scaleY, i);
      strip->Rectangle()->Height = static_cast<float>(ReadInteger(element, key::height, i));
      strip->Rectangle()->Width = static_cast<float>(tailleNiveau);
      const std::string image = ImagePath(ReadText(element, key::image, i));
      strip->Rectangle()->Fill.Bitmap = LoadBitmapFromFile(image, PixelBudget(image));
      strip->SetZOrder(ReadInteger(element, key::zorder, i));
      strip->SetVitesse(ReadNumber(element, key::vitesse, i));
      listeScrollings->push_back(strip);
    }

    ordonnerPlans();

    ReadCatalogue(root, keys::root::decorElement, *listeDecor, [this](const json::Value& e, std::size_t i) {
      const std::string image = ImagePath(ReadText(e, keys::decorElement::image, i));
      return LoadBitmapFromFile(image, PixelBudget(image));
    });

    ReadCatalogue(root, keys::root::plateformElement, *listePlateforme, [](const json::Value& e, std::size_t i) {
      namespace key = keys::plateformElement;
      TPlateforme platform;
      platform.image = ReadText(e, key::image, i);
      platform.style = StoredStyle(ReadInteger(e, key::style, i));
      platform.animation = LowerCase(ReadText(e, key::animation, i));
      return platform;
    });

    ReadCatalogue(root, keys::root::bonusElement, *listeBonus, [](const json::Value& e, std::size_t i) {
      namespace key = keys::bonusElement;
      TBonus bonus;
      bonus.image = SpritePath(ReadText(e, key::image, i));
      bonus.count = ReadInteger(e, key::count, i);
      bonus.duration = ReadNumber(e, key::duration, i);
      return bonus;
    });

    ReadCatalogue(root, keys::root::ennemiElement, *listeEnnemis, [](const json::Value& e, std::size_t i) {
      namespace key = keys::ennemiElement;
      TEnnemi enemy;
      enemy.image1 = SpritePath(ReadText(e, key::image1, i));
      enemy.image2 = SpritePath(ReadText(e, key::image2, i));
      enemy.count = ReadInteger(e, key::count, i);
      enemy.duration = ReadNumber(e, key::duration, i);
      // Not lower-cased: an enemy's motion kind must already be written in lower case.
      enemy.deplacement = ReadText(e, key::deplacement, i);
      return enemy;
    });

    const std::string sheet = ImagePath(ReadText(root, keys::root::tileImage));
    tileSet = LoadBitmapFromFile(sheet, PixelBudget(sheet));
    nbTilePerLine = ReadInteger(root, keys::root::nbTilePerLine);
    gravite = ReadNumber(root, keys::root::gravite);
    playerStartPosX = ReadInteger(root, keys::root::playerStartPosX);
    playerStartPosY = ReadInteger(root, keys::root::playerStartPosY);
    decorMap = ReadText(root, keys::niveau::decor);
    platformMap = ReadText(root, keys::niveau::plateformes);
    bonusMap = ReadText(root, keys::niveau::bonus);
    enemyMap = ReadText(root, keys::niveau::ennemis);
  }

  construireDecor(decorMap);
  construirePlateformes(platformMap);
  construireBonus(bonusMap);
  construireEnnemis(enemyMap);

  // One pixel lower than a respawn puts it (perdreVie).
  joueur->Position = {static_cast<float>(playerStartPosX), static_cast<float>(std::int64_t{playerStartPosY} + 1)};
}

// The strips stand in list order; the level and the player go just behind the
// first strip whose plane key is negative (in front of none when there is none),
// and the head-up display in front of everything.
void TForm1::ordonnerPlans() {
  bool levelPlaced = false;
  for (TScrolling* strip : *listeScrollings) {
    if (strip->ZOrder() < 0 && !levelPlaced) {
      layNiveau->BringToFront();
      joueur->BringToFront();
      levelPlaced = true;
    }
    strip->BringToFront();
  }
  layInfos->BringToFront();
}

}  // namespace vorn
