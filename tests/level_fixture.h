// What the level, builder and motion tests share: a game form started in the
// fixture folder tests/fixtures/levels (levels/, sprites/, img/), with its
// game loop stopped so that only the level's own animations run, and level
// files written on the fly from one template.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/animation.h"
#include "form/game_form.h"

namespace vorn::essai {

// The level of the worked example: tile size 16, ten tiles to a row of the sheet.
inline const std::string kNiveauExemple = R"({
  "height": 14, "width": 40, "tileSize": 16, "nom": "Exemple",
  "scrollings": [],
  "decorElement": [ { "image": "decor.png" } ],
  "plateformElement": [
    { "image": "1:2", "style": 1, "animation": "" },
    { "image": "4:5:5:6", "style": 2, "animation": "" } ],
  "bonusElement": [
    { "image": "cerise.png", "count": 5, "duration": 1 },
    { "image": "gemme.png", "count": 5, "duration": 1 } ],
  "ennemiElement": [
    { "image1": "ennemi-droite.png", "image2": "ennemi-gauche.png", "count": 4,
      "duration": 0.8, "deplacement": "" } ],
  "tileImage": "tuiles.png", "nbTilePerLine": 10, "gravite": 0.5,
  "playerStartPosX": 30, "playerStartPosY": 40,
  "niveau": { "decor": "0:10:3;t45:12:7", "plateformes": "1:9:12", "bonus": "1:8:14",
              "ennemis": "0:13:20" }
})";

// `texte` with its first `avant` replaced by `apres`; the test fails when it is absent.
inline std::string Remplacer(std::string texte, const std::string& avant, const std::string& apres) {
  const auto position = texte.find(avant);
  EXPECT_NE(position, std::string::npos) << avant;
  if (position != std::string::npos) texte.replace(position, avant.size(), apres);
  return texte;
}

class FormeDeNiveau : public ::testing::Test {
 protected:
  void SetUp() override {
    ancienDossier_ = std::filesystem::current_path();
    std::filesystem::current_path(VORN_SOURCE_DIR "/tests/fixtures/levels");
    temporaire_ = std::filesystem::temp_directory_path() / ("vorn-niveaux-" + std::to_string(::getpid()));
    std::filesystem::create_directories(temporaire_);
    forme = TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, 1234u});
    forme->GameLoop->Stop();
  }

  void TearDown() override {
    forme.reset();
    AnimationClock::Instance().SetErrorReporter(nullptr);
    std::filesystem::remove_all(temporaire_);
    std::filesystem::current_path(ancienDossier_);
  }

  // Writes a level file and gives its path.
  std::string Niveau(const std::string& texte, const std::string& nom = "niveau.json") {
    const auto chemin = temporaire_ / nom;
    std::ofstream(chemin, std::ios::binary) << texte;
    return chemin.string();
  }

  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) AnimationClock::Instance().Tick();
  }

  // The rectangle built from entry i of a container.
  static Rectangle* Enfant(Rectangle* conteneur, std::size_t i) {
    return dynamic_cast<Rectangle*>(conteneur->Child(i));
  }

  std::unique_ptr<TForm1> forme;

 private:
  std::filesystem::path ancienDossier_;
  std::filesystem::path temporaire_;
};

}  // namespace vorn::essai
