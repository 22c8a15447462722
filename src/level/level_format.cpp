// The level file's reads, each with its rule and the game's message.
#include "level/level_format.h"

#include <algorithm>
#include <cstdio>

#include "base/messages.h"
#include "base/runtime.h"
#include "engine/bitmap.h"

namespace vorn {

namespace {

// How a message names a key: "'gravite'", or "'scaleX' de l'élément 1 de 'scrollings'".
std::string Named(const LevelKey& key, std::size_t index) {
  // The index appears only for a key that belongs to an array, so for a root key its value makes
  // no difference.
  std::string text = "'" + std::string(key.name) + "'";
  if (key.array != nullptr) text += " de l'élément " + std::to_string(index) + " de '" + key.array->name + "'";
  return text;
}

// When the key is absent there is no value to point at, so the error falls back to the start of
// the enclosing object.
std::size_t OffsetOf(const json::Value& object, const LevelKey& key) {
  const json::Value* value = FindValue(object, key);
  return value != nullptr ? value->offset : object.offset;
}

// %g keeps at most six significant digits and drops trailing zeros: 1.5 gives "1.5", where
// std::to_string would give "1.500000".
std::string Decimal(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

std::string ImagePath(std::string_view name) { return std::string(kImageFolder).append(name); }
std::string SpritePath(std::string_view name) { return std::string(kSpriteFolder).append(name); }

std::string ReadLevelText(const std::string& path) {
  const std::string shown = QuoteForMessage(path);
  try {
    return ReadTextFile(path, kLevelFileMax);
  } catch (const FileError& e) {
    // Each kind of failure gets its own sentence. Failed leaves the switch for the general message
    // below it.
    switch (e.kind) {
      case FileError::Kind::Missing: throw EVornError("Le fichier de niveau " + shown + " est introuvable.");
      case FileError::Kind::NotRegular:
        throw EVornError("Le fichier de niveau " + shown + " n'est pas un fichier ordinaire.");
      case FileError::Kind::TooBig:
        throw EVornError("Le fichier de niveau " + shown + " est trop grand (au plus " +
                         std::to_string(kLevelFileMax / (1024 * 1024)) + " Mio).");
      case FileError::Kind::Failed: break;
    }
    throw EVornError("Le fichier de niveau " + shown + " ne peut pas être lu.");
  }
}

// Walks a dotted name one segment at a time: "a.b" first finds "a" in the object, then "b" inside
// that. The result is null when a segment is missing or when the value to look in is not an
// object. Otherwise it points into the parsed tree, so it lasts no longer than that tree.
const json::Value* FindValue(const json::Value& object, const LevelKey& key) {
  const json::Value* value = &object;
  std::string_view path = key.name;
  while (value != nullptr) {
    const std::size_t dot = path.find('.');
    // Without a dot, the position is npos and substr takes all that remains, which is the last
    // segment.
    const std::string_view segment = path.substr(0, dot);
    const json::Value* member = nullptr;
    if (value->kind == json::Kind::Object) {
      // Of two equal keys the first counts.
      for (const auto& [name, found] : value->members) {
        if (name == segment) {
          member = &found;
          break;
        }
      }
    }
    value = member;
    // This exit must come before the prefix is removed: npos + 1 wraps to 0, so nothing would be
    // cut and the same segment would be looked up again one level deeper.
    if (dot == std::string_view::npos) break;
    path.remove_prefix(dot + 1);
  }
  return value;
}

// Both limits are inclusive. The error carries no offset, since only the number is known here;
// ReadInteger adds the position.
void CheckInteger(const LevelKey& key, std::int32_t value, std::size_t index) {
  if (value < key.least) {
    throw EVornError("La valeur de " + Named(key, index) + " doit être au moins " + std::to_string(key.least) + " (" +
                     std::to_string(value) + ").");
  }
  if (value > key.most) {
    throw EVornError("La valeur de " + Named(key, index) + " doit être au plus " + std::to_string(key.most) + " (" +
                     std::to_string(value) + ").");
  }
}

std::int32_t ReadInteger(const json::Value& object, const LevelKey& key, std::size_t index) {
  const std::int32_t value = json::GetInt(object, key.name);
  try {
    CheckInteger(key, value, index);
  } catch (const EVornError& e) {
    // Thrown again with the same text plus the place of the value. The json::GetInt call stays
    // outside the try, so its own errors pass through unchanged.
    throw EVornError(e.what(), OffsetOf(object, key));
  }
  return value;
}

float ReadNumber(const json::Value& object, const LevelKey& key, std::size_t index) {
  const float value = json::GetFloat(object, key.name);
  // A bound of 0 means no limit. The test is written as "not inside" because every comparison with
  // NaN is false: NaN is refused here, while "below or above" would let it through.
  if (key.bound != 0 && !(value >= -key.bound && value <= key.bound)) {
    throw EVornError("La valeur de " + Named(key, index) + " doit être comprise entre -" + Decimal(key.bound) + " et " +
                         Decimal(key.bound) + " (" + Decimal(value) + ").",
                     OffsetOf(object, key));
  }
  return value;
}

std::string ReadText(const json::Value& object, const LevelKey& key, std::size_t index) {
  std::string text = json::GetString(object, key.name);
  // A longest of 0 means no limit. The size is in bytes, not characters, so an "é" in UTF-8 counts
  // as two.
  if (key.longest != 0 && text.size() > key.longest) {
    throw EVornError("Le texte de " + Named(key, index) + " est trop long (" + std::to_string(text.size()) +
                         " octets, au plus " + std::to_string(key.longest) + ").",
                     OffsetOf(object, key));
  }
  return text;
}

const std::vector<json::Value>& ReadArray(const json::Value& root, const LevelKey& key) {
  const std::vector<json::Value>& elements = json::GetArray(root, key.name);
  // Here 0 is a real limit that admits only an empty array, unlike bound and longest, where it
  // switches the check off.
  if (elements.size() > key.elements) {
    throw EVornError("Le tableau '" + std::string(key.name) + "' a trop d'éléments (" +
                         std::to_string(elements.size()) + ", au plus " + std::to_string(key.elements) + ").",
                     OffsetOf(root, key));
  }
  return elements;
}

// Runs the read that fits the key's kind for its checks alone: the value is dropped and only a
// thrown error matters. A Map is checked just as text here; its entries are counted in MapEntries.
void ReadAnyKey(const json::Value& object, const LevelKey& key, std::size_t index) {
  switch (key.kind) {
    case ValueKind::Integer: ReadInteger(object, key, index); break;
    case ValueKind::Number: ReadNumber(object, key, index); break;
    case ValueKind::Text:
    case ValueKind::Map: ReadText(object, key, index); break;
    case ValueKind::Array: ReadArray(object, key); break;
    case ValueKind::Object: break;  // only its members are read
  }
}

std::int64_t LevelWidth(const json::Value& root, std::int32_t tileSize, std::int32_t nbCol) {
  // One factor is widened before the multiplication, so the product of two 32-bit numbers is
  // exact: 65536 × 65536 gives 4294967296, which is then refused instead of overflowing.
  const std::int64_t width = std::int64_t{tileSize} * nbCol;
  if (width > INT32_MAX || width < INT32_MIN) {
    throw EVornError("La largeur du niveau en pixels ('tileSize' × 'width' = " + std::to_string(tileSize) + " × " +
                         std::to_string(nbCol) + ") dépasse 32 bits.",
                     OffsetOf(root, keys::root::width));
  }
  return width;
}

std::vector<std::string> MapEntries(const std::string& map, const LevelKey& key) {
  // Entries are counted from the separators before anything is split, so an oversized map is
  // refused without building its list. Two separators make three entries, even if the last is
  // empty; an empty map has none.
  const std::size_t count =
      map.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(map.begin(), map.end(), kEntrySeparator));
  if (count > key.elements) {
    throw EVornError("La carte '" + std::string(key.name) + "' a trop d'entrées (" + std::to_string(count) +
                     ", au plus " + std::to_string(key.elements) + ").");
  }
  return Split(map, kEntrySeparator);
}

MapEntry ReadMapEntry(const std::string& text, std::size_t i, const LevelKey& key) {
  // Only the first three fields are cut out, however many there are.
  const std::vector<std::string> fields = SplitLeading(text, kFieldSeparator, 3);
  if (fields.size() < 3) {
    throw EVornError("Entrée " + std::to_string(i) + " de la carte '" + key.name + "' invalide : « " +
                     QuoteForMessage(text) + " » (trois champs attendus : référence, ligne, colonne).");
  }
  // A row or column that is not a number becomes 0 rather than an error; only a missing field is
  // refused.
  return {fields[0], StrToIntDef(fields[1], 0), StrToIntDef(fields[2], 0)};
}

// Builds the exception without throwing it, so the caller has to throw the result.
EVornError OutOfCatalogue() { return EVornError("Argument hors limites"); }

std::size_t TileCount(std::string_view tileList) {
  return tileList.empty() ? 0
                          : 1 + static_cast<std::size_t>(std::count(tileList.begin(), tileList.end(), kTileSeparator));
}

std::uint64_t PlatformRowWidth(std::int32_t kind, std::size_t tiles, std::int32_t tileSize) {
  // A negative size becomes 0 before the unsigned cast, which would otherwise turn -1 into a huge
  // side.
  const std::uint64_t side = static_cast<std::uint64_t>(std::max(tileSize, 0));
  const std::uint64_t width = tiles * side;
  // The width is tested first, so the byte count is computed only for a width within the limit. At
  // four bytes a pixel, 10 tiles of 32 give a width of 320 and 320 × 32 × 4 = 40960 bytes.
  if (width > static_cast<std::uint64_t>(kMaxBitmapSide) || width * side * 4 > kMaxBitmapBytes) {
    throw EVornError("L'image du type de plateforme " + std::to_string(kind) + " est trop grande (" +
                     std::to_string(tiles) + " tuiles de " + std::to_string(tileSize) + " pixels).");
  }
  return width;
}

// The running total belongs to the caller and must be the same variable across calls for the limit
// to cover the whole level. It counts pixels; the message multiplies by 4 to state the limit in
// bytes. The text in `where` ends the sentence, in the form ForPicture and AtMapEntry return.
void SpendLevelPixels(std::uint64_t& spent, std::uint64_t pixels, const std::string& where) {
  spent += pixels;
  if (spent > kLevelPixelsMax) {
    throw EVornError("Le niveau demande trop d'images : plus de " +
                     std::to_string(kLevelPixelsMax * 4 / (1024 * 1024)) + " Mio de pixels " + where + ".");
  }
}

std::string ForPicture(const std::string& path) { return "pour l'image « " + QuoteForMessage(path) + " »"; }

std::string AtMapEntry(std::size_t i, const LevelKey& map) {
  // The index is printed as given, as in ReadMapEntry, so both messages number an entry alike if
  // they get the same index.
  return "à l'entrée " + std::to_string(i) + " de la carte '" + map.name + "'";
}

}  // namespace vorn
