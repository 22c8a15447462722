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
#include <utility>

#include <unistd.h>

#include "engine/animation.h"
#include "form/game_form.h"

namespace vorn::testing {

// The level of the worked example: tile size 16, ten tiles to a row of the sheet.
inline const std::string kExampleLevel = R"({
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

// `text` with its first `before` replaced by `after`; the test fails when it is absent.
inline std::string ReplaceFirst(std::string text, const std::string& before, const std::string& after) {
  const auto position = text.find(before);
  EXPECT_NE(position, std::string::npos) << before;
  if (position != std::string::npos) text.replace(position, before.size(), after);
  return text;
}

class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(VORN_SOURCE_DIR "/tests/fixtures/levels");
    temporary_ = std::filesystem::temp_directory_path() / ("vorn-niveaux-" + std::to_string(::getpid()));
    std::filesystem::create_directories(temporary_);
    form = TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, 1234u});
    form->GameLoop->Stop();
  }

  void TearDown() override {
    form.reset();
    AnimationClock::Instance().SetErrorReporter(nullptr);
    std::filesystem::remove_all(temporary_);
    std::filesystem::current_path(previousFolder_);
  }

  // Writes a level file and gives its path.
  std::string WriteLevel(const std::string& text, const std::string& name = "niveau.json") {
    const auto path = temporary_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) AnimationClock::Instance().Tick();
  }

  // The rectangle built from entry i of a container.
  static Rectangle* ChildAt(Rectangle* container, std::size_t i) {
    return dynamic_cast<Rectangle*>(container->Child(i));
  }

  std::unique_ptr<TForm1> form;

 private:
  std::filesystem::path previousFolder_;
  std::filesystem::path temporary_;
};

}  // namespace vorn::testing
