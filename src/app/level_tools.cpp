// The level designer's commands: the level check and the whole-level map.
#include "app/level_tools.h"

#include <algorithm>
#include <iostream>

#include "base/errors.h"
#include "base/messages.h"
#include "engine/render/render.h"
#include "form/game_form.h"
#include "level/level_check.h"
#include "platform/fonts.h"
#include "platform/pictures.h"
#include "platform/window.h"

namespace vorn {

namespace {

constexpr std::int64_t kHauteurVue = 224;  // the play field's height, logical pixels
constexpr std::int64_t kLargeurVue = 400;  // at the right end, a whole play field past the level's width
constexpr std::int64_t kCoteCarteMax = 1 << 16;
constexpr std::uint64_t kPixelsCarteMax = 64ull * 1024 * 1024;  // 256 MiB of RGBA

}  // namespace

LevelCheckResult CheckLevelAndBuild(const std::string& chemin) {
  LevelCheckOptions options;
  options.build = [&chemin] { TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, 0u, chemin}); };
  return CheckLevel(chemin, options);
}

int RunCheckLevel(const std::string& chemin, const std::string& nom) {
  const LevelCheckResult resultat = CheckLevelAndBuild(chemin);
  std::cerr << FormatDiagnostics(nom, resultat);
  if (!resultat.Passed()) return 1;
  std::cout << FormatSummary(nom, resultat);
  return 0;
}

Bitmap DessinerCarte(TForm1& form) {
  const std::int64_t largeur = static_cast<std::int64_t>(form.tailleNiveau) + kLargeurVue;
  const std::int64_t hauteur = std::max<std::int64_t>(kHauteurVue, std::int64_t{form.nbLine} * form.TileSize);
  if (largeur > kCoteCarteMax || hauteur > kCoteCarteMax ||
      static_cast<std::uint64_t>(largeur) * static_cast<std::uint64_t>(hauteur) > kPixelsCarteMax) {
    throw EVornError("Le niveau est trop grand pour une carte (" + std::to_string(largeur) + " × " +
                     std::to_string(hauteur) + " pixels).");
  }
  form.GameLoop->Stop();
  form.ClientWidth = static_cast<int>(largeur);
  form.ClientHeight = static_cast<int>(hauteur);
  form.layZoneJeu->Scale = {1, 1};
  form.layZoneJeu->Visible = true;
  form.layInfos->Visible = false;
  form.layMessage->Visible = false;
  form.layNiveau->Position = {0, 0};
  form.joueur->Position = {static_cast<float>(form.playerStartPosX),
                           static_cast<float>(std::int64_t{form.playerStartPosY} + 1)};
  // Strips behind the level, stretched over the whole map; those in front would hide it.
  bool devant = false;
  for (std::size_t i = 0; i < form.layZoneJeu->ChildCount(); ++i) {
    Component* enfant = form.layZoneJeu->Child(i);
    if (enfant == form.layNiveau) devant = true;
    if (auto* strip = dynamic_cast<TScrolling*>(enfant)) {
      strip->Position.X = 0;
      strip->Visible = !devant;
      strip->Rectangle()->Width = static_cast<float>(largeur) / std::max(strip->Scale.X, 0.01f);
    }
  }
  // A platform that fades starts fully transparent: the map shows it anyway.
  for (std::size_t i = 0; i < form.recPlateforme->ChildCount(); ++i) {
    if (auto* plateforme = dynamic_cast<Rectangle*>(form.recPlateforme->Child(i))) plateforme->SetOpacity(1);
  }
  Bitmap carte;
  auto texte = CreateTextRasterizer();
  RenderScene(form, carte, *texte);
  return carte;
}

int RunMap(const std::string& chemin, const std::string& png, std::optional<std::uint32_t> seed) {
  try {
    auto form = TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, seed.value_or(0), chemin});
    const Bitmap carte = DessinerCarte(*form);
    if (!SaveBitmapToPng(carte, png)) {
      Warn("impossible d'écrire la carte " + png);
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    ReportApplicationError(e.what());
    return 1;
  }
}

}  // namespace vorn
