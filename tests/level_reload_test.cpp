// Live reload as the window session drives it, on the virtual clock: the level
// file is edited between clock events; a valid edit is picked up with the game
// carried on, a broken or half-written one gives the error and keeps the old
// level running, and the fix brings the game back.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/level_reload.h"
#include "base/json.h"
#include "engine/animation.h"
#include "level_fixture.h"
#include "platform/fonts.h"
#include "platform/window.h"

namespace vorn::essai {
namespace {

namespace fs = std::filesystem;

class Rechargement : public ::testing::Test {
 protected:
  void SetUp() override {
    ancien_ = fs::current_path();
    dossier_ = fs::temp_directory_path() / ("vorn-rechargement-" + std::to_string(getpid()));
    fs::remove_all(dossier_);
    // A data folder of our own, so that its pictures can be touched.
    fs::copy(fs::path(VORN_SOURCE_DIR) / "tests/fixtures/levels", dossier_, fs::copy_options::recursive);
    fs::current_path(dossier_);
    niveau_ = (dossier_ / "mon-niveau.json").string();
    Ecrire(kNiveauExemple);
    environnement_ = FormEnvironment{[this] { return temps_; }, 7u, niveau_};
    forme_ = TForm1::Create(environnement_);
    rechargement_ = std::make_unique<LevelReload>(environnement_, "mon-niveau.json");
  }

  void TearDown() override {
    rechargement_.reset();
    forme_.reset();
    fs::current_path(ancien_);
    fs::remove_all(dossier_);
  }

  // Writes the level and dates it a second later than the last write, so that
  // a change always shows whatever the file system's clock resolution.
  void Ecrire(const std::string& texte) {
    std::ofstream(niveau_, std::ios::binary) << texte;
    Dater(niveau_);
  }
  void Dater(const fs::path& chemin) {
    date_ += std::chrono::seconds(1);
    fs::last_write_time(chemin, date_);
  }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      temps_ += 10;
      AnimationClock::Instance().Tick();
    }
  }

  // What the session does every few clock events, and on F5 (forcer).
  bool Sonder(bool forcer = false) {
    if (!rechargement_->Changed() && !forcer) return false;
    std::unique_ptr<TForm1> nouvelle = rechargement_->Reload(*forme_);
    if (!nouvelle) return false;
    forme_ = std::move(nouvelle);
    return true;
  }

  std::int64_t temps_ = 0;
  fs::file_time_type date_ = fs::file_time_type::clock::now();
  std::string niveau_;
  FormEnvironment environnement_;
  std::unique_ptr<TForm1> forme_;
  std::unique_ptr<LevelReload> rechargement_;
  fs::path dossier_;

 private:
  fs::path ancien_;
};

// The window as the session sees it, with no display: time moves only by waits.
class ShellFactice : public SessionShell {
 public:
  void Poll(std::vector<WindowEvent>& events) override {
    events.insert(events.end(), aLivrer.begin(), aLivrer.end());
    aLivrer.clear();
  }
  void Present(const Bitmap&) override {}
  void SetFullscreen(bool) override {}
  std::int64_t NowUs() override { return maintenant_; }
  void Wait(std::int64_t us) override { maintenant_ += std::max<std::int64_t>(us, 1); }
  std::int64_t FramePeriodUs() override { return 50'000; }
  std::int64_t WallClockMs() override { return maintenant_ / 1000; }

  std::vector<WindowEvent> aLivrer;

 private:
  std::int64_t maintenant_ = 0;
};

TEST_F(Rechargement, DansLaFenetreLaSurveillanceEtF5RechargentLeNiveau) {
  rechargement_.reset();
  forme_.reset();  // only the session's games on the clock
  SessionOptions options;
  options.environment = FormEnvironment{nullptr, 7u, niveau_};
  WindowReload rechargement(options, true, "mon-niveau.json");
  ShellFactice shell;
  auto texte = CreateTextRasterizer();
  WindowSession session(shell, *texte, std::move(options));
  rechargement.Attach(session);
  auto jouer = [&](std::int64_t us) {
    for (const std::int64_t fin = shell.NowUs() + us; shell.NowUs() < fin;) ASSERT_TRUE(session.Step());
  };
  jouer(300'000);
  const std::int64_t tics = session.Games().Ticks();

  Ecrire(Remplacer(kNiveauExemple, R"("nom": "Exemple")", R"("nom": "Surveille")"));
  jouer(1'000'000);
  EXPECT_EQ(session.Games().Form().titreNiveau, "Surveille");
  EXPECT_GT(session.Games().Ticks(), tics);  // one session, one clock, going on

  Ecrire("{ \"height\": 14, \"width\": ");  // half-written
  jouer(1'000'000);
  EXPECT_EQ(session.Games().Form().titreNiveau, "Surveille");
  EXPECT_TRUE(session.Games().Form().layMessage->Visible);
  EXPECT_EQ(session.Games().Form().lblInfo->Text, rechargement.Error());
  EXPECT_EQ(rechargement.Error().rfind("mon-niveau.json:1:", 0), 0u) << rechargement.Error();

  Ecrire(kNiveauExemple);
  jouer(1'000'000);
  EXPECT_EQ(session.Games().Form().titreNiveau, "Exemple");
  EXPECT_FALSE(session.Games().Form().layMessage->Visible);
  EXPECT_TRUE(rechargement.Error().empty());

  // F5: built again at once, with no change on disk.
  const TForm1* avant = &session.Games().Form();
  WindowEvent f5;
  f5.named = NamedKey::F5;
  f5.down = true;
  shell.aLivrer.push_back(f5);
  jouer(20'000);
  EXPECT_NE(&session.Games().Form(), avant);
}

TEST_F(Rechargement, RienPendantQuUneBandeSEnregistre) {
  SessionOptions options;
  std::ostringstream bande;
  options.record = &bande;
  WindowReload rechargement(options, true, "mon-niveau.json");
  EXPECT_FALSE(options.onReloadRequest);
  EXPECT_FALSE(options.onClockEvents);
}

TEST_F(Rechargement, UneModificationValideEstPriseEnGardantLaPartie) {
  Ticks(20);
  EXPECT_FALSE(rechargement_->Changed());
  // The player has gone on a little and lost a life.
  forme_->nbVie = 2;
  forme_->nbCerise = 3;
  forme_->defilerNiveau(-50);
  forme_->joueur->Position = {120, 60};
  forme_->avancer();

  Ecrire(Remplacer(kNiveauExemple, R"("nom": "Exemple")", R"("nom": "Exemple revu")"));
  EXPECT_FALSE(Sonder());  // seen changing: wait until it holds still
  EXPECT_TRUE(Sonder());
  EXPECT_TRUE(rechargement_->Error().empty());
  EXPECT_EQ(forme_->titreNiveau, "Exemple revu");
  EXPECT_EQ(forme_->lblTitre->Text, "Exemple revu");
  EXPECT_EQ(forme_->nbVie, 2);
  EXPECT_EQ(forme_->nbCerise, 3);
  EXPECT_EQ(forme_->layNiveau->Position.X, -50);
  EXPECT_EQ(forme_->joueur->Position.X, 120);
  EXPECT_EQ(forme_->joueur->Position.Y, 60);
  EXPECT_TRUE(forme_->toucheAvancer);
  EXPECT_EQ(forme_->shownStrip, "player-run.png");
  Ticks(30);  // and it plays on
  EXPECT_LT(forme_->layNiveau->Position.X, -50);
  EXPECT_FALSE(Sonder());
}

TEST_F(Rechargement, UneErreurGardeLAncienNiveauEtLaCorrectionLeRamene) {
  Ticks(5);
  TForm1* avant = forme_.get();
  // Half-written: the editor has only written the first part so far.
  const std::string texte = Remplacer(kNiveauExemple, R"("nom": "Exemple")", R"("nom": "Deux")");
  Ecrire(texte.substr(0, texte.size() / 2));
  EXPECT_FALSE(Sonder());
  EXPECT_FALSE(Sonder());
  EXPECT_EQ(forme_.get(), avant);
  const std::string& erreur = rechargement_->Error();
  EXPECT_EQ(erreur.rfind("mon-niveau.json:", 0), 0u) << erreur;
  EXPECT_NE(erreur.find(": Le fichier de niveau " + niveau_ + " n'est pas un JSON valide"), std::string::npos)
      << erreur;
  ShowLevelError(*forme_, erreur);
  EXPECT_TRUE(forme_->layMessage->Visible);
  EXPECT_TRUE(forme_->layZoneJeu->Visible);
  Ticks(10);  // the old level plays on, the error in front of it
  EXPECT_EQ(forme_->titreNiveau, "Exemple");
  EXPECT_EQ(forme_->lblInfo->Text, erreur);

  // A value at fault: its line and column.
  const std::string faux = Remplacer(texte, R"("gravite": 0.5)", R"("gravite": "lourde")");
  Ecrire(faux);
  Sonder();
  EXPECT_FALSE(Sonder());
  const json::LineColumn at = json::LineColumnOf(faux, faux.find("\"lourde\""));
  EXPECT_EQ(rechargement_->Error(), "mon-niveau.json:" + std::to_string(at.line) + ":" + std::to_string(at.column) +
                                        ": 'lourde' n'est pas une valeur en virgule flottante correcte");
  EXPECT_EQ(forme_.get(), avant);

  Ecrire(texte);
  Sonder();
  EXPECT_TRUE(Sonder());
  EXPECT_TRUE(rechargement_->Error().empty());
  EXPECT_EQ(forme_->titreNiveau, "Deux");
  EXPECT_FALSE(forme_->layMessage->Visible);
  Ticks(10);
}

TEST_F(Rechargement, UneImageDuNiveauQuiChangeLeRecharge) {
  Dater(dossier_ / "img/decor.png");
  Sonder();
  EXPECT_TRUE(Sonder());
  // The player's own strips are not the level's: no reload for them.
  Dater(dossier_ / "sprites/player-run.png");
  EXPECT_FALSE(Sonder());
  EXPECT_FALSE(Sonder());
}

TEST_F(Rechargement, UnePierrePriseResteEtUnJoueurHorsDuNiveauRepartDuDebut) {
  // The player took the gem: gone from the level, counted.
  forme_->recBonus->DestroyChild(forme_->recBonus->Child(0));
  forme_->nbPierre = 1;
  forme_->defilerNiveau(-400);
  forme_->joueur->Position = {150, 60};
  forme_->nbVie = 1;

  // The level shrinks to 20 columns (320 pixels): the player's place is gone.
  Ecrire(Remplacer(kNiveauExemple, R"("width": 40)", R"("width": 20)"));
  Sonder();
  ASSERT_TRUE(Sonder()) << rechargement_->Error();
  EXPECT_EQ(forme_->recBonus->ChildCount(), 0u);
  EXPECT_EQ(forme_->nbPierre, 1);
  EXPECT_EQ(forme_->nbPierreMax, 1);
  EXPECT_EQ(forme_->nbVie, 1);
  EXPECT_EQ(forme_->layNiveau->Position.X, 0);
  EXPECT_EQ(forme_->joueur->Position.X, 30);  // the level's start

  // A second gem elsewhere: only the one taken stays taken.
  Ecrire(Remplacer(kNiveauExemple, R"("bonus": "1:8:14")", R"("bonus": "1:8:14;1:5:5")"));
  Sonder();
  ASSERT_TRUE(Sonder()) << rechargement_->Error();
  ASSERT_EQ(forme_->recBonus->ChildCount(), 1u);
  EXPECT_EQ(forme_->recBonus->Child(0)->Name, "bonus1");
  EXPECT_EQ(forme_->nbPierre, 1);
  EXPECT_EQ(forme_->nbPierreMax, 2);
}

TEST_F(Rechargement, UnePartieFinieRecommence) {
  forme_->nbVie = 0;
  Ticks(1);
  ASSERT_FALSE(forme_->layZoneJeu->Visible);
  ASSERT_TRUE(Sonder(true)) << rechargement_->Error();  // F5
  EXPECT_EQ(forme_->nbVie, 3);
  EXPECT_TRUE(forme_->layZoneJeu->Visible);
}

TEST_F(Rechargement, AucuneModificationNeCasseLeJeu) {
  // Every prefix of the level, as a slow editor would write it: an error or a
  // level, never a crash, and the game always plays on.
  const std::string texte = kNiveauExemple;
  for (std::size_t n = 0; n <= texte.size(); n += 37) {
    Ecrire(texte.substr(0, n));
    Sonder();
    Sonder();
    Ticks(1);
  }
  Ecrire(texte);
  Sonder();
  EXPECT_TRUE(Sonder());
  EXPECT_TRUE(rechargement_->Error().empty());
}

}  // namespace
}  // namespace vorn::essai
