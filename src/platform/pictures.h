// Pictures in and out of files: PNG decoding and encoding are the platform's
// (SDL2_image), the checks around them are the game's.
#pragma once
#include <functional>
#include <span>
#include <string>

#include "base/errors.h"
#include "base/messages.h"
#include "engine/bitmap.h"

namespace vorn {

// Loads a PNG file named as the game names it (".\sprites\player-idle.png"):
// back-slashes become folder separators. A missing, undecodable, oversized
// file, or a name that climbs out of the working directory, raises
// "Le chargement du bitmap a échoué (<gamePath>)."
// Only a regular file of at most 32 MiB whose chunks all lie within it is
// decoded. `beforePixels`, when given, is told the picture's size before any
// pixel is decoded or copied and may throw to refuse it (a level's budget).
// A file read before with the same size and modification time is not decoded
// again: a copy of its pixels comes back.
using PixelCheck = std::function<void(int width, int height)>;
Bitmap LoadBitmapFromFile(const std::string& gamePath, const PixelCheck& beforePixels = {});
// While a game is alive, a name once loaded is not checked against its file
// again (an enemy reads its strip at every turn); a new game checks afresh.
// One Begin per game, one End when it goes.
void BeginPictureTrust();
void EndPictureTrust();

// Decodes PNG bytes held in memory (the embedded pictures); `name` is used in the error.
Bitmap LoadBitmapFromMemory(std::span<const unsigned char> png, const std::string& name);

// Writes a PNG file whole or not at all (screenshots, the map, the art tool);
// throws EVornError saying why when it cannot.
void SaveBitmapToPng(const Bitmap& bitmap, const std::string& path);

// The bitmap loader's failure, with the path as the game names it (back-slashes included).
inline EVornError BitmapLoadError(const std::string& gamePath) {
  return EVornError("Le chargement du bitmap a échoué (" + QuoteForMessage(gamePath) + ").");
}

}  // namespace vorn
