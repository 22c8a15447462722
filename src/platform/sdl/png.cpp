// PNG files in and out of Bitmaps, through SDL2_image's PNG codec; the header is
// checked by hand first so a hostile size never reaches the decoder.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include <sys/stat.h>

#include "base/errors.h"
#include "base/file_output.h"
#include "base/messages.h"
#include "base/runtime.h"
#include "engine/bitmap.h"
#include "platform/pictures.h"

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

// The largest PNG file read: far more than the largest picture the game holds
// needs once compressed, and checked before a byte is read.
constexpr std::uint64_t kMaxPngFileBytes = 32ull * 1024 * 1024;

// Every chunk's declared length must lie within the file, and the chunks must
// run up to IEND: the decoder, which reads them in the same order, then never
// goes after bytes that are not there, nor allocates for them.
bool ChunksFit(const unsigned char* bytes, std::size_t size) {
  std::size_t at = kPngSignature.size();
  while (size - at >= 12) {
    const std::uint32_t length = ReadBigEndian32(bytes + at);
    if (length > 0x7FFFFFFFu || length > size - at - 12) return false;
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;
    at += 12 + std::size_t{length};
  }
  return false;
}

// Memory the decoder reads from. The codec's own read callback ignores how
// much it got, so a read past the end is remembered and filled with 0xFF:
// as a chunk length that is out of range, which ends decoding at once.
struct Source {
  const unsigned char* data;
  std::size_t size;
  std::size_t at = 0;
  bool shortRead = false;
};

Sint64 SourceSize(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<Source*>(rw->hidden.unknown.data1)->size); }

Sint64 SourceSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* source = static_cast<Source*>(rw->hidden.unknown.data1);
  Sint64 base = 0;
  if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(source->at);
  if (whence == RW_SEEK_END) base = static_cast<Sint64>(source->size);
  const Sint64 to = base + offset;
  if (to < 0 || to > static_cast<Sint64>(source->size)) return SDL_SetError("seek out of the picture");
  source->at = static_cast<std::size_t>(to);
  return to;
}

size_t SourceRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
  auto* source = static_cast<Source*>(rw->hidden.unknown.data1);
  if (size == 0 || count == 0) return 0;
  const std::size_t left = source->size - source->at;
  if (count > left / size) {
    source->shortRead = true;
    std::memset(out, 0xFF, size * count);
    count = left / size;
  }
  std::memcpy(out, source->data + source->at, size * count);
  source->at += size * count;
  return count;
}

size_t SourceWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }
int SourceClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

void CopyPixels(const SDL_Surface* argb, Bitmap& bitmap) {
  const auto* rows = static_cast<const unsigned char*>(argb->pixels);
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::memcpy(bitmap.Data() + static_cast<std::size_t>(y) * bitmap.Width(),
                rows + static_cast<std::size_t>(y) * argb->pitch,
                static_cast<std::size_t>(bitmap.Width()) * sizeof(Pixel));
  }
}

// Decodes PNG bytes whose header and chunks were checked, with the PNG codec
// itself (never the format-sniffing loader). Empty on any failure.
Bitmap Decode(const unsigned char* bytes, std::size_t size, int width, int height) {
  Source source{bytes, size};
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return {};
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = SourceSize;
  rw->seek = SourceSeek;
  rw->read = SourceRead;
  rw->write = SourceWrite;
  rw->close = SourceClose;
  rw->hidden.unknown.data1 = &source;
  ++Counters().picturesDecoded;
  SurfacePtr decoded(IMG_LoadPNG_RW(rw));
  SDL_RWclose(rw);
  if (!decoded || source.shortRead || decoded->w != width || decoded->h != height) return {};
  Bitmap bitmap(width, height);
  if (SDL_ConvertPixels(width, height, decoded->format->format, decoded->pixels, decoded->pitch,
                        SDL_PIXELFORMAT_ARGB8888, bitmap.Data(), width * static_cast<int>(sizeof(Pixel))) == 0) {
    bitmap.Opaque();  // known from here on, so drawing it can skip blending
    return bitmap;
  }
  // Palette pictures go through a converted surface.
  SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb || SDL_LockSurface(argb.get()) != 0) return {};
  CopyPixels(argb.get(), bitmap);
  SDL_UnlockSurface(argb.get());
  bitmap.Opaque();  // known from here on, so drawing it can skip blending
  return bitmap;
}

// Decoded pictures, so that a picture named many times is decoded once. The
// file's identity is part of the key: a file changed on disk is read again,
// and a missing or broken one fails where it always did.
class PictureCache {
 public:
  const Bitmap* Find(const std::string& native, const struct stat& info) const {
    const auto it = entries_.find(native);
    if (it == entries_.end() || !Same(it->second, info)) return nullptr;
    return &it->second.bitmap;
  }

  void Keep(const std::string& native, const struct stat& info, const Bitmap& bitmap) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(bitmap.Width()) * bitmap.Height();
    if (pixels > kMaxPixels) return;
    if (const auto it = entries_.find(native); it != entries_.end()) {
      pixels_ -= Pixels(it->second.bitmap);
      entries_.erase(it);
    }
    if (pixels_ + pixels > kMaxPixels) {  // rarely reached: start afresh
      entries_.clear();
      pixels_ = 0;
    }
    entries_[native] = {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, bitmap};
    pixels_ += pixels;
  }

 private:
  // 8 Mi pixels (32 MiB) in all: every picture of a few full-size levels.
  static constexpr std::uint64_t kMaxPixels = 8ull * 1024 * 1024;

  struct Entry {
    dev_t device;
    ino_t inode;
    off_t size;
    time_t seconds;
    long nanoseconds;
    Bitmap bitmap;
  };
  static bool Same(const Entry& e, const struct stat& info) {
    return e.device == info.st_dev && e.inode == info.st_ino && e.size == info.st_size &&
           e.seconds == info.st_mtim.tv_sec && e.nanoseconds == info.st_mtim.tv_nsec;
  }
  static std::uint64_t Pixels(const Bitmap& b) { return static_cast<std::uint64_t>(b.Width()) * b.Height(); }

  std::unordered_map<std::string, Entry> entries_;
  std::uint64_t pixels_ = 0;
};

PictureCache& Cache() {
  static PictureCache cache;
  return cache;
}

// Pictures already checked against their files since the newest game began,
// by the name the game gives; only used while a game is alive.
std::unordered_map<std::string, Bitmap>& Checked() {
  static std::unordered_map<std::string, Bitmap> checked;
  return checked;
}
int gamesTrusting = 0;

Bitmap LoadAndCache(const std::string& gamePath, const PixelCheck& beforePixels) {
  // The name is checked as the level gives it, before the data folder goes in front.
  std::string named(gamePath);
  std::replace(named.begin(), named.end(), '\\', '/');
  if (!SafeRelativePath(named)) throw BitmapLoadError(gamePath);
  const std::string native = GamePathToNative(gamePath);

  struct stat info {};
  if (::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    if (const Bitmap* kept = Cache().Find(native, info)) {
      if (beforePixels) beforePixels(kept->Width(), kept->Height());
      return *kept;
    }
  }
  // Only a regular file is read: a FIFO or a device would hang or never end.
  std::string bytes;
  try {
    bytes = ReadRegularFile(native, kMaxPngFileBytes);
  } catch (const FileError&) {
    throw BitmapLoadError(gamePath);
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int width = 0;
  int height = 0;
  if (!HeaderAcceptable(data, bytes.size(), width, height) || !ChunksFit(data, bytes.size())) {
    throw BitmapLoadError(gamePath);
  }
  if (beforePixels) beforePixels(width, height);
  Bitmap bitmap = Decode(data, bytes.size(), width, height);
  if (bitmap.IsEmpty()) throw BitmapLoadError(gamePath);
  // The identity of what was read: the one taken before reading may be stale.
  if (::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) == bytes.size()) {
    Cache().Keep(native, info, bitmap);
  }
  return bitmap;
}

}  // namespace

void BeginPictureTrust() {
  ++gamesTrusting;
  Checked().clear();
}

void EndPictureTrust() {
  if (gamesTrusting > 0 && --gamesTrusting == 0) Checked().clear();
}

Bitmap LoadBitmapFromFile(const std::string& gamePath, const PixelCheck& beforePixels) {
  if (gamesTrusting == 0) return LoadAndCache(gamePath, beforePixels);
  if (const auto it = Checked().find(gamePath); it != Checked().end()) {
    if (beforePixels) beforePixels(it->second.Width(), it->second.Height());
    return it->second;
  }
  Bitmap bitmap = LoadAndCache(gamePath, beforePixels);
  Checked().emplace(gamePath, bitmap);
  return bitmap;
}

Bitmap LoadBitmapFromMemory(std::span<const unsigned char> png, const std::string& name) {
  int width = 0;
  int height = 0;
  if (!HeaderAcceptable(png.data(), png.size(), width, height) || !ChunksFit(png.data(), png.size())) {
    throw BitmapLoadError(name);
  }
  Bitmap bitmap = Decode(png.data(), png.size(), width, height);
  if (bitmap.IsEmpty()) throw BitmapLoadError(name);
  return bitmap;
}

void SaveBitmapToPng(const Bitmap& bitmap, const std::string& path) {
  auto failure = [&path](const std::string& why) {
    return EVornError("impossible d'écrire " + QuoteForMessage(path) + " : " + why);
  };
  if (bitmap.IsEmpty()) throw failure("image vide");
  // SDL wants a mutable pointer but only reads the pixels while saving.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(bitmap.Data()), bitmap.Width(),
                                                        bitmap.Height(), 32, bitmap.Stride() * 4,
                                                        SDL_PIXELFORMAT_ARGB8888));
  if (!surface) throw failure(SDL_GetError());
  // Encoded in memory first, so that the file is written whole or not at all.
  std::string png;
  SDL_RWops* sink = SDL_AllocRW();
  if (!sink) throw failure(SDL_GetError());
  sink->type = SDL_RWOPS_UNKNOWN;
  sink->hidden.unknown.data1 = &png;
  sink->size = [](SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
  };
  sink->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
    // The encoder writes straight through: the only place to be is the end.
    const auto size = static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
    const Sint64 to = whence == RW_SEEK_SET ? offset : size + offset;
    return to == size ? size : SDL_SetError("seek in a PNG being written");
  };
  sink->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  sink->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
    static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
  };
  sink->close = SourceClose;
  if (IMG_SavePNG_RW(surface.get(), sink, 1) != 0) throw failure(IMG_GetError());
  WriteFileAtomically(path, png);
}

}  // namespace vorn
