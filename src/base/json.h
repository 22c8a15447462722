// The level file's JSON: reading a file with its byte-order mark, parsing into
// a small tree that keeps members in file order and numbers as written, and
// look-ups by key or dotted path with the level file's conversion rules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::json {

enum class Kind { Null, False, True, Number, String, Array, Object };

struct Value {
  // Provided by hand: a member that holds pairs of Value needs the default
  // constructor declared before the type is complete (clang insists).
  Value() {}
  Kind kind = Kind::Null;
  std::string text;                                    // a number exactly as written, or a string's UTF-8 text
  std::vector<Value> items;                            // Array
  std::vector<std::pair<std::string, Value>> members;  // Object, in file order
  // Byte offsets in the parsed text: where the value starts (a string's
  // opening quote, a container's bracket), and where each member's key starts.
  std::size_t offset = 0;
  std::vector<std::size_t> keyOffsets;  // Object, one per member
};

// 1-based line and column of a byte offset in UTF-8 text; a column counts
// characters, and "\r\n", "\n" and a lone "\r" each end a line.
struct LineColumn {
  std::size_t line = 1;
  std::size_t column = 1;
};
LineColumn LineColumnOf(std::string_view utf8, std::size_t offset);

// The offset in the parsed text of byte `index` of a string value's decoded
// text (escapes such as \" or \u00e9 take more room in the file than in the
// text); for a number, its text is the file's. Clamped to the value's end.
std::size_t OffsetInValue(std::string_view utf8, const Value& value, std::size_t index);
// The same for every byte of the decoded text at once (and one past its end),
// in one pass: for the long map strings.
std::vector<std::size_t> OffsetsInValue(std::string_view utf8, const Value& value);

// Deepest nesting of arrays and objects accepted.
inline constexpr int kMaxDepth = 64;
// Most values (of any kind, members and elements included) in one text: the
// tree of the largest level file stays within a few tens of MiB.
inline constexpr std::size_t kMaxValues = 262'144;

// Parses UTF-8 text holding one JSON value; blanks and line breaks may follow
// it, nothing else. Text that is not well-formed JSON, or nests deeper than
// kMaxDepth, raises EVornError with a French message that names `sourceName`
// and gives the line and column (1-based, columns in characters):
//   "Le fichier de niveau <source> n'est pas un JSON valide (ligne 3, colonne 14) : <raison>."
// The depth limit also bounds every recursion over the tree (copy, destruction);
// more than kMaxValues values is refused the same way ("trop de valeurs").
// `fileKind` begins the message: another file than a level says what it is
// ("Le fichier de progression").
Value Parse(std::string_view utf8, const std::string& sourceName, std::string_view fileKind = "Le fichier de niveau");

// The level file's root must be an object: raises EVornError, in the style of
// Parse's errors, naming `sourceName` and the line and column where the root
// value starts in `utf8` (the text that was parsed):
//   "Le fichier de niveau <source> ne contient pas un objet JSON (ligne 1, colonne 1) : la valeur principale est un
//   tableau."
// Does nothing when `root` is an object.
void RequireObjectRoot(const Value& root, std::string_view utf8, const std::string& sourceName);

// Every error raised by Parse, RequireObjectRoot and the look-ups carries in
// EVornError::offset where the value at fault starts (for a missing key, the
// object it was looked up in).
//
// Look-ups. `path` is a key, or a dotted path ("niveau.decor") whose every
// segment names a member of an object. Keys match exactly; of two equal keys
// the first counts. Failures raise EVornError with the level file's messages:
//   missing key / not an object on the way   "Valeur '<path>' introuvable"
//   null, object or array for a number,
//   object or array for a string            "La conversion de <found> en <wanted> n'est pas supportée"
//        <found>: "null", "objet", "tableau"; <wanted>: "entier", "nombre", "texte"
//   not an array for an array key           "Transtypage de classe incorrect"
//   no integer                              "'<text>' n'est pas une valeur entière correcte"
//   no number                               "'<text>' n'est pas une valeur en virgule flottante correcte"
//
// GetInt: a number written as an integer within 32 bits, or a string read by
// TryStrToInt ("16", " 16", "$10"); a fraction or exponent ("16.0"), a value
// beyond 32 bits and true/false give the integer error with the text found.
std::int32_t GetInt(const Value& object, std::string_view path);
// GetFloat: any number, or a string holding a decimal number with "." (blanks
// around it allowed), rounded once from its decimal text to the nearest 32-bit
// float; beyond the float range and true/false give the number error.
float GetFloat(const Value& object, std::string_view path);
// GetString: a string's text, a number's text as written, null "", true/false
// "true"/"false".
std::string GetString(const Value& object, std::string_view path);
const std::vector<Value>& GetArray(const Value& object, std::string_view path);

}  // namespace vorn::json
