// Live reload of the level for level designers: a watcher of the level file
// and of the pictures it names, and a rebuild that keeps the game going. The
// session calls it from the window loop, between clock events; no SDL here:
//
//   RechargementNiveau rechargement(environment, "levels/x.json");  // once the first form is up
//   // --watch: every 25 clock events or so;  F5: at once, whatever Modifie() says
//   if (rechargement.Modifie()) {
//     if (auto nouvelle = rechargement.Recharger(*form)) {
//       form = std::move(nouvelle);  // the old form leaves the animation clock here
//     } else {
//       AfficherErreurNiveau(*form, rechargement.Erreur());  // the old level plays on
//     }
//   }
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "form/game_form.h"

namespace vorn {

// Polls files by size and modification time.
class SurveillanceFichiers {
 public:
  // Replaces the files watched (native paths); their present state counts as seen.
  void Surveiller(std::vector<std::string> chemins);
  // True once some file differs from what was seen and has then held still for
  // one more poll, so that a file still being written is not read half-way.
  bool Changement();

 private:
  struct Signature {
    bool existe = false;
    std::uintmax_t taille = 0;
    std::filesystem::file_time_type date{};
    bool operator==(const Signature&) const = default;
  };
  static std::vector<Signature> Lire(const std::vector<std::string>& chemins);

  std::vector<std::string> chemins_;
  std::vector<Signature> vues_;
  std::optional<std::vector<Signature>> enAttente_;  // a change waiting to hold still
};

class RechargementNiveau {
 public:
  // `environnement` is what the session gives each form it makes (its
  // fichierNiveau names the level); `nom` is the level file as messages show it.
  // Starts watching the level as it is now (the current form's level).
  RechargementNiveau(FormEnvironment environnement, std::string nom);

  // Polls; true when the level file or one of its pictures changed and held still.
  bool Modifie() { return surveillance_.Changement(); }

  // Builds the level again. Success: a new form that carries on the game of
  // `actuelle` (lives, cherries, the time; the gems already taken stay taken;
  // the player keeps its place when that place still lies in the level, else
  // it starts again at the level's start); Erreur() is then empty. Failure:
  // null, `actuelle` untouched, and Erreur() gives "FILE:LINE:COLUMN: message"
  // for the message panel. Never throws.
  std::unique_ptr<TForm1> Recharger(const TForm1& actuelle);
  const std::string& Erreur() const { return erreur_; }

 private:
  // Reads the level's bonus map and its pictures; false when the level is not correct.
  bool Verifier();
  void Reprendre(const TForm1& ancienne, TForm1& nouvelle) const;

  FormEnvironment environnement_;
  std::string nom_;
  std::string erreur_;
  std::string carteBonus_;    // of the level the current form was built from
  std::string carteEnCours_;  // of the level being checked
  SurveillanceFichiers surveillance_;
};

// Live reload in the window session: F5 at any time, and with `surveiller`
// (--watch) a look at the files every few turns of the loop that ran clock
// events. Make it before the session, with the session's options (it sets
// their hooks), then Brancher() it to the session once made. Nothing is set
// while a tape is recorded or replayed: the tape would no longer replay.
class RechargementEnFenetre {
 public:
  RechargementEnFenetre(SessionOptions& options, bool surveiller, std::string nom);
  void Brancher(WindowSession& session);
  const std::string& Erreur() const;

 private:
  void Recharger();

  std::string nom_;
  WindowSession* session_ = nullptr;
  std::unique_ptr<RechargementNiveau> rechargement_;
  std::int64_t dernierRegard_ = 0;  // the clock event of the last look at the files
};

// Shows a level error in the form's message panel over the level, which stays
// on screen and plays on; a successful reload brings a new form without it.
void AfficherErreurNiveau(TForm1& forme, const std::string& erreur);

}  // namespace vorn
