// The level designer's commands: the level check and the whole-level map.
#include "app/level_tools.h"

#include <algorithm>
#include <iostream>

#include "app/campaign_tools.h"
#include "base/errors.h"
#include "base/messages.h"
#include "engine/play_field.h"
#include "engine/render/render.h"
#include "form/game_form.h"
#include "level/campaign.h"
#include "level/level_check.h"
#include "platform/fonts.h"
#include "platform/pictures.h"
#include "platform/window.h"

namespace vorn {

namespace {

// With each side bounded first, the area product is at most 65536 × 65536 = 2^32, which fits in 64
// bits.
constexpr std::int64_t kMaxMapSide = 1 << 16;
constexpr std::uint64_t kMaxMapPixels = 64ull * 1024 * 1024;  // 256 MiB of RGBA

}  // namespace

LevelCheckResult CheckLevelAndBuild(const std::string& path) {
  LevelCheckOptions options;
  // The form is dropped as soon as it is made: only an exception out of its construction matters.
  // A clock stuck at zero and a fixed seed give every check the same build.
  options.build = [&path] { TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, 0u, path}); };
  return CheckLevel(path, options);
}

int RunCheckLevel(const std::string& path, const std::string& name) {
  if (IsCampaignFile(path)) return RunCheckCampaign(path, name);
  const LevelCheckResult result = CheckLevelAndBuild(path);
  const std::string shown = QuoteForMessage(name);
  std::cerr << FormatDiagnostics(shown, result);
  if (!result.Passed()) return 1;
  std::cout << FormatSummary(shown, result);
  return 0;
}

Bitmap DrawLevelMap(TForm1& form, bool frontStrips) {
  // At the right end the view shows a whole play field past the level's width.
  const std::int64_t width = static_cast<std::int64_t>(form.tailleNiveau) + kPlayFieldWidth;
  // Widened to 64 bits before multiplying, so a huge line count meets the limits below instead of
  // overflowing. A level lower than the play field still gets its full height.
  const std::int64_t height = std::max<std::int64_t>(kPlayFieldHeight, std::int64_t{form.nbLine} * form.TileSize);
  // Tested before the form is touched, so a refused form is left as it was. The area can be the
  // tighter limit: a map 65536 wide may be at most 1024 high.
  if (width > kMaxMapSide || height > kMaxMapSide ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxMapPixels) {
    throw EVornError("Le niveau est trop grand pour une carte (" + std::to_string(width) + " × " +
                     std::to_string(height) + " pixels).");
  }
  form.GameLoop->Stop();
  form.ClientWidth = static_cast<int>(width);
  form.ClientHeight = static_cast<int>(height);
  form.layZoneJeu->Scale = {1, 1};
  form.layZoneJeu->Visible = true;
  form.layInfos->Visible = false;
  form.layMessage->Visible = false;
  form.layNiveau->Position = {0, 0};
  form.joueur->Position = {static_cast<float>(form.playerStartPosX),
                           static_cast<float>(std::int64_t{form.playerStartPosY} + 1)};
  // Every strip stretched over the whole map, in its plane as the game draws it.
  bool inFront = false;
  // Child order is plane order: strips met before layNiveau lie behind the level, later ones in
  // front of it.
  for (std::size_t i = 0; i < form.layZoneJeu->ChildCount(); ++i) {
    Component* child = form.layZoneJeu->Child(i);
    if (child == form.layNiveau) inFront = true;
    if (auto* strip = dynamic_cast<TScrolling*>(child)) {
      strip->Position.X = 0;
      strip->Visible = frontStrips || !inFront;
      // The strip's scale multiplies its width, so it is divided out: on a map 3000 wide, a strip
      // at scale 2 gets 1500. The 0.01 floor prevents a division by zero.
      strip->Rectangle()->Width = static_cast<float>(width) / std::max(strip->Scale.X, 0.01f);
    }
  }
  // A platform that fades starts fully transparent: the map shows it anyway.
  for (std::size_t i = 0; i < form.recPlateforme->ChildCount(); ++i) {
    if (auto* platform = dynamic_cast<Rectangle*>(form.recPlateforme->Child(i))) platform->SetOpacity(1);
  }
  Bitmap map;
  auto text = CreateTextRasterizer();
  RenderScene(form, map, *text);
  return map;
}

// Without a seed, 0 is used, so the same level gives the same build. The inner handler turns a
// failed write into a warning; a level that does not load or is too large reaches the outer one.
int RunMap(const std::string& path, const std::string& png, std::optional<std::uint32_t> seed, bool frontStrips) {
  try {
    auto form = TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, seed.value_or(0), path});
    const Bitmap map = DrawLevelMap(*form, frontStrips);
    try {
      SaveBitmapToPng(map, png);
    } catch (const EVornError& e) {
      Warn(std::string("carte (--map) non écrite : ") + e.what());
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    ReportApplicationError(e.what());
    return 1;
  }
}

}  // namespace vorn
