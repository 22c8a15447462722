// The arithmetic and the limits the level reader, the builders and the
// motions share: wrapping 32-bit products and the largest tile the game cuts.
#pragma once
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/errors.h"

namespace vorn {

// A 32-bit product that wraps like the game's integer arithmetic, without the
// undefined behaviour of a signed overflow (map rows and columns are any integer).
inline std::int32_t Produit32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
inline std::int32_t Somme32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// A tile is a picture of its own: TileSize x TileSize must stay within the
// bitmap limits (4096 x 4096 x 4 bytes = 64 MB).
inline constexpr std::int32_t kTileSizeMax = 4096;

// "La valeur de 'tileSize' doit être au moins 1 (0)." and its kin: `cle` names the key.
inline EVornError ValeurTropPetite(const std::string& cle, std::int32_t valeur) {
  return EVornError("La valeur de " + cle + " doit être au moins 1 (" + std::to_string(valeur) +
                    ").");
}

inline EVornError TuileTropGrande(std::int32_t tileSize) {
  return EVornError("La valeur de 'tileSize' doit être au plus " + std::to_string(kTileSizeMax) +
                    " (" + std::to_string(tileSize) + ").");
}

}  // namespace vorn
