// PNG files in and out of Bitmaps, through SDL2_image's PNG codec; the header is
// checked by hand first so a hostile size never reaches the decoder.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/runtime.h"

namespace vorn {

namespace {

constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, then the IHDR chunk's length, type, width and height.
constexpr std::size_t kHeaderBytes = 24;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

std::uint32_t ReadBigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// True when the bytes start like a PNG whose picture the game is willing to hold.
bool HeaderAcceptable(const unsigned char* header, std::size_t size, int& width, int& height) {
  if (size < kHeaderBytes) return false;
  if (std::memcmp(header, kPngSignature.data(), kPngSignature.size()) != 0) return false;
  if (ReadBigEndian32(header + 8) != 13 || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
  const std::uint32_t w = ReadBigEndian32(header + 16);
  const std::uint32_t h = ReadBigEndian32(header + 20);
  if (w == 0 || h == 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return false;
  if (std::uint64_t{w} * h * 4 > kMaxBitmapBytes) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Rejects names that could reach outside the data folder.
bool SafeRelativePath(const std::string& native) {
  if (native.empty() || native.front() == '/') return false;
  if (native.size() >= 2 && native[1] == ':') return false;  // "C:..." drive names
  std::size_t start = 0;
  while (start <= native.size()) {
    std::size_t end = native.find('/', start);
    if (end == std::string::npos) end = native.size();
    if (native.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// Decodes with the PNG codec itself (never the format-sniffing loader);
// `rw` is always closed. Returns an empty bitmap on any failure.
Bitmap Decode(SDL_RWops* rw, int width, int height) {
  if (!rw) return {};
  SurfacePtr decoded(IMG_LoadPNG_RW(rw));
  SDL_RWclose(rw);
  if (!decoded || decoded->w != width || decoded->h != height) return {};
  SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb) return {};
  Bitmap bitmap(width, height);
  if (SDL_LockSurface(argb.get()) != 0) return {};
  const auto* rows = static_cast<const unsigned char*>(argb->pixels);
  for (int y = 0; y < height; ++y) {
    std::memcpy(bitmap.Data() + static_cast<std::size_t>(y) * width, rows + static_cast<std::size_t>(y) * argb->pitch,
                static_cast<std::size_t>(width) * sizeof(Pixel));
  }
  SDL_UnlockSurface(argb.get());
  bitmap.Opaque();  // known from here on, so drawing it can skip blending
  return bitmap;
}

}  // namespace

Bitmap LoadBitmapFromFile(const std::string& gamePath) {
  // Confined to the data folder: the name itself must stay inside it.
  std::string relative(gamePath);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  if (!SafeRelativePath(relative)) throw BitmapLoadError(gamePath);
  const std::string native = GamePathToNative(gamePath);

  std::array<unsigned char, kHeaderBytes> header{};
  {
    std::ifstream file(native, std::ios::binary);
    if (!file) throw BitmapLoadError(gamePath);
    file.read(reinterpret_cast<char*>(header.data()), header.size());
    if (static_cast<std::size_t>(file.gcount()) != header.size()) throw BitmapLoadError(gamePath);
  }
  int width = 0;
  int height = 0;
  if (!HeaderAcceptable(header.data(), header.size(), width, height)) throw BitmapLoadError(gamePath);

  Bitmap bitmap = Decode(SDL_RWFromFile(native.c_str(), "rb"), width, height);
  if (bitmap.IsEmpty()) throw BitmapLoadError(gamePath);
  return bitmap;
}

Bitmap LoadBitmapFromMemory(std::span<const unsigned char> png, const std::string& name) {
  int width = 0;
  int height = 0;
  if (!HeaderAcceptable(png.data(), png.size(), width, height)) throw BitmapLoadError(name);
  if (png.size() > static_cast<std::size_t>(INT32_MAX)) throw BitmapLoadError(name);
  Bitmap bitmap = Decode(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), width, height);
  if (bitmap.IsEmpty()) throw BitmapLoadError(name);
  return bitmap;
}

bool SaveBitmapToPng(const Bitmap& bitmap, const std::string& path) {
  if (bitmap.IsEmpty()) return false;
  // SDL wants a mutable pointer but only reads the pixels while saving.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(bitmap.Data()), bitmap.Width(),
                                                        bitmap.Height(), 32, bitmap.Stride() * 4,
                                                        SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return false;
  return IMG_SavePNG(surface.get(), path.c_str()) == 0;
}

}  // namespace vorn
