// The level check as designers run it: `--check-level FILE` on a table of bad
// level files, one per error the game can raise, each giving exit 1 and the
// game's message at the line and column of the value at fault; several
// problems in one file; warnings; the shipped levels' summaries; and the map.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/level_tools.h"
#include "base/errors.h"
#include "base/json.h"
#include "engine/bitmap.h"
#include "level/level_check.h"
#include "level_fixture.h"
#include "platform/pictures.h"

namespace vorn::essai {
namespace {

namespace fs = std::filesystem;

struct Sortie {
  int statut = -1;
  std::string texte;  // standard output and error together
};

std::string Guillemets(const std::string& s) { return "'" + s + "'"; }

// Runs the program in `dossier` (a data folder) with `arguments`.
Sortie Lancer(const fs::path& dossier, const std::string& arguments) {
  const std::string commande =
      "cd " + Guillemets(dossier.string()) + " && " + Guillemets(VORN_BINARY) + " " + arguments + " 2>&1";
  Sortie sortie;
  FILE* tube = popen(commande.c_str(), "r");
  if (tube == nullptr) return sortie;
  char tampon[4096];
  std::size_t n = 0;
  while ((n = fread(tampon, 1, sizeof tampon, tube)) > 0) sortie.texte.append(tampon, n);
  const int statut = pclose(tube);
  sortie.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  return sortie;
}

const fs::path kFixtures = fs::path(VORN_SOURCE_DIR) / "tests/fixtures/levels";

// "LINE:COLUMN" of the first `repere` in `texte`, found after `apres`.
std::string Ou(const std::string& texte, const std::string& repere, const std::string& apres = "") {
  const std::size_t debut = apres.empty() ? 0 : texte.find(apres);
  const std::size_t offset = texte.find(repere, debut == std::string::npos ? 0 : debut);
  EXPECT_NE(offset, std::string::npos) << repere;
  const json::LineColumn at = json::LineColumnOf(texte, offset);
  return std::to_string(at.line) + ":" + std::to_string(at.column);
}

class VerificationDeNiveau : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = fs::temp_directory_path() / ("vorn-verif-" + std::to_string(getpid()));
    fs::create_directories(dossier_);
  }
  void TearDown() override { fs::remove_all(dossier_); }

  std::string Ecrire(const std::string& texte, const std::string& nom = "niveau.json") {
    std::ofstream(dossier_ / nom, std::ios::binary) << texte;
    return (dossier_ / nom).string();
  }

  fs::path dossier_;
};

struct CasErreur {
  const char* nom;
  const char* avant;    // replaced in the worked example...
  const char* apres;    // ...by this
  const char* repere;   // the error points at the first occurrence of this...
  const char* depuis;   // ...found after this (may be empty)
  const char* message;  // the game's own message
};

// One case per error the reader and the builders can raise.
const CasErreur kErreurs[] = {
    {"EntierAvecFraction", R"("tileSize": 16)", R"("tileSize": 16.0)", "16.0", "",
     "'16.0' n'est pas une valeur entière correcte"},
    {"EntierNonNumerique", R"("width": 40)", R"("width": "large")", "\"large\"", "",
     "'large' n'est pas une valeur entière correcte"},
    {"EntierNul", R"("height": 14)", R"("height": null)", "null", "",
     "La conversion de null en entier n'est pas supportée"},
    {"TexteObjet", R"("nom": "Exemple")", R"("nom": {"fr": "x"})", "{\"fr\"", "",
     "La conversion de objet en texte n'est pas supportée"},
    {"NombreTableau", R"("gravite": 0.5)", R"("gravite": [1])", "[1]", "",
     "La conversion de tableau en nombre n'est pas supportée"},
    {"NombreNonNumerique", R"("gravite": 0.5)", R"("gravite": "forte")", "\"forte\"", "",
     "'forte' n'est pas une valeur en virgule flottante correcte"},
    {"TableauAttendu", R"("scrollings": [])", R"("scrollings": {})", "{}", "", "Transtypage de classe incorrect"},
    {"CleManquante", R"("width": 40, )", "", "{", "", "Valeur 'width' introuvable"},
    {"CheminManquant", R"("ennemis": "0:13:20")", R"("enemis": "0:13:20")", "{ \"decor\"", "",
     "Valeur 'niveau.ennemis' introuvable"},
    {"ElementNonObjet", R"("decorElement": [ { "image": "decor.png" } ])", R"("decorElement": [ "decor.png" ])",
     "\"decor.png\"", "decorElement", "Valeur 'image' introuvable"},
    {"TuileNulle", R"("tileSize": 16)", R"("tileSize": 0)", "0,", "tileSize",
     "La valeur de 'tileSize' doit être au moins 1 (0)."},
    {"TuileGeante", R"("tileSize": 16)", R"("tileSize": 5000)", "5000", "",
     "La valeur de 'tileSize' doit être au plus 4096 (5000)."},
    {"NiveauTropLarge", R"("width": 40, "tileSize": 16)", R"("width": 1000000, "tileSize": 4096)", "1000000", "",
     "La largeur du niveau en pixels ('tileSize' × 'width' = 4096 × 1000000) dépasse 32 bits."},
    {"TuilesParLigneNul", R"("nbTilePerLine": 10)", R"("nbTilePerLine": 0)", "0,", "nbTilePerLine",
     "La valeur de 'nbTilePerLine' doit être au moins 1 (0)."},
    {"ImagesDeBonusNul", R"("count": 5, "duration": 1 },)", R"("count": 0, "duration": 1 },)", "0,", "cerise",
     "La valeur de 'count' de l'élément 0 de 'bonusElement' doit être au moins 1 (0)."},
    {"ImagesDEnnemiNul", R"("count": 4)", R"("count": -2)", "-2", "",
     "La valeur de 'count' de l'élément 0 de 'ennemiElement' doit être au moins 1 (-2)."},
    {"ImageDeDecorAbsente", R"("image": "decor.png")", R"("image": "absent.png")", "\"absent.png\"", "",
     "Le chargement du bitmap a échoué (.\\img\\absent.png)."},
    {"FeuilleAbsente", R"("tileImage": "tuiles.png")", R"("tileImage": "aucune.png")", "\"aucune.png\"", "",
     "Le chargement du bitmap a échoué (.\\img\\aucune.png)."},
    {"BandeDeBonusAbsente", R"("image": "gemme.png")", R"("image": "perdue.png")", "\"perdue.png\"", "",
     "Le chargement du bitmap a échoué (.\\sprites\\perdue.png)."},
    {"BandeDEnnemiAbsente", R"("image1": "ennemi-droite.png")", R"("image1": "x.png")", "\"x.png\"", "",
     "Le chargement du bitmap a échoué (.\\sprites\\x.png)."},
    {"EntreeVide", R"("decor": "0:10:3;t45:12:7")", R"("decor": "0:10:3;;t45:12:7")", ";t45", "",
     "Entrée 1 de la carte 'niveau.decor' invalide : «  » (trois champs attendus : référence, ligne, colonne)."},
    {"EntreeCourte", R"("bonus": "1:8:14")", R"("bonus": "1:8:14;0:3")", "0:3\"", "",
     "Entrée 1 de la carte 'niveau.bonus' invalide : « 0:3 » (trois champs attendus : référence, ligne, colonne)."},
    {"DecorHorsCatalogue", R"("decor": "0:10:3;t45:12:7")", R"("decor": "0:10:3;1:12:7")", "1:12:7", "",
     "Argument hors limites"},
    {"PlateformeHorsCatalogue", R"("plateformes": "1:9:12")", R"("plateformes": "1:9:12;2:9:1")", "2:9:1", "",
     "Argument hors limites"},
    {"BonusHorsCatalogue", R"("bonus": "1:8:14")", R"("bonus": "-1:8:14")", "-1:8", "", "Argument hors limites"},
    {"EnnemiHorsCatalogue", R"("ennemis": "0:13:20")", R"("ennemis": "0:13:20;7:1:1")", "7:1:1", "",
     "Argument hors limites"},
    {"EchappementDansLaCarte", R"("plateformes": "1:9:12")", R"("plateformes": "1:9:\u00e9;9:1:1")", "9:1:1", "",
     "Argument hors limites"},
    {"JsonMalForme", R"("nom": "Exemple",)", R"("nom": "Exemple" "x": 1,)", "\"x\"", "",
     "virgule ou accolade manquante"},
    {"RacineTableau", "{\n  \"height\"", "[{\n  \"height\"", "[", "", "ne contient pas un objet JSON"},
};

class ErreursUneParUne : public VerificationDeNiveau, public ::testing::WithParamInterface<CasErreur> {};

TEST_P(ErreursUneParUne, DonneLeMessageDuJeuALaValeurFautive) {
  const CasErreur& cas = GetParam();
  std::string texte = Remplacer(kNiveauExemple, cas.avant, cas.apres);
  if (std::string(cas.nom) == "RacineTableau") texte += "]";
  const std::string chemin = Ecrire(texte);
  const Sortie sortie = Lancer(kFixtures, "--check-level " + Guillemets(chemin));
  EXPECT_EQ(sortie.statut, 1) << sortie.texte;
  const std::string attendu = chemin + ":" + Ou(texte, cas.repere, cas.depuis) + ": error: ";
  const std::size_t ligne = sortie.texte.find(attendu);
  ASSERT_NE(ligne, std::string::npos) << "attendu : " << attendu << "\nobtenu :\n" << sortie.texte;
  const std::string suite =
      sortie.texte.substr(ligne + attendu.size(), sortie.texte.find('\n', ligne) - ligne - attendu.size());
  EXPECT_NE(suite.find(cas.message), std::string::npos) << suite;
}

INSTANTIATE_TEST_SUITE_P(Table, ErreursUneParUne, ::testing::ValuesIn(kErreurs),
                         [](const auto& cas) { return std::string(cas.param.nom); });

// The two errors of the picture limits, which take long texts to reach.
TEST_F(VerificationDeNiveau, LesLimitesDesImagesSontDesErreursALEntree) {
  std::string tuiles = "1";
  for (int i = 1; i < 1100; ++i) tuiles += ":1";
  const std::string large = Remplacer(kNiveauExemple, R"("image": "4:5:5:6")", "\"image\": \"" + tuiles + "\"");
  const std::string chemin = Ecrire(large);
  const Sortie sortie = Lancer(kFixtures, "--check-level " + Guillemets(chemin));
  EXPECT_EQ(sortie.statut, 1);
  const std::string attendu = chemin + ":" + Ou(large, "1:9:12") +
                              ": error: L'image du type de plateforme 1 est trop grande (1100 tuiles de 16 pixels).";
  EXPECT_NE(sortie.texte.find(attendu), std::string::npos) << attendu << "\n" << sortie.texte;

  // The level's pictures fill the 16 Mi pixels of its budget: the decor
  // picture and the tile sheet (13568 pixels), then one decor picture of
  // 32 x 24 per entry, 21827 of them; the next one is too many.
  std::string carte;
  for (int i = 0; i < 22000; ++i) carte += "0:1:1;";
  carte += "0:2:2";
  const std::string lourd = Remplacer(kNiveauExemple, R"("decor": "0:10:3;t45:12:7")", "\"decor\": \"" + carte + "\"");
  const Sortie budget = Lancer(kFixtures, "--check-level " + Guillemets(Ecrire(lourd, "lourd.json")));
  EXPECT_EQ(budget.statut, 1);
  const json::LineColumn entree = json::LineColumnOf(lourd, lourd.find("0:1:1;") + 21827 * 6);
  const std::string message = ":" + std::to_string(entree.line) + ":" + std::to_string(entree.column) +
                              ": error: Le niveau demande trop d'images : plus de 64 Mio de pixels à l'entrée 21827 "
                              "de la carte 'niveau.decor'.";
  EXPECT_NE(budget.texte.find(message), std::string::npos) << message << "\n" << budget.texte.substr(0, 2000);
  // The game says the same.
  const Sortie jeu = Lancer(kFixtures, "--headless --ticks 0 --level " + Guillemets(chemin));
  EXPECT_NE(jeu.texte.find("L'image du type de plateforme 1 est trop grande"), std::string::npos) << jeu.texte;
}

TEST_F(VerificationDeNiveau, UnFichierAbsentEstUneErreur) {
  const Sortie sortie = Lancer(kFixtures, "--check-level " + Guillemets((dossier_ / "nulle-part.json").string()));
  EXPECT_EQ(sortie.statut, 1);
  EXPECT_NE(sortie.texte.find("nulle-part.json:1:1: error: Le fichier de niveau "), std::string::npos) << sortie.texte;
}

// What follows `marker` in `text`, to the end of its line; "" when absent.
std::string LineAfter(const std::string& text, const std::string& marker) {
  const std::size_t start = text.find(marker);
  if (start == std::string::npos) return "";
  const std::size_t from = start + marker.size();
  return text.substr(from, text.find('\n', from) - from);
}

// The check and the start-up on the same file: the same verdict and, where
// they refuse it, the same message, which the check puts at the value at fault.
TEST_F(VerificationDeNiveau, RefusesWhatTheStartUpRefuses) {
  // A data folder of its own, with one large picture.
  const fs::path data = dossier_ / "data";
  fs::copy(kFixtures, data, fs::copy_options::recursive);
  ASSERT_NO_THROW(SaveBitmapToPng(Bitmap(512, 512), (data / "img" / "grande.png").string()));
  auto repeat = [](const std::string& piece, int times, const char* separator) {
    std::string text;
    for (int i = 0; i < times; ++i) text += (i ? separator : "") + piece;
    return text;
  };
  auto decorMap = [&](int entries) {
    return Remplacer(kNiveauExemple, R"("decor": "0:10:3;t45:12:7")",
                     "\"decor\": \"" + repeat("0:1:1", entries, ";") + "\"");
  };
  const std::string strip =
      R"({ "height": 8, "posY": 0, "scaleX": 1, "scaleY": 1, "image": "fond.png", "zorder": 0, "vitesse": 0 })";

  struct Level {
    std::string path;
    std::string at;  // "LINE:COLUMN" of the check's error; "" where it is not looked at
  };
  // A level file written from `text`, its error expected at the first `marker` after `after`.
  auto level = [&](const std::string& text, const std::string& marker = "", const std::string& after = "") {
    return Level{Ecrire(text, "level.json"), marker.empty() ? "" : Ou(text, marker, after)};
  };
  const struct {
    const char* name;
    std::function<Level()> make;
    bool refused;
    const char* sameUpTo;  // the messages are compared up to this text; null: whole
  } cases[] = {
      {"a level file past 4 MiB",
       [&] {
         return Level{Ecrire(kNiveauExemple + std::string(4 * 1024 * 1024, ' '), "large.json"), "1:1"};
       },
       true, nullptr},
      {"a folder",
       [&] {
         fs::create_directory(dossier_ / "folder.json");
         return Level{(dossier_ / "folder.json").string(), "1:1"};
       },
       true, nullptr},
      {"a FIFO",
       [&] {
         const fs::path fifo = dossier_ / "fifo.json";
         EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         return Level{fifo.string(), "1:1"};
       },
       true, nullptr},
      {"pictures past the budget, counted at a map entry", [&] { return level(decorMap(22000)); }, true,
       " à l'entrée "},
      {"pictures past the budget, counted as the file is read",
       [&] {
         return level(Remplacer(kNiveauExemple, R"("decorElement": [ { "image": "decor.png" } ])",
                                "\"decorElement\": [" + repeat(R"({ "image": "grande.png" })", 70, ", ") + "]"));
       },
       true, nullptr},
      {"pictures just within the budget", [&] { return level(decorMap(21000)); }, false, nullptr},
      {"gravity past its range",
       [&] { return level(Remplacer(kNiveauExemple, R"("gravite": 0.5)", R"("gravite": -1e30)"), "-1e30"); }, true,
       nullptr},
      {"a strip's scale past its range",
       [&] {
         return level(Remplacer(kNiveauExemple, R"("scrollings": [])",
                                "\"scrollings\": [" + strip + ", " +
                                    Remplacer(strip, R"("scaleY": 1)", R"("scaleY": 2e3)") + "]"),
                      "2e3");
       },
       true, nullptr},
      {"a picture's name past 4096 bytes",
       [&] {
         return level(Remplacer(kNiveauExemple, R"("tileImage": "tuiles.png")",
                                R"("tileImage": ")" + std::string(5000, 'a') + "\""),
                      "\"aaa");
       },
       true, nullptr},
      {"a motion descriptor past 1024 bytes",
       [&] {
         return level(Remplacer(kNiveauExemple, R"("style": 1, "animation": "")",
                                R"("style": 1, "animation": ")" + std::string(1025, 'x') + "\""),
                      "\"xxx");
       },
       true, nullptr},
      {"more strips than 256",
       [&] {
         return level(
             Remplacer(kNiveauExemple, R"("scrollings": [])", "\"scrollings\": [" + repeat(strip, 257, ", ") + "]"),
             "[", "\"scrollings\"");
       },
       true, nullptr},
      {"more decor pictures than 4096",
       [&] {
         return level(Remplacer(kNiveauExemple, R"("decorElement": [ { "image": "decor.png" } ])",
                                "\"decorElement\": [" + repeat(R"({ "image": "decor.png" })", 4097, ", ") + "]"),
                      "[", "\"decorElement\"");
       },
       true, nullptr},
      {"more map entries than 100000",
       [&] {
         return level(
             Remplacer(kNiveauExemple, R"("bonus": "1:8:14")", "\"bonus\": \"" + repeat("0:1:1", 100001, ";") + "\""),
             "\"0:1:1", "\"bonus\": ");
       },
       true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Level made = c.make();
    const Sortie check = Lancer(data, "--check-level " + Guillemets(made.path));
    const Sortie game = Lancer(data, "--headless --ticks 0 --level " + Guillemets(made.path));
    EXPECT_EQ(check.statut, c.refused ? 1 : 0) << check.texte.substr(0, 2000);
    EXPECT_EQ(game.statut, c.refused ? 1 : 0) << game.texte.substr(0, 2000);
    if (!c.refused) continue;
    std::string checkMessage = LineAfter(check.texte, ": error: ");
    std::string gameMessage = LineAfter(game.texte, "Erreur d'application: ");
    ASSERT_FALSE(gameMessage.empty()) << game.texte.substr(0, 2000);
    if (c.sameUpTo != nullptr) {
      checkMessage = checkMessage.substr(0, checkMessage.find(c.sameUpTo));
      gameMessage = gameMessage.substr(0, gameMessage.find(c.sameUpTo));
    }
    EXPECT_EQ(checkMessage, gameMessage) << check.texte.substr(0, 2000);
    if (!made.at.empty()) {
      EXPECT_NE(check.texte.find(made.path + ":" + made.at + ": error: "), std::string::npos)
          << made.at << "\n"
          << check.texte.substr(0, 2000);
    }
  }
}

TEST_F(VerificationDeNiveau, ListeToutesLesErreursIndependantesDUnFichier) {
  std::string texte = Remplacer(kNiveauExemple, R"("width": 40)", R"("width": 4.5)");
  texte = Remplacer(texte, R"("image": "decor.png")", R"("image": "absent.png")");
  texte = Remplacer(texte, R"("count": 4)", R"("count": 0)");
  texte = Remplacer(texte, R"("plateformes": "1:9:12")", R"("plateformes": "1:9:12;5:1:1;;0:2:2;9:3:3")");
  const std::string chemin = Ecrire(texte);
  const Sortie sortie = Lancer(kFixtures, "--check-level " + Guillemets(chemin));
  EXPECT_EQ(sortie.statut, 1);
  const std::vector<std::string> attendus = {
      chemin + ":" + Ou(texte, "4.5") + ": error: '4.5' n'est pas une valeur entière correcte",
      chemin + ":" + Ou(texte, "\"absent.png\"") + ": error: Le chargement du bitmap a échoué (.\\img\\absent.png).",
      chemin + ":" + Ou(texte, "0,", "image2") +
          ": error: La valeur de 'count' de l'élément 0 de 'ennemiElement' doit être au moins 1 (0).",
      chemin + ":" + Ou(texte, "5:1:1") + ": error: Argument hors limites",
      chemin + ":" + Ou(texte, ";0:2:2") + ": error: Entrée 2 de la carte 'niveau.plateformes' invalide",
      chemin + ":" + Ou(texte, "9:3:3") + ": error: Argument hors limites",
  };
  std::size_t depuis = 0;
  for (const std::string& attendu : attendus) {
    const std::size_t trouve = sortie.texte.find(attendu, depuis);
    ASSERT_NE(trouve, std::string::npos) << attendu << "\n" << sortie.texte;
    depuis = trouve;  // in file order
  }
  // The decor image that failed is not reported again by the entry that uses it.
  EXPECT_EQ(sortie.texte.find("absent.png", sortie.texte.find("absent.png") + 1), std::string::npos) << sortie.texte;
}

TEST_F(VerificationDeNiveau, SArreteAUneLimiteSensee) {
  std::string carte;
  for (int i = 0; i < 500; ++i) carte += "9:1:" + std::to_string(i) + ";";
  carte.pop_back();
  const std::string chemin =
      Ecrire(Remplacer(kNiveauExemple, R"("plateformes": "1:9:12")", "\"plateformes\": \"" + carte + "\""));
  const Sortie sortie = Lancer(kFixtures, "--check-level " + Guillemets(chemin));
  EXPECT_EQ(sortie.statut, 1);
  std::size_t lignes = 0;
  for (std::size_t p = sortie.texte.find(": error: "); p != std::string::npos;
       p = sortie.texte.find(": error: ", p + 1))
    ++lignes;
  EXPECT_EQ(lignes, 50u);
  EXPECT_NE(sortie.texte.find("trop d'erreurs"), std::string::npos);
}

TEST_F(VerificationDeNiveau, AvertitDesErreursProbablesSansEchouer) {
  std::string texte = Remplacer(kNiveauExemple, R"("bonus": "1:8:14")", R"("bonus": "0:8:14;0:8:900")");
  texte = Remplacer(texte, R"("deplacement": "")", R"("deplacement": "X:2:3", "Vitesse": 2)");
  const std::string chemin = Ecrire(texte);
  const Sortie sortie = Lancer(kFixtures, "--check-level " + Guillemets(chemin));
  EXPECT_EQ(sortie.statut, 0) << sortie.texte;
  for (const std::string& attendu : {
           chemin + ":" + Ou(texte, "0:8:900") + ": warning: Le bonus 1 est hors du niveau",
           chemin + ":" + Ou(texte, "\"0:8:14;") + ": warning: Le niveau n'a aucun rubis",
           chemin + ":" + Ou(texte, "{ \"image\": \"gemme.png\"") +
               ": warning: Le type de bonus 1 ne sert à aucune entrée",
           chemin + ":" + Ou(texte, "\"X:2:3\"") + ": warning: Le mouvement « X » est écrit en capitale",
           chemin + ":" + Ou(texte, "\"Vitesse\"") + ": warning: Clé 'Vitesse' inconnue",
       }) {
    EXPECT_NE(sortie.texte.find(attendu), std::string::npos) << attendu << "\n" << sortie.texte;
  }
  EXPECT_NE(sortie.texte.find("niveau « Exemple » correct"), std::string::npos) << sortie.texte;
}

TEST_F(VerificationDeNiveau, LeNiveauDeLaForetEstCorrectEtResume) {
  const Sortie sortie = Lancer(fs::path(VORN_SOURCE_DIR) / "data", "--check-level");
  EXPECT_EQ(sortie.statut, 0) << sortie.texte;
  EXPECT_EQ(sortie.texte.find(": error: "), std::string::npos) << sortie.texte;
  // Every key the level holds is one the level format knows.
  EXPECT_EQ(sortie.texte.find(": warning: Clé"), std::string::npos) << sortie.texte;
  for (const char* attendu : {"levels/niveau-foret.json : niveau « La Forêt » correct.",
                              "taille : 185 × 14 tuiles de 16 pixels, soit 2960 × 224 pixels", "rubis à récupérer : 7",
                              "ennemis : 5", "bandes : 5 (4 derrière, 1 devant)", "départ du joueur : x 40, y 146"}) {
    EXPECT_NE(sortie.texte.find(attendu), std::string::npos) << attendu << "\n" << sortie.texte;
  }
}

TEST_F(VerificationDeNiveau, LaCarteMontreToutLeNiveau) {
  const fs::path png = dossier_ / "carte.png";
  const Sortie sortie =
      Lancer(kFixtures, "--level " + Guillemets(Ecrire(kNiveauExemple)) + " --map " + Guillemets(png.string()));
  ASSERT_EQ(sortie.statut, 0) << sortie.texte;
  const fs::path ici = fs::current_path();
  fs::current_path(dossier_);  // the loader reads relative paths only
  const Bitmap carte = LoadBitmapFromFile("carte.png");
  fs::current_path(ici);
  EXPECT_EQ(carte.Width(), 40 * 16 + 400);  // the level and the play field past its end
  EXPECT_EQ(carte.Height(), 224);
  // The enemy stands at column 20 on row 13 (its container lies 24 pixels
  // right of the level's edge): its picture is there, not black.
  EXPECT_NE(carte.At(24 + 20 * 16 + 16, 13 * 16 - 12), 0xFF000000u);
  EXPECT_EQ(carte.At(24 + 20 * 16 - 8, 13 * 16 - 12), 0xFF000000u);
}

TEST_F(VerificationDeNiveau, UnNiveauDonneSeJoueEtSesErreursLeNomment) {
  const std::string chemin = Ecrire(Remplacer(kNiveauExemple, R"("tileSize": 16)", R"("tileSize": "seize")"));
  const Sortie sortie = Lancer(kFixtures, "--headless --ticks 1 --level " + Guillemets(chemin));
  EXPECT_EQ(sortie.statut, 1);
  EXPECT_NE(sortie.texte.find("Erreur d'application: 'seize' n'est pas une valeur entière correcte"), std::string::npos)
      << sortie.texte;
  const Sortie json =
      Lancer(kFixtures, "--headless --ticks 1 --level " + Guillemets(Ecrire("{\"height\": ", "coupe.json")));
  EXPECT_EQ(json.statut, 1);
  EXPECT_NE(json.texte.find("Le fichier de niveau " + (dossier_ / "coupe.json").string()), std::string::npos)
      << json.texte;
  const Sortie bon = Lancer(kFixtures, "--headless --ticks 3 --level " + Guillemets(Ecrire(kNiveauExemple)));
  EXPECT_EQ(bon.statut, 0) << bon.texte;
}

TEST(VerificationHostile, UnFichierMutileDonneDesDiagnosticsJamaisUnPlantage) {
  // Random damage to the worked example, checked in-process under the sanitizers:
  // every diagnostic lies inside the text, and the check agrees with the game.
  const fs::path ici = fs::current_path();
  fs::current_path(kFixtures);
  const fs::path fichier = fs::temp_directory_path() / ("vorn-verif-hostile-" + std::to_string(getpid()) + ".json");
  std::mt19937 hasard(20261216);
  static const char* const morceaux[] = {"-1", "0", "2147483647", "1e30", "null", "[]",    "{}",  "\"\"",
                                         ";",  ":", ",",          "\"",   "}",    "\\u00", "t-9", "x:-1:-9"};
  for (int n = 0; n < 200; ++n) {
    std::string texte = kNiveauExemple;
    for (int k = 1 + static_cast<int>(hasard() % 3); k > 0; --k) {
      const std::size_t i = hasard() % texte.size();
      if (hasard() % 2)
        texte.erase(i, 1 + hasard() % 6);
      else
        texte.insert(i, morceaux[hasard() % std::size(morceaux)]);
    }
    std::ofstream(fichier, std::ios::binary) << texte;
    const LevelCheckResult r = CheckLevelAndBuild(fichier.string());
    const std::size_t lignes = static_cast<std::size_t>(std::count(texte.begin(), texte.end(), '\n')) + 1;
    for (const Diagnostic& d : r.diagnostics) {
      EXPECT_GE(d.line, 1u);
      EXPECT_LE(d.line, lignes) << d.message;
      EXPECT_FALSE(d.message.empty());
    }
    bool joue = true;
    try {
      TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, 1u, fichier.string()});
    } catch (const std::exception&) {
      joue = false;
    }
    EXPECT_EQ(r.Passed(), joue) << texte << "\n" << FormatDiagnostics("f", r);
  }
  fs::remove(fichier);
  fs::current_path(ici);
}

TEST(DecalagesJson, ChaqueValeurSaitOuElleCommence) {
  const std::string texte = "{\n  \"a\": [1, \"d\\u00e9j\\u00e0:x\", {\"b\": null}],\n\t\"c\":true }";
  const json::Value racine = json::Parse(texte, "t");
  EXPECT_EQ(racine.offset, 0u);
  const json::Value& a = racine.members[0].second;
  EXPECT_EQ(texte.substr(racine.keyOffsets[0], 3), "\"a\"");
  EXPECT_EQ(texte[a.offset], '[');
  EXPECT_EQ(texte[a.items[0].offset], '1');
  EXPECT_EQ(texte[a.items[1].offset], '"');
  EXPECT_EQ(texte[a.items[2].offset], '{');
  EXPECT_EQ(texte.substr(a.items[2].members[0].second.offset, 4), "null");
  EXPECT_EQ(texte.substr(racine.members[1].second.offset, 4), "true");
  EXPECT_EQ(texte.substr(racine.keyOffsets[1], 3), "\"c\"");
  // "déjà:x": the decoded ':' (byte 6) sits after two escapes in the file.
  EXPECT_EQ(texte[json::OffsetInValue(texte, a.items[1], 6)], ':');
  EXPECT_EQ(json::LineColumnOf(texte, racine.members[1].second.offset).line, 3u);
  try {
    json::GetInt(a.items[2], "b");
    FAIL();
  } catch (const EVornError& e) {
    ASSERT_TRUE(e.offset.has_value());
    EXPECT_EQ(*e.offset, a.items[2].members[0].second.offset);
  }
}

}  // namespace
}  // namespace vorn::essai
