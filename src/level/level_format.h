// The level file's format, written once: its keys, the kind of value each
// holds and the game's bounds on it, the grammar of the map strings, the
// folders its pictures are read in, what a level may ask for, where its
// pieces stand, and the messages that refuse a level, word for word. The
// form's reader and builders and the level check all read a level through
// here, so that the check refuses exactly what the game refuses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/json.h"
#include "engine/play_field.h"

namespace vorn {

// ---- The file and its pictures ----

// The folders the pictures a level names are read in: the name goes after its
// folder exactly as the file gives it (it carries its own extension).
inline constexpr std::string_view kImageFolder = ".\\img\\";
inline constexpr std::string_view kSpriteFolder = ".\\sprites\\";
std::string ImagePath(std::string_view name);
std::string SpritePath(std::string_view name);

inline constexpr std::uint64_t kLevelFileMax = 4ull * 1024 * 1024;  // bytes

// The level file as text, within kLevelFileMax: its size is checked before a
// byte is read, and a folder, a FIFO or a device is not read at all.
std::string ReadLevelText(const std::string& path);

// ---- What a level may ask for ----
// Each limit is checked before the work it bounds; the forest level stays far
// below every one.

// A tile is a picture of its own: 4096 x 4096 x 4 bytes is the bitmaps' 64 MiB.
inline constexpr std::int32_t kTileSizeMax = 4096;
inline constexpr std::size_t kStripsMax = 256;          // elements of "scrollings"
inline constexpr std::size_t kCatalogueMax = 4096;      // elements of each catalogue array
inline constexpr std::size_t kMapEntriesMax = 100'000;  // entries of each map string
// Texts that every map entry of a kind goes back to: a picture's name (as a
// path can be long) and a motion descriptor.
inline constexpr std::size_t kPictureNameMax = 4096;  // bytes
inline constexpr std::size_t kDescriptorMax = 1024;   // bytes
// Numbers applied on every clock event, in logical pixels per tick (per tick
// for gravity) or as a factor: beyond them the player's or a strip's numbers
// would run off to infinity.
inline constexpr float kGravityMax = 1000;
inline constexpr float kStripSpeedMax = 1000;
inline constexpr float kScaleMax = 1000;
// Every picture the form loads or makes for a level (the player's strips,
// strips, decor pictures, tile sheet, tiles, platform rows, bonus and enemy
// strips), in pixels: 64 MiB.
inline constexpr std::uint64_t kLevelPixelsMax = 16ull * 1024 * 1024;

// ---- Keys ----

// How the reader takes a key's value (the conversions are json.h's).
enum class ValueKind : std::uint8_t {
  Integer,  // 32-bit
  Number,   // 32-bit float
  Text,
  Array,   // of objects
  Object,  // read only through the dotted paths of its members
  Map,     // a map string, by its dotted path
};

// One key of the level file, with the game's bounds on its value. The keys
// of an array's elements point at that array, so that a message can name the
// element ("'count' de l'élément 2 de 'bonusElement'").
struct LevelKey {
  const char* name;  // a dotted path for the map strings
  ValueKind kind;
  const LevelKey* array = nullptr;  // none for the root's keys
  std::int32_t least = INT32_MIN;   // Integer
  std::int32_t most = INT32_MAX;    // Integer
  float bound = 0;                  // Number: between -bound and bound; 0, any
  std::size_t longest = 0;          // Text: bytes; 0, any length
  std::size_t elements = SIZE_MAX;  // Array: elements; Map: entries
};

namespace keys {

constexpr LevelKey Integer(const char* name, const LevelKey* array, std::int32_t least = INT32_MIN,
                           std::int32_t most = INT32_MAX) {
  return {.name = name, .kind = ValueKind::Integer, .array = array, .least = least, .most = most};
}
constexpr LevelKey Number(const char* name, const LevelKey* array, float bound = 0) {
  return {.name = name, .kind = ValueKind::Number, .array = array, .bound = bound};
}
constexpr LevelKey Text(const char* name, const LevelKey* array, std::size_t longest = 0) {
  return {.name = name, .kind = ValueKind::Text, .array = array, .longest = longest};
}
constexpr LevelKey Array(const char* name, std::size_t elements) {
  return {.name = name, .kind = ValueKind::Array, .elements = elements};
}
constexpr LevelKey Map(const char* path) { return {.name = path, .kind = ValueKind::Map, .elements = kMapEntriesMax}; }

// The root object, in the order the reader reads it.
namespace root {
inline constexpr const LevelKey* kIn = nullptr;
inline constexpr LevelKey height = Integer("height", kIn);
inline constexpr LevelKey width = Integer("width", kIn);
inline constexpr LevelKey tileSize = Integer("tileSize", kIn, 1, kTileSizeMax);
inline constexpr LevelKey nom = Text("nom", kIn);
inline constexpr LevelKey scrollings = Array("scrollings", kStripsMax);
inline constexpr LevelKey decorElement = Array("decorElement", kCatalogueMax);
inline constexpr LevelKey plateformElement = Array("plateformElement", kCatalogueMax);
inline constexpr LevelKey bonusElement = Array("bonusElement", kCatalogueMax);
inline constexpr LevelKey ennemiElement = Array("ennemiElement", kCatalogueMax);
inline constexpr LevelKey tileImage = Text("tileImage", kIn, kPictureNameMax);
inline constexpr LevelKey nbTilePerLine = Integer("nbTilePerLine", kIn, 1);
inline constexpr LevelKey gravite = Number("gravite", kIn, kGravityMax);
inline constexpr LevelKey playerStartPosX = Integer("playerStartPosX", kIn);
inline constexpr LevelKey playerStartPosY = Integer("playerStartPosY", kIn);
inline constexpr LevelKey niveau{"niveau", ValueKind::Object};  // read only through its members' paths
}  // namespace root

// The four map strings, members of "niveau", in the order they are read and built.
namespace niveau {
inline constexpr LevelKey decor = Map("niveau.decor");
inline constexpr LevelKey plateformes = Map("niveau.plateformes");
inline constexpr LevelKey bonus = Map("niveau.bonus");
inline constexpr LevelKey ennemis = Map("niveau.ennemis");
}  // namespace niveau

// The elements of each array, in the order the reader reads their keys.
namespace scrollings {
inline constexpr const LevelKey* kIn = &root::scrollings;
inline constexpr LevelKey height = Integer("height", kIn);
inline constexpr LevelKey posY = Integer("posY", kIn);
inline constexpr LevelKey scaleX = Number("scaleX", kIn, kScaleMax);
inline constexpr LevelKey scaleY = Number("scaleY", kIn, kScaleMax);
inline constexpr LevelKey image = Text("image", kIn, kPictureNameMax);
inline constexpr LevelKey zorder = Integer("zorder", kIn);
inline constexpr LevelKey vitesse = Number("vitesse", kIn, kStripSpeedMax);
}  // namespace scrollings

namespace decorElement {
inline constexpr LevelKey image = Text("image", &root::decorElement, kPictureNameMax);
}  // namespace decorElement

namespace plateformElement {
inline constexpr const LevelKey* kIn = &root::plateformElement;
// The tile list has no length of its own: the row it makes is bounded (PlatformRowWidth).
inline constexpr LevelKey image = Text("image", kIn);
inline constexpr LevelKey style = Integer("style", kIn);
inline constexpr LevelKey animation = Text("animation", kIn, kDescriptorMax);
}  // namespace plateformElement

namespace bonusElement {
inline constexpr const LevelKey* kIn = &root::bonusElement;
inline constexpr LevelKey image = Text("image", kIn, kPictureNameMax);
inline constexpr LevelKey count = Integer("count", kIn, 1);  // the frames divide the strip's width
inline constexpr LevelKey duration = Number("duration", kIn);
}  // namespace bonusElement

namespace ennemiElement {
inline constexpr const LevelKey* kIn = &root::ennemiElement;
inline constexpr LevelKey image1 = Text("image1", kIn, kPictureNameMax);
inline constexpr LevelKey image2 = Text("image2", kIn, kPictureNameMax);
inline constexpr LevelKey count = Integer("count", kIn, 1);
inline constexpr LevelKey duration = Number("duration", kIn);
inline constexpr LevelKey deplacement = Text("deplacement", kIn, kDescriptorMax);
}  // namespace ennemiElement

}  // namespace keys

// The keys of each object, in the order the reader reads them.
inline constexpr const LevelKey* kRootKeys[] = {&keys::root::height,
                                                &keys::root::width,
                                                &keys::root::tileSize,
                                                &keys::root::nom,
                                                &keys::root::scrollings,
                                                &keys::root::decorElement,
                                                &keys::root::plateformElement,
                                                &keys::root::bonusElement,
                                                &keys::root::ennemiElement,
                                                &keys::root::tileImage,
                                                &keys::root::nbTilePerLine,
                                                &keys::root::gravite,
                                                &keys::root::playerStartPosX,
                                                &keys::root::playerStartPosY,
                                                &keys::root::niveau};
inline constexpr const LevelKey* kStripKeys[] = {
    &keys::scrollings::height, &keys::scrollings::posY,   &keys::scrollings::scaleX, &keys::scrollings::scaleY,
    &keys::scrollings::image,  &keys::scrollings::zorder, &keys::scrollings::vitesse};
inline constexpr const LevelKey* kDecorKeys[] = {&keys::decorElement::image};
inline constexpr const LevelKey* kPlatformKeys[] = {&keys::plateformElement::image, &keys::plateformElement::style,
                                                    &keys::plateformElement::animation};
inline constexpr const LevelKey* kBonusKeys[] = {&keys::bonusElement::image, &keys::bonusElement::count,
                                                 &keys::bonusElement::duration};
inline constexpr const LevelKey* kEnemyKeys[] = {&keys::ennemiElement::image1, &keys::ennemiElement::image2,
                                                 &keys::ennemiElement::count, &keys::ennemiElement::duration,
                                                 &keys::ennemiElement::deplacement};

// A key's value in `object` (a dotted path for the map strings), or null.
const json::Value* FindValue(const json::Value& object, const LevelKey& key);

// Reads `key` of `object`, which is element `index` of the key's array, by
// the value rules of the level file (json.h), and refuses a value outside the
// key's bounds with the game's message. Every error carries where the value
// at fault starts in the file.
std::int32_t ReadInteger(const json::Value& object, const LevelKey& key, std::size_t index = 0);
float ReadNumber(const json::Value& object, const LevelKey& key, std::size_t index = 0);
std::string ReadText(const json::Value& object, const LevelKey& key, std::size_t index = 0);
const std::vector<json::Value>& ReadArray(const json::Value& root, const LevelKey& key);
// Any key by its kind, for whoever only needs to know that the game takes it.
void ReadAnyKey(const json::Value& object, const LevelKey& key, std::size_t index = 0);
// The integer bounds alone, for a value read before.
void CheckInteger(const LevelKey& key, std::int32_t value, std::size_t index = 0);

// The level's width in pixels, tileSize x width, refused beyond 32 bits.
std::int64_t LevelWidth(const json::Value& root, std::int32_t tileSize, std::int32_t nbCol);

// Only the low 8 bits of a platform kind's "style" are stored.
constexpr std::uint8_t StoredStyle(std::int32_t style) { return static_cast<std::uint8_t>(style & 0xFF); }

// ---- Map strings ----

inline constexpr char kEntrySeparator = ';';
inline constexpr char kFieldSeparator = ':';
inline constexpr char kTileSeparator = ':';  // in a platform kind's tile list

// The entries of a map string, counted (at most the map's `elements`) before they are split.
std::vector<std::string> MapEntries(const std::string& map, const LevelKey& key);

// One entry: field 0 the reference, 1 the row, 2 the column; a field that is
// no integer reads as 0, and fields after the third are ignored.
struct MapEntry {
  std::string reference;
  std::int32_t row = 0;
  std::int32_t column = 0;
};
// Entry `i` of map `key`: fewer than three fields (an empty entry, from a
// doubled or trailing ";", included) is an error that names both.
MapEntry ReadMapEntry(const std::string& text, std::size_t i, const LevelKey& key);

// A decor reference of the letter "t", in either case, names a tile: the rest is its index.
constexpr bool IsTileReference(std::string_view reference) {
  return !reference.empty() && (reference[0] == 't' || reference[0] == 'T');
}

// The catalogue entry a map reference names; outside the catalogue, "Argument hors limites".
EVornError OutOfCatalogue();
template <class Catalogue>
auto& CatalogueEntry(Catalogue& catalogue, std::int32_t reference) {
  if (reference < 0 || static_cast<std::size_t>(reference) >= catalogue.size()) throw OutOfCatalogue();
  return catalogue[static_cast<std::size_t>(reference)];
}

// The tiles of a platform kind's tile list, counted without splitting it.
std::size_t TileCount(std::string_view tileList);
// The width in pixels of platform kind `kind`'s row of `tiles` tiles: the row
// is one picture, refused beyond the bitmaps' limits.
std::uint64_t PlatformRowWidth(std::int32_t kind, std::size_t tiles, std::int32_t tileSize);

// ---- The pixel budget ----

// Adds `pixels` to the level's `spent` pixels and refuses them past
// kLevelPixelsMax; `where` says which picture ("pour l'image « ... »",
// "à l'entrée 4 de la carte 'niveau.decor'").
void SpendLevelPixels(std::uint64_t& spent, std::uint64_t pixels, const std::string& where);
std::string ForPicture(const std::string& path);
std::string AtMapEntry(std::size_t i, const LevelKey& map);

// ---- Where the pieces stand ----

// The play field (engine/play_field.h) is all the player sees at once: at the
// right end a whole play field more than the level's width is seen.

// Each kind of piece stands in a container that lies `container` pixels right
// of the level's left edge, at (column x TileSize + x, row x TileSize - its
// height + y) in that container.
struct PiecePlace {
  int container;
  int x;
  int y;
};
inline constexpr PiecePlace kDecorPlace{8, 1, 2};
inline constexpr PiecePlace kPlatformPlace{0, 0, 1};
inline constexpr PiecePlace kEnemyPlace{24, 0, 2};
inline constexpr PiecePlace kBonusPlace{16, 0, 0};

}  // namespace vorn
