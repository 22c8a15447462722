// The level file's JSON: reading a file with its byte-order mark, parsing into
// a small tree that keeps members in file order and numbers as written, and
// look-ups by key or dotted path with the level file's conversion rules.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::json {

enum class Kind { Null, False, True, Number, String, Array, Object };

struct Value {
  Kind kind = Kind::Null;
  std::string text;  // a number exactly as written, or a string's UTF-8 text
  std::vector<Value> items;                            // Array
  std::vector<std::pair<std::string, Value>> members;  // Object, in file order
};

// Deepest nesting of arrays and objects accepted.
inline constexpr int kMaxDepth = 64;

// Parses UTF-8 text holding one JSON value. Text that is not well-formed JSON,
// or nests deeper than kMaxDepth, raises EVornError with a French message that
// names `sourceName` and gives the line and column.
Value Parse(std::string_view utf8, const std::string& sourceName);

// Look-ups. `path` is a key, or a dotted path ("niveau.decor") whose every
// segment names a member of an object. Keys match exactly; of two equal keys
// the first counts. Failures raise EVornError with the level file's messages:
//   missing key / not an object on the way   "Valeur '<path>' introuvable"
//   null, object or array for a number,
//   object or array for a string            "La conversion de <found> en <wanted> n'est pas supportée"
//   not an array for an array key           "Transtypage de classe incorrect"
//   no integer                              "'<text>' n'est pas une valeur entière correcte"
//   no number                               "'<text>' n'est pas une valeur en virgule flottante correcte"
std::int32_t GetInt(const Value& object, std::string_view path);
float GetFloat(const Value& object, std::string_view path);  // nearest 32-bit float
std::string GetString(const Value& object, std::string_view path);  // a number gives its text, null ""
const std::vector<Value>& GetArray(const Value& object, std::string_view path);

}  // namespace vorn::json
