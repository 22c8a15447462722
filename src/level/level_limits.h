// The arithmetic and the limits the level reader, the builders and the
// motions share: wrapping 32-bit products and the largest tile the game cuts.
#pragma once
#include <cstddef>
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

// The level's width in pixels is a 32-bit integer.
inline EVornError LargeurTropGrande(std::int32_t tileSize, std::int32_t nbCol) {
  return EVornError("La largeur du niveau en pixels ('tileSize' × 'width' = " + std::to_string(tileSize) +
                    " × " + std::to_string(nbCol) + ") dépasse 32 bits.");
}

// The builders' messages, shared with the level check. Every map entry needs
// its three fields; an empty entry (a doubled or trailing ";") is a mistake.
inline EVornError EntreeInvalide(const std::string& texte, std::size_t i, const char* carte) {
  return EVornError("Entrée " + std::to_string(i) + " de la carte '" + carte + "' invalide : « " + texte +
                    " » (trois champs attendus : référence, ligne, colonne).");
}

// A map reference outside its catalogue.
inline EVornError HorsLimites() { return EVornError("Argument hors limites"); }

inline EVornError PlateformeTropGrande(std::int32_t genre, std::size_t tuiles, std::int32_t tileSize) {
  return EVornError("L'image du type de plateforme " + std::to_string(genre) + " est trop grande (" +
                    std::to_string(tuiles) + " tuiles de " + std::to_string(tileSize) + " pixels).");
}

// All the pictures the builders make for one level: 256 MiB of pixels, a
// hundred times what a full-size level needs.
inline constexpr std::uint64_t kPixelsDuNiveauMax = 64ull * 1024 * 1024;

inline EVornError TropDImages(std::size_t entree, const char* carte) {
  return EVornError("Le niveau demande trop d'images : plus de 256 Mio de pixels à l'entrée " +
                    std::to_string(entree) + " de la carte '" + carte + "'.");
}

}  // namespace vorn
