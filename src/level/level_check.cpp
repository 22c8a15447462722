// The level check: walks the level file in the reader's order with the
// reader's own look-ups and the builders' own rules, but goes on after an
// error wherever the next value does not depend on it, so that one run lists
// every independent problem. Then, when the walk found none, it builds the
// level in a headless form, so that the check never passes a level the game
// refuses.
#include "level/level_check.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "base/errors.h"
#include "base/json.h"
#include "base/runtime.h"
#include "engine/bitmap.h"
#include "level/level_limits.h"
#include "level/level_types.h"
#include "platform/pictures.h"

namespace vorn {

namespace {

const std::string kDossierImages = ".\\img\\";
const std::string kDossierSprites = ".\\sprites\\";

// What the player can ever see: the play field is 224 pixels high, and at the
// right end the level stops with a whole play field (400 pixels) past its width.
constexpr std::int64_t kHauteurVue = 224;
constexpr std::int64_t kLargeurVue = 400;
// The four containers of the level stand this far right of its left edge.
constexpr std::int64_t kDecalageDecor = 8, kDecalageEnnemis = 24, kDecalageBonus = 16;

// The reader's and the builders' own texts, word for word: the check's tests
// hold them to what the game says.
std::string TexteLargeur(std::int32_t tileSize, std::int32_t nbCol) {
  return "La largeur du niveau en pixels ('tileSize' × 'width' = " + std::to_string(tileSize) + " × " +
         std::to_string(nbCol) + ") dépasse 32 bits.";
}
std::string TexteEntree(const std::string& texte, std::size_t i, const char* carte) {
  return "Entrée " + std::to_string(i) + " de la carte '" + carte + "' invalide : « " + texte +
         " » (trois champs attendus : référence, ligne, colonne).";
}
const char* const kTexteHorsLimites = "Argument hors limites";
std::string TextePlateforme(std::int32_t genre, std::size_t tuiles, std::int32_t tileSize) {
  return "L'image du type de plateforme " + std::to_string(genre) + " est trop grande (" + std::to_string(tuiles) +
         " tuiles de " + std::to_string(tileSize) + " pixels).";
}

const char* const kNomsStyles[] = {"vide", "bloc",  "blocHaut", "blocGauche", "blocDroit", "blocBas",
                                   "eau",  "sable", "ressort",  "trou",       "bonusVie",  "bonus"};

const std::set<std::string> kClesRacine = {
    "height",           "width",           "tileSize",      "nom",       "scrollings",    "decorElement",
    "plateformElement", "bonusElement",    "ennemiElement", "tileImage", "nbTilePerLine", "gravite",
    "playerStartPosX",  "playerStartPosY", "niveau"};

struct Taille {
  int largeur = 0;
  int hauteur = 0;
};

// A picture as the loader gave it: its size, or why it failed.
struct Chargement {
  std::optional<Taille> taille;
  std::string message;
};

// A catalogue entry as far as it could be read: what the map entries need.
struct Genre {
  bool lu = false;  // every key read without error
  const json::Value* element = nullptr;
  std::size_t utilisations = 0;
};

struct GenrePlateforme : Genre {
  std::vector<std::string> tuiles;
  std::uint8_t style = 0;
  bool mobile = false;
  bool tropGrandSignale = false;
};

struct GenreAnime : Genre {  // bonus and enemy kinds
  std::string image, image2;
  const json::Value* valeurImage = nullptr;
  const json::Value* valeurImage2 = nullptr;
  std::int32_t count = 1;
  bool imageVerifiee = false;
  std::optional<Taille> taille;  // of `image`, once loaded
};

const json::Value* Membre(const json::Value& objet, std::string_view cle) {
  if (objet.kind != json::Kind::Object) return nullptr;
  for (const auto& [nom, valeur] : objet.members)
    if (nom == cle) return &valeur;
  return nullptr;
}

class Verification {
 public:
  Verification(std::string_view texte, const OptionsVerification& options, ResultatVerification& resultat)
      : texte_(texte), options_(options), r_(resultat) {}

  void Parcourir(const json::Value& racine);

 private:
  // ---- Diagnostics ----
  void Signaler(bool erreur, std::size_t offset, std::string message) {
    if (erreur && r_.Erreurs() >= options_.erreursMax) {
      r_.tronque = true;
      return;
    }
    const json::LineColumn at = json::LineColumnOf(texte_, offset);
    r_.diagnostics.push_back({erreur, at.line, at.column, std::move(message)});
  }
  void Erreur(std::size_t offset, std::string message) { Signaler(true, offset, std::move(message)); }
  void Avertir(std::size_t offset, std::string message) { Signaler(false, offset, std::move(message)); }

  // Runs one read of the game; its error is reported at the value it names,
  // or at `offset` when it names none. False when it failed.
  bool Essayer(std::size_t offset, const std::function<void()>& lecture) {
    try {
      lecture();
      return true;
    } catch (const EVornError& e) {
      Erreur(e.offset.value_or(offset), e.what());
    } catch (const std::exception& e) {
      Erreur(offset, e.what());
    }
    return false;
  }

  // Loads a picture once.
  const Chargement& Charger(const std::string& chemin) {
    auto trouve = images_.find(chemin);
    if (trouve == images_.end()) {
      Chargement chargement;
      try {
        const Bitmap image = LoadBitmapFromFile(chemin);
        chargement.taille = Taille{image.Width(), image.Height()};
      } catch (const std::exception& e) {
        chargement.message = e.what();
      }
      trouve = images_.emplace(chemin, chargement).first;
    }
    return trouve->second;
  }

  // A picture the level names; its error is reported at `valeur`.
  std::optional<Taille> Image(const std::string& chemin, const json::Value& valeur, bool erreur = true) {
    if (std::find(r_.images.begin(), r_.images.end(), chemin) == r_.images.end()) r_.images.push_back(chemin);
    const Chargement& chargement = Charger(chemin);
    if (!chargement.taille) {
      if (erreur)
        Erreur(valeur.offset, chargement.message);
      else
        Avertir(valeur.offset, "L'ennemi ne pourra pas faire demi-tour : " + chargement.message);
    }
    return chargement.taille;
  }

  // A picture the reader loads as it reads the file: counted in the budget there.
  std::optional<Taille> ImageLue(const std::string& chemin, const json::Value& valeur) {
    const std::optional<Taille> taille = Image(chemin, valeur);
    if (taille) Pixels(*taille, ForPicture(chemin), valeur.offset);
    return taille;
  }

  void ClesInconnues(const json::Value& objet, const std::set<std::string>& connues, const std::string& ou) {
    if (objet.kind != json::Kind::Object) return;
    std::set<std::string> vues;
    for (std::size_t i = 0; i < objet.members.size(); ++i) {
      const std::string& cle = objet.members[i].first;
      const std::size_t offset = i < objet.keyOffsets.size() ? objet.keyOffsets[i] : objet.offset;
      if (!connues.count(cle)) {
        Avertir(offset, "Clé '" + cle + "' inconnue " + ou + " : le jeu l'ignore.");
      } else if (!vues.insert(cle).second) {
        Avertir(offset, "Clé '" + cle + "' en double " + ou + " : seule la première compte.");
      }
    }
  }

  // An element that is no object misses every key: the first one says it all.
  bool Objet(const json::Value& e, const char* premiereCle) {
    if (e.kind == json::Kind::Object) return true;
    Essayer(e.offset, [&] { json::GetString(e, premiereCle); });
    return false;
  }

  void Strips(const json::Value& racine);
  void Catalogues(const json::Value& racine);
  void Cartes(const json::Value& racine);
  void Descripteur(const std::string& descripteur, const json::Value& valeur, bool ennemi);
  void Carte(const json::Value& racine, const char* chemin,
             const std::function<void(std::size_t, const std::vector<std::string>&, std::size_t,
                                      const std::vector<std::size_t>&)>& entree);
  void Place(std::int64_t x, std::int64_t y, std::int64_t largeur, std::int64_t hauteur, std::size_t offset,
             const std::string& quoi);
  // Counts a picture in the level's pixel budget, as the game does at the same point.
  void Pixels(std::uint64_t pixels, const std::string& ou, std::size_t offset);
  void Pixels(const Taille& taille, const std::string& ou, std::size_t offset) {
    Pixels(static_cast<std::uint64_t>(taille.largeur) * static_cast<std::uint64_t>(taille.hauteur), ou, offset);
  }

  std::string_view texte_;
  const OptionsVerification& options_;
  ResultatVerification& r_;
  std::map<std::string, Chargement> images_;

  // The level's fields, when they could be read.
  std::optional<std::int32_t> tileSize_, nbCol_, nbLine_, nbTilePerLine_;
  std::optional<Taille> feuille_;
  bool decorLu_ = false, plateformesLues_ = false, bonusLus_ = false, ennemisLus_ = false;
  std::vector<std::optional<Taille>> decor_;
  std::vector<Genre> genresDecor_;
  std::vector<GenrePlateforme> plateformes_;
  std::vector<GenreAnime> bonus_, ennemis_;
  std::uint64_t pixels_ = 0;
  bool pixelsSignales_ = false;
};

std::int64_t LargeurNiveau(std::int32_t tileSize, std::int32_t nbCol) { return std::int64_t{tileSize} * nbCol; }

void Verification::Parcourir(const json::Value& racine) {
  ResumeNiveau& resume = r_.resume;
  ClesInconnues(racine, kClesRacine, "à la racine du niveau");

  std::int32_t n = 0;
  if (Essayer(racine.offset, [&] { n = json::GetInt(racine, "height"); })) nbLine_ = n;
  if (Essayer(racine.offset, [&] { n = json::GetInt(racine, "width"); })) nbCol_ = n;
  if (Essayer(racine.offset, [&] { n = json::GetInt(racine, "tileSize"); })) {
    const std::size_t ou = Membre(racine, "tileSize")->offset;
    if (n < 1) {
      Erreur(ou, ValeurTropPetite("'tileSize'", n).what());
    } else if (n > kTileSizeMax) {
      Erreur(ou, TuileTropGrande(n).what());
    } else {
      tileSize_ = n;
      if (nbCol_) {
        const std::int64_t largeur = LargeurNiveau(n, *nbCol_);
        if (largeur > INT32_MAX || largeur < INT32_MIN) {
          Erreur(Membre(racine, "width")->offset, TexteLargeur(n, *nbCol_));
          nbCol_.reset();
        }
      }
    }
  }
  Essayer(racine.offset, [&] { resume.titre = json::GetString(racine, "nom"); });
  if (nbCol_ && *nbCol_ < 1) {
    Avertir(Membre(racine, "width")->offset, "Le niveau n'a aucune colonne : il est gagné dès le départ.");
  }

  Strips(racine);
  Catalogues(racine);

  if (const json::Value* valeur = Membre(racine, "tileImage")) {
    std::string nom;
    if (Essayer(racine.offset, [&] { nom = json::GetString(racine, "tileImage"); }))
      feuille_ = ImageLue(kDossierImages + nom, *valeur);
  } else {
    Essayer(racine.offset, [&] { json::GetString(racine, "tileImage"); });
  }
  if (Essayer(racine.offset, [&] { n = json::GetInt(racine, "nbTilePerLine"); })) {
    if (n < 1)
      Erreur(Membre(racine, "nbTilePerLine")->offset, ValeurTropPetite("'nbTilePerLine'", n).what());
    else
      nbTilePerLine_ = n;
  }
  float gravite = 0;
  if (Essayer(racine.offset, [&] { gravite = json::GetFloat(racine, "gravite"); }) && !(gravite > 0)) {
    Avertir(Membre(racine, "gravite")->offset,
            "La gravité n'est pas positive : le joueur ne retombe jamais d'un saut.");
  }
  const bool departX = Essayer(racine.offset, [&] { resume.departX = json::GetInt(racine, "playerStartPosX"); });
  const bool departY = Essayer(racine.offset, [&] { resume.departY = json::GetInt(racine, "playerStartPosY"); });
  if (departX && departY &&
      (resume.departX < 0 || resume.departX >= kLargeurVue || resume.departY < 0 || resume.departY >= kHauteurVue)) {
    Avertir(Membre(racine, "playerStartPosX")->offset, "Le départ du joueur (" + std::to_string(resume.departX) + ", " +
                                                           std::to_string(resume.departY) +
                                                           ") est hors de l'aire de jeu de 400 × 224 pixels.");
  }

  Cartes(racine);

  if (tileSize_) {
    resume.tileSize = *tileSize_;
    resume.hauteurPixels = nbLine_ ? std::int64_t{*tileSize_} * *nbLine_ : 0;
    resume.largeurPixels = nbCol_ ? LargeurNiveau(*tileSize_, *nbCol_) : 0;
  }
  resume.colonnes = nbCol_.value_or(0);
  resume.lignes = nbLine_.value_or(0);
}

void Verification::Strips(const json::Value& racine) {
  const std::vector<json::Value>* elements = nullptr;
  if (!Essayer(racine.offset, [&] { elements = &json::GetArray(racine, "scrollings"); })) return;
  static const std::set<std::string> connues = {"height", "posY", "scaleX", "scaleY", "image", "zorder", "vitesse"};
  bool niveauPlace = false;
  for (std::size_t i = 0; i < elements->size(); ++i) {
    const json::Value& e = (*elements)[i];
    if (!Objet(e, "height")) continue;
    ClesInconnues(e, connues, "dans l'élément " + std::to_string(i) + " de 'scrollings'");
    std::int32_t zorder = 0;
    bool ok = true;
    ok &= Essayer(e.offset, [&] { json::GetInt(e, "height"); });
    ok &= Essayer(e.offset, [&] { json::GetInt(e, "posY"); });
    ok &= Essayer(e.offset, [&] { json::GetFloat(e, "scaleX"); });
    ok &= Essayer(e.offset, [&] { json::GetFloat(e, "scaleY"); });
    std::string nom;
    if (Essayer(e.offset, [&] { nom = json::GetString(e, "image"); })) {
      ok &= ImageLue(kDossierImages + nom, *Membre(e, "image")).has_value();
    } else {
      ok = false;
    }
    ok &= Essayer(e.offset, [&] { zorder = json::GetInt(e, "zorder"); });
    ok &= Essayer(e.offset, [&] { json::GetFloat(e, "vitesse"); });
    if (!ok) continue;
    if (zorder < 0) niveauPlace = true;
    ++(niveauPlace ? r_.resume.bandesDevant : r_.resume.bandesDerriere);
  }
}

void Verification::Catalogues(const json::Value& racine) {
  const std::vector<json::Value>* elements = nullptr;
  if (Essayer(racine.offset, [&] { elements = &json::GetArray(racine, "decorElement"); })) {
    decorLu_ = true;
    static const std::set<std::string> connues = {"image"};
    for (std::size_t i = 0; i < elements->size(); ++i) {
      const json::Value& e = (*elements)[i];
      if (!Objet(e, "image")) {
        decor_.push_back(std::nullopt);
        genresDecor_.push_back({false, &e, 0});
        continue;
      }
      ClesInconnues(e, connues, "dans l'élément " + std::to_string(i) + " de 'decorElement'");
      std::string nom;
      std::optional<Taille> taille;
      if (Essayer(e.offset, [&] { nom = json::GetString(e, "image"); }))
        taille = ImageLue(kDossierImages + nom, *Membre(e, "image"));
      decor_.push_back(taille);
      genresDecor_.push_back({taille.has_value(), &e, 0});
    }
  }

  if (Essayer(racine.offset, [&] { elements = &json::GetArray(racine, "plateformElement"); })) {
    plateformesLues_ = true;
    static const std::set<std::string> connues = {"image", "style", "animation"};
    for (std::size_t i = 0; i < elements->size(); ++i) {
      const json::Value& e = (*elements)[i];
      GenrePlateforme genre;
      genre.element = &e;
      if (!Objet(e, "image")) {
        plateformes_.push_back(std::move(genre));
        continue;
      }
      ClesInconnues(e, connues, "dans l'élément " + std::to_string(i) + " de 'plateformElement'");
      std::string image, animation;
      std::int32_t style = 0;
      genre.lu = Essayer(e.offset, [&] { image = json::GetString(e, "image"); });
      genre.lu &= Essayer(e.offset, [&] { style = json::GetInt(e, "style"); });
      genre.lu &= Essayer(e.offset, [&] { animation = LowerCase(json::GetString(e, "animation")); });
      genre.tuiles = Split(image, ':');
      genre.style = static_cast<std::uint8_t>(style & 0xFF);
      if (genre.lu) {
        if (genre.tuiles.empty()) {
          Avertir(Membre(e, "image")->offset, "Le type de plateforme " + std::to_string(i) +
                                                  " n'a aucune tuile : ses plateformes sont invisibles.");
        }
        if (genre.style > TTileStyle::bonus) {
          Avertir(Membre(e, "style")->offset,
                  "Le style " + std::to_string(style) +
                      " n'est pas un style de tuile (0 à 11) : ces plateformes sont du décor.");
        }
        Descripteur(animation, *Membre(e, "animation"), false);
        const std::vector<std::string> champs = Split(animation, ':');
        genre.mobile =
            !champs.empty() && (champs[0] == "x" || champs[0] == "y" || champs[0] == "r" || champs[0] == "o");
      }
      plateformes_.push_back(std::move(genre));
    }
  }

  if (Essayer(racine.offset, [&] { elements = &json::GetArray(racine, "bonusElement"); })) {
    bonusLus_ = true;
    static const std::set<std::string> connues = {"image", "count", "duration"};
    for (std::size_t i = 0; i < elements->size(); ++i) {
      const json::Value& e = (*elements)[i];
      GenreAnime genre;
      genre.element = &e;
      if (!Objet(e, "image")) {
        bonus_.push_back(std::move(genre));
        continue;
      }
      ClesInconnues(e, connues, "dans l'élément " + std::to_string(i) + " de 'bonusElement'");
      genre.lu = Essayer(e.offset, [&] { genre.image = kDossierSprites + json::GetString(e, "image"); });
      genre.valeurImage = Membre(e, "image");
      if (Essayer(e.offset, [&] { genre.count = json::GetInt(e, "count"); }) && genre.count < 1) {
        Erreur(
            Membre(e, "count")->offset,
            ValeurTropPetite("'count' de l'élément " + std::to_string(i) + " de 'bonusElement'", genre.count).what());
        genre.lu = false;
      } else if (genre.count < 1) {
        genre.lu = false;
      }
      genre.lu &= Essayer(e.offset, [&] { json::GetFloat(e, "duration"); });
      bonus_.push_back(std::move(genre));
    }
  }

  if (Essayer(racine.offset, [&] { elements = &json::GetArray(racine, "ennemiElement"); })) {
    ennemisLus_ = true;
    static const std::set<std::string> connues = {"image1", "image2", "count", "duration", "deplacement"};
    for (std::size_t i = 0; i < elements->size(); ++i) {
      const json::Value& e = (*elements)[i];
      GenreAnime genre;
      genre.element = &e;
      if (!Objet(e, "image1")) {
        ennemis_.push_back(std::move(genre));
        continue;
      }
      ClesInconnues(e, connues, "dans l'élément " + std::to_string(i) + " de 'ennemiElement'");
      genre.lu = Essayer(e.offset, [&] { genre.image = kDossierSprites + json::GetString(e, "image1"); });
      genre.valeurImage = Membre(e, "image1");
      genre.lu &= Essayer(e.offset, [&] { genre.image2 = kDossierSprites + json::GetString(e, "image2"); });
      genre.valeurImage2 = Membre(e, "image2");
      if (Essayer(e.offset, [&] { genre.count = json::GetInt(e, "count"); }) && genre.count < 1) {
        Erreur(
            Membre(e, "count")->offset,
            ValeurTropPetite("'count' de l'élément " + std::to_string(i) + " de 'ennemiElement'", genre.count).what());
        genre.lu = false;
      } else if (genre.count < 1) {
        genre.lu = false;
      }
      genre.lu &= Essayer(e.offset, [&] { json::GetFloat(e, "duration"); });
      std::string deplacement;
      if (Essayer(e.offset, [&] { deplacement = json::GetString(e, "deplacement"); })) {
        Descripteur(deplacement, *Membre(e, "deplacement"), true);
      } else {
        genre.lu = false;
      }
      ennemis_.push_back(std::move(genre));
    }
  }
}

// Warnings only: the game reads any descriptor and quietly makes no motion,
// or falls back to a default, where a field means nothing to it.
void Verification::Descripteur(const std::string& descripteur, const json::Value& valeur, bool ennemi) {
  if (descripteur.empty()) return;
  const std::vector<std::string> champs = Split(descripteur, ':');
  const std::string& genre = champs[0];
  if (genre != "x" && genre != "y" && genre != "r" && genre != "o") {
    const bool capitale = genre == "X" || genre == "Y" || genre == "R" || genre == "O";
    Avertir(valeur.offset, capitale && ennemi
                               ? "Le mouvement « " + genre +
                                     " » est écrit en capitale : un ennemi ne bouge qu'avec « " + LowerCase(genre) +
                                     " »."
                               : "Le mouvement « " + genre + " » n'est pas x, y, r ou o : rien ne bouge.");
    return;
  }
  auto champ = [&](std::size_t i) { return i < champs.size() ? LowerCase(champs[i]) : std::string(); };
  if (champs.size() > 1 && !TryStrToInt(champs[1]))
    Avertir(valeur.offset, "La durée « " + champs[1] + " » n'est pas un nombre entier de secondes : 5 secondes.");
  else if (champs.size() > 1 && StrToIntDef(champs[1], 5) <= 0)
    Avertir(valeur.offset, "La durée « " + champs[1] + " » n'est pas positive : le mouvement finit aussitôt.");
  if (champs.size() > 2 && !TryStrToInt(champs[2]))
    Avertir(valeur.offset, "L'amplitude « " + champs[2] + " » n'est pas un nombre entier : 0.");
  static const std::set<std::string> courbes = {"linear",      "sinusoidal", "quadratic", "cubic", "quartic", "quintic",
                                                "exponential", "circular",   "elastic",   "back",  "bounce"};
  if (!champ(3).empty() && !courbes.count(champ(3)))
    Avertir(valeur.offset, "La courbe « " + champs[3] + " » est inconnue : linear.");
  if (!champ(4).empty() && champ(4) != "in" && champ(4) != "out" && champ(4) != "inout")
    Avertir(valeur.offset, "Le type de courbe « " + champs[4] + " » n'est pas in, out ou inout : in.");
  if (!champ(5).empty() && champ(5) != "loop")
    Avertir(valeur.offset, "Le champ de répétition « " + champs[5] + " » n'est pas loop : une seule fois.");
  if (!champ(6).empty() && champ(6) != "autoreverse")
    Avertir(valeur.offset, "Le champ de retour « " + champs[6] + " » n'est pas autoreverse : pas de retour.");
}

void Verification::Place(std::int64_t x, std::int64_t y, std::int64_t largeur, std::int64_t hauteur, std::size_t offset,
                         const std::string& quoi) {
  if (!tileSize_ || !nbCol_) return;
  const std::int64_t fin = LargeurNiveau(*tileSize_, *nbCol_) + kLargeurVue;
  if (x + largeur <= 0 || x >= fin || y + hauteur <= 0 || y >= kHauteurVue) {
    Avertir(offset, quoi + " est hors du niveau (x " + std::to_string(x) + ", y " + std::to_string(y) +
                        ") : on ne la voit jamais.");
  }
}

void Verification::Pixels(std::uint64_t pixels, const std::string& ou, std::size_t offset) {
  pixels_ += pixels;
  if (pixels_ > kPixelsDuNiveauMax && !pixelsSignales_) {
    pixelsSignales_ = true;
    Erreur(offset, TooManyPixels(ou).what());
  }
}

// Splits a map string and hands each entry, with where it starts in the file
// and where its fields start, to `entree`; an entry short of fields is an error.
void Verification::Carte(const json::Value& racine, const char* chemin,
                         const std::function<void(std::size_t, const std::vector<std::string>&, std::size_t,
                                                  const std::vector<std::size_t>&)>& entree) {
  std::string carte;
  if (!Essayer(racine.offset, [&] { carte = json::GetString(racine, chemin); })) return;
  if (std::string_view(chemin) == "niveau.bonus") r_.carteBonus = carte;
  const json::Value* niveau = Membre(racine, "niveau");
  const json::Value& valeur = *Membre(*niveau, std::string_view(chemin).substr(7));
  const std::vector<std::size_t> ici = json::OffsetsInValue(texte_, valeur);
  auto offsetDe = [&](std::size_t i) { return ici[std::min(i, ici.size() - 1)]; };
  std::size_t debut = 0;
  const std::vector<std::string> entrees = Split(carte, ';');
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    const std::vector<std::string> champs = Split(entrees[i], ':');
    std::vector<std::size_t> offsets;
    std::size_t d = debut;
    for (const std::string& c : champs) {
      offsets.push_back(offsetDe(d));
      d += c.size() + 1;
    }
    const std::size_t offset = offsetDe(debut);
    if (champs.size() < 3) {
      Erreur(offset, TexteEntree(entrees[i], i, chemin));
    } else {
      entree(i, champs, offset, offsets);
    }
    debut += entrees[i].size() + 1;
  }
}

void Verification::Cartes(const json::Value& racine) {
  ResumeNiveau& resume = r_.resume;
  const std::int64_t t = tileSize_.value_or(0);
  auto nombre = [&](const std::string& champ, std::size_t offset, const char* quoi) {
    const auto n = TryStrToInt(champ);
    if (!n && champ.empty())
      Avertir(offset, std::string("La ") + quoi + " est vide : lue comme 0.");
    else if (!n)
      Avertir(offset, std::string("La ") + quoi + " « " + champ + " » n'est pas un nombre entier : lue comme 0.");
    return n.value_or(0);
  };
  auto tuileDansFeuille = [&](std::int32_t index) {
    if (!feuille_ || !tileSize_ || !nbTilePerLine_) return true;
    const std::int64_t x = std::int64_t{index % *nbTilePerLine_} * t;
    const std::int64_t y = std::int64_t{index / *nbTilePerLine_} * t;
    return index >= 0 && x + t <= feuille_->largeur && y + t <= feuille_->hauteur;
  };
  auto reference = [&](auto& genres, bool lus, const std::string& champ, std::size_t offset) -> decltype(&genres[0]) {
    const std::int32_t n = nombre(champ, offset, "référence");
    if (!lus) return nullptr;
    if (n < 0 || static_cast<std::size_t>(n) >= genres.size()) {
      Erreur(offset, kTexteHorsLimites);
      return nullptr;
    }
    auto* genre = &genres[static_cast<std::size_t>(n)];
    ++genre->utilisations;
    return genre->lu ? genre : nullptr;
  };

  Carte(racine, "niveau.decor",
        [&](std::size_t i, const std::vector<std::string>& c, std::size_t ou, const std::vector<std::size_t>& o) {
          ++resume.decor;
          const std::int64_t ligne = nombre(c[1], o[1], "ligne"), colonne = nombre(c[2], o[2], "colonne");
          std::int64_t l = 0, h = 0;
          if (!c[0].empty() && (c[0][0] == 't' || c[0][0] == 'T')) {
            const std::string reste = c[0].substr(1);
            // The letter alone is tile 0, as the game reads it.
            const std::int32_t index = reste.empty() ? 0 : nombre(reste, o[0] + 1, "tuile");
            if (!tuileDansFeuille(index))
              Avertir(o[0], "La tuile " + std::to_string(index) +
                                " est hors de la feuille de tuiles : elle sera transparente.");
            l = h = t;
            Pixels(static_cast<std::uint64_t>(t * t), AtMapEntry(i, "niveau.decor"), ou);
          } else {
            const Genre* genre = reference(genresDecor_, decorLu_, c[0], o[0]);
            if (!genre) return;
            const Taille taille = *decor_[static_cast<std::size_t>(genre - genresDecor_.data())];
            l = taille.largeur;
            h = taille.hauteur;
            Pixels(static_cast<std::uint64_t>(l * h), AtMapEntry(i, "niveau.decor"), ou);
          }
          Place(kDecalageDecor + colonne * t + 1, ligne * t - h + 2, l, h, ou,
                "La pièce de décor " + std::to_string(i));
        });

  Carte(racine, "niveau.plateformes",
        [&](std::size_t i, const std::vector<std::string>& c, std::size_t ou, const std::vector<std::size_t>& o) {
          ++resume.plateformes;
          const std::int64_t ligne = nombre(c[1], o[1], "ligne"), colonne = nombre(c[2], o[2], "colonne");
          GenrePlateforme* genre = reference(plateformes_, plateformesLues_, c[0], o[0]);
          if (!genre) return;
          const std::string style = genre->style <= TTileStyle::bonus ? kNomsStyles[genre->style] : "vide";
          ++resume.plateformesParStyle[style];
          if (genre->mobile) ++resume.plateformesMobiles;
          if (!tileSize_) return;
          const std::uint64_t largeur = genre->tuiles.size() * static_cast<std::uint64_t>(t);
          if (largeur > static_cast<std::uint64_t>(kMaxBitmapSide) ||
              largeur * static_cast<std::uint64_t>(t) * 4 > kMaxBitmapBytes) {
            if (!genre->tropGrandSignale) {
              genre->tropGrandSignale = true;
              Erreur(o[0], TextePlateforme(StrToIntDef(c[0], 0), genre->tuiles.size(), *tileSize_));
            }
            return;
          }
          if (genre->utilisations == 1) {
            for (const std::string& tuile : genre->tuiles) {
              const std::int32_t index = StrToIntDef(tuile, 0);
              if (!TryStrToInt(tuile))
                Avertir(Membre(*genre->element, "image")->offset,
                        "La tuile « " + tuile + " » n'est pas un nombre : tuile 0.");
              else if (!tuileDansFeuille(index))
                Avertir(Membre(*genre->element, "image")->offset,
                        "La tuile " + std::to_string(index) +
                            " est hors de la feuille de tuiles : elle sera transparente.");
            }
          }
          // The row is cut once, at its kind's first entry, and each entry holds a copy.
          const int copies = genre->utilisations == 1 ? 2 : 1;
          for (int k = 0; k < copies; ++k)
            Pixels(largeur * static_cast<std::uint64_t>(t), AtMapEntry(i, "niveau.plateformes"), ou);
          Place(colonne * t, ligne * t - t + 1, static_cast<std::int64_t>(largeur), t, ou,
                "La plateforme " + std::to_string(i));
        });

  // Bonus and enemy strips are loaded by the builders, for the kinds the map uses.
  auto strip = [&](GenreAnime& genre) -> std::optional<Taille> {
    if (!genre.imageVerifiee) {
      genre.imageVerifiee = true;
      genre.taille = Image(genre.image, *genre.valeurImage);
      if (genre.valeurImage2) Image(genre.image2, *genre.valeurImage2, false);
      if (genre.taille && genre.taille->largeur < genre.count)
        Avertir(Membre(*genre.element, "count")->offset,
                "La bande de " + std::to_string(genre.taille->largeur) + " pixels de large ne peut pas tenir " +
                    std::to_string(genre.count) + " images : elle est invisible.");
    }
    return genre.taille;
  };

  std::size_t rubis = 0;
  Carte(racine, "niveau.bonus",
        [&](std::size_t i, const std::vector<std::string>& c, std::size_t ou, const std::vector<std::size_t>& o) {
          const std::int32_t n = StrToIntDef(c[0], 0);
          if (n == 0)
            ++resume.cerises;
          else if (n == 1)
            ++rubis;
          else
            ++resume.autresBonus;
          const std::int64_t ligne = nombre(c[1], o[1], "ligne"), colonne = nombre(c[2], o[2], "colonne");
          GenreAnime* genre = reference(bonus_, bonusLus_, c[0], o[0]);
          if (!genre) return;
          const auto taille = strip(*genre);
          if (!taille) return;
          Pixels(*taille, AtMapEntry(i, "niveau.bonus"), ou);
          const std::int64_t l = taille->largeur / genre->count;
          Place(kDecalageBonus + colonne * t, ligne * t - taille->hauteur, l, taille->hauteur, ou,
                "Le bonus " + std::to_string(i));
        });
  resume.rubis = rubis;

  Carte(racine, "niveau.ennemis",
        [&](std::size_t i, const std::vector<std::string>& c, std::size_t ou, const std::vector<std::size_t>& o) {
          ++resume.ennemis;
          const std::int64_t ligne = nombre(c[1], o[1], "ligne"), colonne = nombre(c[2], o[2], "colonne");
          GenreAnime* genre = reference(ennemis_, ennemisLus_, c[0], o[0]);
          if (!genre) return;
          const auto taille = strip(*genre);
          if (!taille) return;
          Pixels(*taille, AtMapEntry(i, "niveau.ennemis"), ou);
          const std::int64_t l = taille->largeur / genre->count;
          Place(kDecalageEnnemis + colonne * t, ligne * t - taille->hauteur + 2, l, taille->hauteur, ou,
                "L'ennemi " + std::to_string(i));
        });

  // Mistakes that only the whole level shows.
  if (const json::Value* niveau = Membre(racine, "niveau"); niveau && r_.Erreurs() == 0) {
    if (rubis == 0) {
      const json::Value* bonus = Membre(*niveau, "bonus");
      Avertir(bonus ? bonus->offset : niveau->offset,
              "Le niveau n'a aucun rubis (référence 1 de 'niveau.bonus') : il est gagné dès la fin atteinte.");
    }
    auto inutilises = [&](const auto& genres, const std::string& quoi, const char* carte) {
      for (std::size_t i = 0; i < genres.size(); ++i) {
        if (genres[i].utilisations == 0)
          Avertir(genres[i].element->offset,
                  quoi + " " + std::to_string(i) + " ne sert à aucune entrée de '" + carte + "'.");
      }
    };
    inutilises(genresDecor_, "L'image de décor", "niveau.decor");
    inutilises(plateformes_, "Le type de plateforme", "niveau.plateformes");
    inutilises(bonus_, "Le type de bonus", "niveau.bonus");
    inutilises(ennemis_, "Le type d'ennemi", "niveau.ennemis");
  }
}

std::string CheminAffiche(const std::string& chemin) {
  std::string affiche = chemin;
  if (affiche.rfind(".\\", 0) == 0) affiche.erase(0, 2);
  std::replace(affiche.begin(), affiche.end(), '\\', '/');
  return affiche;
}

}  // namespace

std::size_t ResultatVerification::Erreurs() const {
  return static_cast<std::size_t>(
      std::count_if(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) { return d.erreur; }));
}

ResultatVerification VerifierNiveau(const std::string& chemin, const OptionsVerification& options) {
  ResultatVerification r;
  std::string texte;
  try {
    texte = ReadLevelText(chemin);
  } catch (const EVornError& e) {
    r.diagnostics.push_back({true, 1, 1, e.what()});
    return r;
  }
  try {
    const json::Value racine = json::Parse(texte, chemin);
    json::RequireObjectRoot(racine, texte, chemin);
    Verification(texte, options, r).Parcourir(racine);
  } catch (const EVornError& e) {
    const json::LineColumn at = json::LineColumnOf(texte, e.offset.value_or(0));
    r.diagnostics.push_back({true, at.line, at.column, e.what()});
    return r;
  }

  // In file order, as a compiler lists them.
  std::stable_sort(r.diagnostics.begin(), r.diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.ligne != b.ligne ? a.ligne < b.ligne : a.colonne < b.colonne;
  });

  if (r.Correct() && options.construire) {
    // The game itself has the last word: what it refuses, the check refuses.
    try {
      options.construire();
    } catch (const std::exception& e) {
      std::size_t offset = 0;
      if (const auto* v = dynamic_cast<const EVornError*>(&e); v && v->offset) offset = *v->offset;
      const json::LineColumn at = json::LineColumnOf(texte, offset);
      r.diagnostics.push_back({true, at.line, at.column, e.what()});
    }
  }
  return r;
}

std::string FormaterDiagnostics(const std::string& nom, const ResultatVerification& r) {
  std::ostringstream out;
  for (const Diagnostic& d : r.diagnostics) {
    out << nom << ':' << d.ligne << ':' << d.colonne << ": " << (d.erreur ? "error" : "warning") << ": " << d.message
        << '\n';
  }
  if (r.tronque) out << nom << ": note: trop d'erreurs, la vérification s'arrête là.\n";
  return out.str();
}

std::string PremiereErreur(const std::string& nom, const ResultatVerification& r) {
  for (const Diagnostic& d : r.diagnostics) {
    if (!d.erreur) continue;
    std::string texte = nom + ":" + std::to_string(d.ligne) + ":" + std::to_string(d.colonne) + ": " + d.message;
    const std::size_t autres = r.Erreurs() - 1;
    if (autres > 0) texte += " (+" + std::to_string(autres) + (autres > 1 ? " autres erreurs)" : " autre erreur)");
    return texte;
  }
  return {};
}

namespace {

// "1 pièce", "2 pièces".
std::string Compte(std::size_t n, const char* mot) { return std::to_string(n) + " " + mot + (n > 1 ? "s" : ""); }

}  // namespace

std::string FormaterResume(const std::string& nom, const ResultatVerification& r) {
  const ResumeNiveau& s = r.resume;
  std::ostringstream out;
  out << nom << " : niveau « " << s.titre << " » correct.\n";
  out << "  taille : " << s.colonnes << " × " << s.lignes << " tuiles de " << s.tileSize << " pixels, soit "
      << s.largeurPixels << " × " << s.hauteurPixels << " pixels\n";
  out << "  décor : " << Compte(s.decor, "pièce") << "\n";
  out << "  plateformes : " << s.plateformes;
  if (!s.plateformesParStyle.empty()) {
    out << " (";
    bool premier = true;
    for (const auto& [style, n] : s.plateformesParStyle) {
      out << (premier ? "" : ", ") << style << ' ' << n;
      premier = false;
    }
    out << ")";
  }
  out << ", dont " << s.plateformesMobiles << (s.plateformesMobiles > 1 ? " mobiles" : " mobile") << "\n";
  out << "  bonus : " << s.cerises + s.rubis + s.autresBonus << " (" << Compte(s.cerises, "cerise") << ", " << s.rubis
      << " rubis";
  if (s.autresBonus) out << ", " << Compte(s.autresBonus, "autre");
  out << ")\n";
  out << "  rubis à récupérer : " << s.rubis << "\n";
  out << "  ennemis : " << s.ennemis << "\n";
  out << "  bandes : " << s.bandesDerriere + s.bandesDevant << " (" << s.bandesDerriere << " derrière, "
      << s.bandesDevant << " devant)\n";
  out << "  images : " << r.images.size();
  for (std::size_t i = 0; i < r.images.size(); ++i) out << (i ? ", " : " (") << CheminAffiche(r.images[i]);
  out << (r.images.empty() ? "" : ")") << "\n";
  out << "  départ du joueur : x " << s.departX << ", y " << s.departY << "\n";
  return out.str();
}

}  // namespace vorn
