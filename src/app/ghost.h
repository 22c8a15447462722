// The ghost: a second game of the level being played, driven by a tape on the
// same clock events as the player's but on a clock and a generator of its
// own, so that the player's game is exactly what it would be without it. Only
// its player is drawn, translucent and tinted, just behind the player.
#pragma once
#include <array>
#include <cstdint>
#include <map>

#include "app/session.h"
#include "app/tape.h"
#include "engine/render/render.h"
#include "engine/scene.h"
#include "form/game_form.h"

namespace vorn {

// How the ghost shows: opacity and the colour its pixels lean towards.
inline constexpr float kGhostOpacity = 0.4f;
inline constexpr Pixel kGhostTint = 0xFF7FC8FF;
inline constexpr int kGhostTintPercent = 35;

class Ghost {
 public:
  // The ghost's game starts at once, on `player`'s level, with the tape's
  // seed (the player's when the tape has none), on game time and silent. A
  // level that does not start throws as the player's would (EVornError).
  Ghost(const FormEnvironment& player, Tape tape);

  // One clock event, in step with the player's; then the tape's events for it.
  // A ghost whose game was won stays at the finish.
  void ClockEvent();

  const TForm1& Form() const { return games_.Form(); }
  std::int64_t Ticks() const { return games_.Ticks(); }
  bool Ended() const { return games_.Ended(); }
  // The ghost's player in level coordinates (what positionJoueur reads, unrounded).
  PointF PlayerInLevel() const;

  // The ghost as `player`'s scene draws it: just behind its player, where the
  // ghost stands in the level that `player` shows now; out of the view to the
  // left or right, a small mark at that edge, at the ghost's height.
  SceneInsertion InsertionFor(const TForm1& player);

 private:
  void DeliverDue();
  const Bitmap& Tinted(const Bitmap& frame);

  Tape tape_;
  std::size_t next_ = 0;
  GameSession games_;
  Rectangle look_;                                         // drawn in the player's scene, never part of it
  Rectangle mark_;                                         // where the ghost is when it is out of the view
  std::map<std::array<std::uint64_t, 4>, Bitmap> tinted_;  // by the frame's identity
};

}  // namespace vorn
