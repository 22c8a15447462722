// The level check for level designers: reads a level file the way the game
// does, without playing it, and lists every problem it finds with the line and
// column of the JSON value at fault, plus warnings and a short summary.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vorn {

struct Diagnostic {
  bool erreur = true;  // false: a warning (the level loads, but almost surely not as meant)
  std::size_t ligne = 1;
  std::size_t colonne = 1;
  std::string message;  // an error's text is the game's own
};

// What the level holds, for the check's summary.
struct ResumeNiveau {
  std::string titre;
  std::int32_t colonnes = 0, lignes = 0, tileSize = 0;
  std::int64_t largeurPixels = 0, hauteurPixels = 0;
  std::size_t decor = 0;
  std::map<std::string, std::size_t> plateformesParStyle;  // "blocHaut" -> count
  std::size_t plateformes = 0, plateformesMobiles = 0;
  std::size_t cerises = 0, rubis = 0, autresBonus = 0;
  std::size_t ennemis = 0;
  std::size_t bandesDerriere = 0, bandesDevant = 0;
  std::int32_t departX = 0, departY = 0;
};

struct ResultatVerification {
  std::vector<Diagnostic> diagnostics;  // in file order of discovery, errors and warnings mixed
  bool tronque = false;                 // stopped at the error limit
  ResumeNiveau resume;
  // The pictures the level names (game paths such as ".\img\sky.png"), found or not:
  // what a watcher looks at besides the level file.
  std::vector<std::string> images;
  std::string carteBonus;  // the bonus map string, as the builders get it

  std::size_t Erreurs() const;
  bool Correct() const { return Erreurs() == 0; }
};

struct OptionsVerification {
  std::size_t erreursMax = 50;  // a sane limit for one run
  // The game's own build of the level, run when the check's walk found no
  // error, so that nothing the game would refuse goes unseen (the walk covers
  // what it knows): what it throws is reported. Empty: the walk alone.
  std::function<void()> construire;
};

// `chemin`: a game path or an absolute path, as the form's fichierNiveau.
ResultatVerification VerifierNiveau(const std::string& chemin, const OptionsVerification& options = {});

// "FILE:LINE:COLUMN: error: message" lines (warnings say "warning"), one per
// diagnostic, `nom` being the file as the user named it.
std::string FormaterDiagnostics(const std::string& nom, const ResultatVerification& resultat);
// The first error alone, on one line, for the message panel.
std::string PremiereErreur(const std::string& nom, const ResultatVerification& resultat);
// The summary printed on success.
std::string FormaterResume(const std::string& nom, const ResultatVerification& resultat);

}  // namespace vorn
