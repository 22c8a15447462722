// The limits the level reader, the builders and the level check share, and
// the messages that refuse what passes them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/errors.h"
#include "base/runtime.h"
#include "engine/bitmap.h"

namespace vorn {

// A tile is a picture of its own: TileSize x TileSize must stay within the
// bitmap limits (4096 x 4096 x 4 bytes = 64 MB).
inline constexpr std::int32_t kTileSizeMax = 4096;

// What a level file may hold. Each limit is checked before the work it
// bounds; the forest level stays far below every one.
inline constexpr std::uint64_t kFichierNiveauMax = 4ull * 1024 * 1024;  // bytes of the level file
inline constexpr std::size_t kBandesMax = 256;                          // elements of "scrollings"
inline constexpr std::size_t kCatalogueMax = 4096;                      // elements of each catalogue array
inline constexpr std::size_t kEntreesMax = 100'000;                     // entries of each map string
// Every picture the form loads or makes (player strips, strips, catalogue,
// tile sheet, tiles, platform rows, bonus and enemy strips), in pixels: 64 MiB.
inline constexpr std::uint64_t kPixelsDuNiveauMax = 16ull * 1024 * 1024;
// Texts that every map entry of a kind goes back to: a picture's name (as a
// path can be long) and a motion descriptor.
inline constexpr std::size_t kNomImageMax = 4096;     // bytes
inline constexpr std::size_t kDescripteurMax = 1024;  // bytes
// Numbers applied on every clock event, in logical pixels per tick (per tick
// for gravity) or as a factor.
inline constexpr float kGraviteMax = 1000;
inline constexpr float kVitesseBandeMax = 1000;
inline constexpr float kEchelleMax = 1000;

// The level file as text, within its cap: its size is checked before a byte
// is read, and a folder, a FIFO or a device is not read at all.
inline std::string ReadLevelText(const std::string& path) {
  try {
    return ReadTextFile(path, kFichierNiveauMax);
  } catch (const FileError& e) {
    switch (e.kind) {
      case FileError::Kind::Missing: throw EVornError("Le fichier de niveau " + path + " est introuvable.");
      case FileError::Kind::NotRegular:
        throw EVornError("Le fichier de niveau " + path + " n'est pas un fichier ordinaire.");
      case FileError::Kind::TooBig:
        throw EVornError("Le fichier de niveau " + path + " est trop grand (au plus " +
                         std::to_string(kFichierNiveauMax / (1024 * 1024)) + " Mio).");
      case FileError::Kind::Failed: break;
    }
    throw EVornError("Le fichier de niveau " + path + " ne peut pas être lu.");
  }
}

// Where a picture counted in the level's pixel budget comes from.
inline std::string ForPicture(const std::string& path) { return "pour l'image « " + path + " »"; }
inline std::string AtMapEntry(std::size_t i, const char* map) {
  return "à l'entrée " + std::to_string(i) + " de la carte '" + map + "'";
}
inline EVornError TooManyPixels(const std::string& where) {
  return EVornError("Le niveau demande trop d'images : plus de " +
                    std::to_string(kPixelsDuNiveauMax * 4 / (1024 * 1024)) + " Mio de pixels " + where + ".");
}

inline EVornError TexteTropLong(const std::string& cle, std::size_t longueur, std::size_t maximum) {
  return EVornError("Le texte de " + cle + " est trop long (" + std::to_string(longueur) + " octets, au plus " +
                    std::to_string(maximum) + ").");
}

inline EVornError TropDElements(const std::string& cle, std::size_t nombre, std::size_t maximum) {
  return EVornError("Le tableau '" + cle + "' a trop d'éléments (" + std::to_string(nombre) + ", au plus " +
                    std::to_string(maximum) + ").");
}

// "La valeur de 'gravite' doit être comprise entre -1000 et 1000 (-3e+38)."
inline EVornError HorsIntervalle(const std::string& cle, float valeur, float limite) {
  char texte[64];
  std::snprintf(texte, sizeof texte, "%g", static_cast<double>(valeur));
  char borne[32];
  std::snprintf(borne, sizeof borne, "%g", static_cast<double>(limite));
  return EVornError("La valeur de " + cle + " doit être comprise entre -" + borne + " et " + borne + " (" + texte +
                    ").");
}

// "La valeur de 'tileSize' doit être au moins 1 (0)." and its kin: `cle` names the key.
inline EVornError ValeurTropPetite(const std::string& cle, std::int32_t valeur) {
  return EVornError("La valeur de " + cle + " doit être au moins 1 (" + std::to_string(valeur) + ").");
}

inline EVornError TuileTropGrande(std::int32_t tileSize) {
  return EVornError("La valeur de 'tileSize' doit être au plus " + std::to_string(kTileSizeMax) + " (" +
                    std::to_string(tileSize) + ").");
}

}  // namespace vorn
