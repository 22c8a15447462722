// Live reload of the level: the watcher, and a rebuild that checks the level
// first and only then builds a new form, so that a broken edit never touches
// the game on screen. Only one form runs on the animation clock at a time: the
// new one joins it while the old one waits between two clock events, and the
// old one leaves it when the session drops it.
#include "app/level_reload.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <system_error>
#include <tuple>

#include "base/runtime.h"
#include "level/level_check.h"

namespace vorn {

namespace {

// A bonus entry as the builder reads it: kind, row, column.
using CleBonus = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

std::optional<CleBonus> Cle(const std::string& entree) {
  const std::vector<std::string> champs = Split(entree, ':');
  if (champs.size() < 3) return std::nullopt;
  return CleBonus{StrToIntDef(champs[0], 0), StrToIntDef(champs[1], 0), StrToIntDef(champs[2], 0)};
}

bool EstBonus(const Component* c, std::size_t i) { return c->Name == "bonus" + std::to_string(i); }

// The bonuses of `carte` that the form no longer holds: the ones the player took.
std::multiset<CleBonus> BonusPris(const TForm1& forme, const std::string& carte) {
  std::set<std::string> restants;
  for (std::size_t i = 0; i < forme.recBonus->ChildCount(); ++i) restants.insert(forme.recBonus->Child(i)->Name);
  std::multiset<CleBonus> pris;
  const std::vector<std::string> entrees = Split(carte, ';');
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    if (restants.count("bonus" + std::to_string(i))) continue;
    if (const auto cle = Cle(entrees[i])) pris.insert(*cle);
  }
  return pris;
}

}  // namespace

// ---- The watcher ----

std::vector<SurveillanceFichiers::Signature> SurveillanceFichiers::Lire(const std::vector<std::string>& chemins) {
  std::vector<Signature> signatures;
  for (const std::string& chemin : chemins) {
    Signature s;
    std::error_code erreur;
    const std::filesystem::path p(chemin);
    if (std::filesystem::is_regular_file(p, erreur)) {
      s.existe = true;
      s.taille = std::filesystem::file_size(p, erreur);
      if (erreur) s.taille = 0;
      s.date = std::filesystem::last_write_time(p, erreur);
      if (erreur) s.date = {};
    }
    signatures.push_back(s);
  }
  return signatures;
}

void SurveillanceFichiers::Surveiller(std::vector<std::string> chemins) {
  std::sort(chemins.begin(), chemins.end());
  chemins.erase(std::unique(chemins.begin(), chemins.end()), chemins.end());
  chemins_ = std::move(chemins);
  vues_ = Lire(chemins_);
  enAttente_.reset();
}

bool SurveillanceFichiers::Changement() {
  std::vector<Signature> maintenant = Lire(chemins_);
  if (maintenant == vues_) {
    enAttente_.reset();
    return false;
  }
  if (enAttente_ && *enAttente_ == maintenant) {
    vues_ = std::move(maintenant);
    enAttente_.reset();
    return true;
  }
  enAttente_ = std::move(maintenant);  // changed, or still changing: look again next time
  return false;
}

// ---- The rebuild ----

RechargementNiveau::RechargementNiveau(FormEnvironment environnement, std::string nom)
    : environnement_(std::move(environnement)), nom_(std::move(nom)) {
  Verifier();
  carteBonus_ = carteEnCours_;
}

bool RechargementNiveau::Verifier() {
  LevelCheckOptions options;
  LevelCheckResult resultat;
  try {
    resultat = CheckLevel(environnement_.fichierNiveau, options);
  } catch (const std::exception& e) {
    erreur_ = nom_ + ":1:1: " + e.what();
    return false;
  }
  // Watch the pictures the level names now, found or not, so that adding a
  // missing one brings the level back too.
  std::vector<std::string> chemins{GamePathToNative(environnement_.fichierNiveau)};
  for (const std::string& image : resultat.pictures) chemins.push_back(GamePathToNative(image));
  surveillance_.Surveiller(std::move(chemins));
  carteEnCours_ = resultat.bonusMap;
  if (!resultat.Passed()) {
    erreur_ = FirstError(nom_, resultat);
    return false;
  }
  erreur_.clear();
  return true;
}

std::unique_ptr<TForm1> RechargementNiveau::Recharger(const TForm1& actuelle) {
  if (!Verifier()) return nullptr;
  std::unique_ptr<TForm1> nouvelle;
  try {
    nouvelle = TForm1::Create(environnement_);
  } catch (const std::exception& e) {
    erreur_ = nom_ + ":1:1: " + e.what();
    return nullptr;
  }
  Reprendre(actuelle, *nouvelle);
  carteBonus_ = carteEnCours_;
  return nouvelle;
}

void RechargementNiveau::Reprendre(const TForm1& a, TForm1& n) const {
  // A game that has ended starts afresh: there is nothing left to carry on.
  if (a.layMessage->Visible && !a.layZoneJeu->Visible) return;

  n.nbVie = a.nbVie;
  n.nbCerise = a.nbCerise;
  n.dateDebut = a.dateDebut;
  // The gems already taken stay taken where the new level still has them.
  std::multiset<CleBonus> pris = BonusPris(a, carteBonus_);
  std::int32_t rubis = 0;
  const std::vector<std::string> entrees = Split(carteEnCours_, ';');
  for (std::size_t i = 0, enfant = 0; i < entrees.size() && enfant < n.recBonus->ChildCount(); ++i) {
    Component* bonus = n.recBonus->Child(enfant);
    const auto cle = Cle(entrees[i]);
    const auto trouve = cle ? pris.find(*cle) : pris.end();
    if (!EstBonus(bonus, i) || trouve == pris.end()) {
      ++enfant;
      continue;
    }
    if (std::get<0>(*cle) == 1) ++rubis;
    pris.erase(trouve);
    n.recBonus->DestroyChild(bonus);
  }
  n.nbPierre = rubis;

  // The player's place, in the level: kept when the level still holds it.
  const float decalage = a.layNiveau->Position.X;
  const double xNiveau = double{a.joueur->Position.X} - decalage;
  const bool dansLeNiveau = decalage <= 0 && decalage > -n.tailleNiveau && xNiveau >= 0 &&
                            xNiveau < static_cast<double>(n.tailleNiveau) &&
                            a.joueur->Position.Y <= static_cast<float>(n.ClientHeight);
  if (!dansLeNiveau) return;
  n.defilerNiveau(decalage);
  n.joueur->Position = a.joueur->Position;
  n.vitesseX = a.vitesseX;
  n.vitesseY = a.vitesseY;
  n.variationY = a.variationY;
  n.direction = a.direction;
  n.toucheAvancer = a.toucheAvancer;
  n.toucheReculer = a.toucheReculer;
  n.toucheBaisser = a.toucheBaisser;
  n.toucheSauter = a.toucheSauter;
  n.oldAnimation = a.oldAnimation;
  n.enCollision = a.enCollision;
  n.oldPlateformePosX = kPasDePlateforme;  // the platforms start their motions again
  struct Strip {
    const char* fichier;
    const Bitmap TForm1::*strip;
    std::int32_t images;
  };
  static const Strip strips[] = {
      {"player-idle.png", &TForm1::playerIdle, 4},      {"player-idle-gauche.png", &TForm1::playerIdleGauche, 4},
      {"player-run.png", &TForm1::playerRun, 6},        {"player-run-gauche.png", &TForm1::playerRunGauche, 6},
      {"player-crouch.png", &TForm1::playerBaisser, 2}, {"player-crouch-gauche.png", &TForm1::playerBaisserGauche, 2},
      {"sauter.png", &TForm1::playerSauter, 1},         {"sauter-gauche.png", &TForm1::playerSauterGauche, 1},
      {"player-hurt.png", &TForm1::playerToucher, 2}};
  for (const Strip& s : strips)
    if (a.stripAffiche == s.fichier) n.montrerStrip(n.*(s.strip), s.images);
}

// ---- In the window session ----

namespace {
constexpr std::int64_t kTicsEntreDeuxRegards = 25;  // clock events between two looks at the files: 0.25 s
const std::string kAucuneErreur;
}  // namespace

RechargementEnFenetre::RechargementEnFenetre(SessionOptions& options, bool surveiller, std::string nom)
    : nom_(std::move(nom)) {
  if (options.replay || options.record) return;
  options.onReloadRequest = [this] { Recharger(); };
  if (surveiller) {
    // Counted in clock events: the loop runs several in one turn when a frame is due.
    options.onClockEvents = [this] {
      if (!session_ || !rechargement_) return;
      const std::int64_t tic = session_->Games().Ticks();
      if (tic - dernierRegard_ < kTicsEntreDeuxRegards) return;
      dernierRegard_ = tic;
      if (rechargement_->Modifie()) Recharger();
    };
  }
}

void RechargementEnFenetre::Brancher(WindowSession& session) {
  session_ = &session;
  rechargement_ = std::make_unique<RechargementNiveau>(session.Games().Environment(), nom_);
}

const std::string& RechargementEnFenetre::Erreur() const {
  return rechargement_ ? rechargement_->Erreur() : kAucuneErreur;
}

void RechargementEnFenetre::Recharger() {
  if (!session_ || !rechargement_) return;
  GameSession& jeux = session_->Games();
  if (auto nouvelle = rechargement_->Recharger(jeux.Form())) {
    jeux.ReplaceForm(std::move(nouvelle));
  } else {
    AfficherErreurNiveau(jeux.Form(), rechargement_->Erreur());
  }
  session_->Redraw();
}

void AfficherErreurNiveau(TForm1& forme, const std::string& erreur) {
  forme.lblInfo->Text = erreur;
  forme.layMessage->Visible = true;
  forme.layMessage->BringToFront();
}

}  // namespace vorn
