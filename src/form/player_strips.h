// The player's nine strips, the one table of them: the file each is read from
// (in .\sprites\), the form's field that holds it and its frame count.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "form/game_form.h"

namespace vorn {

struct PlayerStripFacts {
  PlayerStrip strip;
  const char* file;
  Bitmap TForm1::*field;
  std::int32_t frames;
};

// In the order of PlayerStrip, which is the order FormCreate loads them in.
inline constexpr std::array<PlayerStripFacts, 9> kPlayerStrips{{
    {PlayerStrip::Idle, "player-idle.png", &TForm1::playerIdle, 4},
    {PlayerStrip::IdleLeft, "player-idle-gauche.png", &TForm1::playerIdleGauche, 4},
    {PlayerStrip::Run, "player-run.png", &TForm1::playerRun, 6},
    {PlayerStrip::RunLeft, "player-run-gauche.png", &TForm1::playerRunGauche, 6},
    {PlayerStrip::Crouch, "player-crouch.png", &TForm1::playerBaisser, 2},
    {PlayerStrip::CrouchLeft, "player-crouch-gauche.png", &TForm1::playerBaisserGauche, 2},
    {PlayerStrip::Jump, "sauter.png", &TForm1::playerSauter, 1},
    {PlayerStrip::JumpLeft, "sauter-gauche.png", &TForm1::playerSauterGauche, 1},
    {PlayerStrip::Hurt, "player-hurt.png", &TForm1::playerToucher, 2},
}};

static_assert(
    [] {
      for (std::size_t i = 0; i < kPlayerStrips.size(); ++i)
        if (static_cast<std::size_t>(kPlayerStrips[i].strip) != i) return false;
      return true;
    }(),
    "kPlayerStrips follows the order of PlayerStrip");

constexpr const PlayerStripFacts& FactsOf(PlayerStrip strip) { return kPlayerStrips[static_cast<std::size_t>(strip)]; }

// The strip read from `file` (a name as `shownStrip` gives it), or null.
inline const PlayerStripFacts* FindPlayerStrip(std::string_view file) {
  for (const PlayerStripFacts& facts : kPlayerStrips)
    if (file == facts.file) return &facts;
  return nullptr;
}

}  // namespace vorn
