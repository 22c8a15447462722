// The ghost's game and its look.
#include "app/ghost.h"

#include <algorithm>
#include <utility>

#include "base/errors.h"
#include "engine/play_field.h"

namespace vorn {

namespace {

// The mark at the view's edge, in play-field units.
constexpr float kMarkWidth = 5;
constexpr float kMarkHeight = 18;
constexpr float kMarkMargin = 2;
constexpr float kMarkOpacity = 0.85f;
constexpr Pixel kMarkOutline = 0xFF1D4F91;  // the tint, darker: seen on sky and on leaves

FormEnvironment GhostEnvironment(const FormEnvironment& player, const Tape& tape) {
  FormEnvironment environment;
  environment.seed = tape.seed ? tape.seed : player.seed;
  environment.levelFile = player.levelFile;
  environment.parkFarAnimations = player.parkFarAnimations;
  return environment;  // no listener: a ghost is heard by nobody; its own clock and game time
}

Pixel TintPixel(Pixel p) {
  const auto mix = [](Pixel from, Pixel to, int shift) {
    const int a = static_cast<int>((from >> shift) & 0xFF);
    const int b = static_cast<int>((to >> shift) & 0xFF);
    return static_cast<Pixel>((a * (100 - kGhostTintPercent) + b * kGhostTintPercent + 50) / 100) << shift;
  };
  return (p & 0xFF000000u) | mix(p, kGhostTint, 16) | mix(p, kGhostTint, 8) | mix(p, kGhostTint, 0);
}

}  // namespace

Ghost::Ghost(const FormEnvironment& player, Tape tape)
    : tape_(std::move(tape)), games_(GhostEnvironment(player, tape_)) {
  look_.Name = "fantome";
  look_.Fill.Kind = BrushKind::Bitmap;
  look_.Stroke.Kind = BrushKind::None;
  mark_.Name = "repereFantome";
  mark_.Fill.Color = kGhostTint;
  mark_.Stroke.Color = kMarkOutline;
  mark_.Stroke.Thickness = 1;
  mark_.Width = kMarkWidth;
  mark_.Height = kMarkHeight;
  mark_.XRadius = mark_.YRadius = kMarkWidth / 2;
  mark_.SetOpacity(kMarkOpacity);
  DeliverDue();
}

void Ghost::ClockEvent() {
  // On after its end too: its game stands still then, as a replay's does.
  games_.ClockEvent();
  DeliverDue();
}

void Ghost::DeliverDue() {
  for (; next_ < tape_.events.size() && tape_.events[next_].tick <= games_.Ticks(); ++next_) {
    try {
      games_.Deliver(tape_.events[next_]);
    } catch (const EVornError&) {
      // A restart whose level no longer starts: the ghost stays in the game it has.
    }
  }
}

PointF Ghost::PlayerInLevel() const {
  const TForm1& form = games_.Form();
  return {form.joueur->Position.X - form.layNiveau->Position.X, form.joueur->Position.Y - form.layNiveau->Position.Y};
}

const Bitmap& Ghost::Tinted(const Bitmap& frame) {
  const auto key = frame.Identity();
  if (const auto it = tinted_.find(key); it != tinted_.end()) return it->second;
  Bitmap tinted(frame.Width(), frame.Height());
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) tinted.Set(x, y, TintPixel(frame.At(x, y)));
  return tinted_.emplace(key, std::move(tinted)).first->second;
}

SceneInsertion Ghost::InsertionFor(const TForm1& player) {
  const Rectangle& ghost = *games_.Form().joueur;
  // The ghost's place on its screen, moved by how far the two views have scrolled apart.
  const Layout& ours = *games_.Form().layNiveau;
  const Layout& theirs = *player.layNiveau;
  look_.Position = {static_cast<float>(double{ghost.Position.X} + (double{theirs.Position.X} - ours.Position.X)),
                    static_cast<float>(double{ghost.Position.Y} + (double{theirs.Position.Y} - ours.Position.Y))};
  look_.Width = ghost.Width;
  look_.Height = ghost.Height;
  look_.Scale = ghost.Scale;
  look_.RotationAngle = ghost.RotationAngle;
  look_.SetOpacity(kGhostOpacity * ghost.Opacity());
  look_.Visible = ghost.Visible;
  if (ghost.Fill.Bitmap.IsEmpty())
    look_.Fill.Bitmap = Bitmap();
  else if (look_.Fill.Bitmap.Identity() != Tinted(ghost.Fill.Bitmap).Identity())
    look_.Fill.Bitmap = Tinted(ghost.Fill.Bitmap);
  // Beyond an edge of the view: the mark stands at that edge instead.
  const bool before = look_.Position.X + look_.Width <= 0;
  const bool after = look_.Position.X >= kPlayFieldWidth;
  if (!before && !after) return {player.joueur, &look_};
  const float y = std::clamp(look_.Position.Y + (look_.Height - kMarkHeight) / 2, kMarkMargin,
                             kPlayFieldHeight - kMarkHeight - kMarkMargin);
  mark_.Position = {before ? kMarkMargin : kPlayFieldWidth - kMarkWidth - kMarkMargin, y};
  mark_.Visible = ghost.Visible;
  return {player.joueur, &mark_};
}

}  // namespace vorn
