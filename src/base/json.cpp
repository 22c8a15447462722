// The level file's JSON: RapidJSON's SAX reader feeding our own tree, parse
// errors with line and column, and the typed look-ups with their messages.
#include "base/json.h"

#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "base/errors.h"
#include "base/messages.h"
#include "base/number_text.h"
#include "base/runtime.h"

namespace vorn::json {

namespace {

// Every failure about the text as a whole goes through here, so the line and column in the message
// and the offset in the error come from the same position. The offset is held to the text's size,
// so an error at the very end points one past the last byte.
[[noreturn]] void RaiseAt(std::string_view text, std::size_t offset, const std::string& sourceName,
                          const std::string& what, const std::string& reason,
                          std::string_view fileKind = "Le fichier de niveau") {
  const LineColumn at = LineColumnOf(text, offset);
  throw EVornError(std::string(fileKind) + " " + QuoteForMessage(sourceName) + " " + what + " (ligne " +
                       std::to_string(at.line) + ", colonne " + std::to_string(at.column) + ") : " + reason + ".",
                   std::min(offset, text.size()));
}

std::string ReasonOf(rapidjson::ParseErrorCode code, std::string_view text, std::size_t offset) {
  using namespace rapidjson;
  switch (code) {
    case kParseErrorDocumentEmpty: return "le texte est vide";
    case kParseErrorDocumentRootNotSingular: return "texte en trop après la valeur principale";
    case kParseErrorValueInvalid: return "valeur invalide";
    case kParseErrorObjectMissName: return "nom de membre entre guillemets attendu";
    case kParseErrorObjectMissColon: return "deux-points manquant après le nom du membre";
    case kParseErrorObjectMissCommaOrCurlyBracket: return "virgule ou accolade manquante";
    case kParseErrorArrayMissCommaOrSquareBracket: return "virgule ou crochet manquant";
    case kParseErrorStringUnicodeEscapeInvalidHex: return "séquence \\u invalide dans une chaîne";
    case kParseErrorStringUnicodeSurrogateInvalid: return "paire de substitution invalide dans une chaîne";
    case kParseErrorStringEscapeInvalid:
      // RapidJSON reports a raw control character under the same code.
      if (offset < text.size() && static_cast<unsigned char>(text[offset]) < 0x20) {
        return "caractère de contrôle non échappé dans une chaîne";
      }
      return "séquence d'échappement invalide dans une chaîne";
    case kParseErrorStringMissQuotationMark: return "guillemet fermant manquant";
    case kParseErrorStringInvalidEncoding: return "encodage UTF-8 invalide dans une chaîne";
    case kParseErrorNumberTooBig: return "nombre trop grand";
    case kParseErrorNumberMissFraction: return "chiffres manquants après le point décimal";
    case kParseErrorNumberMissExponent: return "chiffres manquants dans l'exposant";
    // A handler that returns false also ends up here, with RapidJSON's termination code. Parse
    // therefore looks at the builder's two limit flags before it asks for a reason.
    default: return "erreur de syntaxe";
  }
}

// Builds the tree as the reader goes. The open containers sit on a stack of
// pointers: a container only grows while it is the innermost open one, so the
// pointers to the outer ones stay valid.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
 public:
  // The reader calls us once it has read a scalar token (before it takes a
  // bracket); a token began at the first character after the previous token
  // that is no blank and no separator.
  TreeBuilder(std::string_view text, const rapidjson::MemoryStream& stream) : text_(text), stream_(stream) {}

  // The handlers return false only when Add or Open refuses a value, and false makes the reader
  // stop at once. Null and the booleans keep an empty text, so their kind alone carries the value.
  bool Null() { return Add(Kind::Null, {}) != nullptr; }
  bool Bool(bool b) { return Add(b ? Kind::True : Kind::False, {}) != nullptr; }
  // Called in place of the integer and double handlers because Parse asks for numbers as strings.
  // The digits thus reach the tree unrounded, and the look-ups choose the conversion later.
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    return Add(Kind::Number, std::string_view(s, n)) != nullptr;
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    return Add(Kind::String, std::string_view(s, n)) != nullptr;
  }
  // A key makes no value and does not count towards kMaxValues. Its text and offset wait here
  // until the next Add, which is the value of that member.
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    key_.assign(s, n);
    keyOffset_ = TokenStart();
    return true;
  }
  bool StartObject() { return Open(Kind::Object); }
  bool StartArray() { return Open(Kind::Array); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  // While the reader runs, open_ may hold the address of this member, so the builder must stay
  // where it is until parsing ends.
  Value root;
  bool tooDeep = false;  // the reader then stops with the offset of the bracket
  bool tooMany = false;  // likewise, at the value past kMaxValues

 private:
  // Call this once per token, as it moves scanned_ to the token's end. In {"a": 12} the brace
  // leaves scanned_ at 1, the key starts at 1 and ends at 4, then the colon and the blank are
  // skipped and the number starts at 6.
  std::size_t TokenStart() {
    const std::size_t end = stream_.Tell();
    std::size_t start = scanned_;
    while (start < end && (text_[start] == ' ' || text_[start] == '\t' || text_[start] == '\n' ||
                           text_[start] == '\r' || text_[start] == ',' || text_[start] == ':')) {
      ++start;
    }
    scanned_ = end;
    return start;
  }

  Value* Add(Kind kind, std::string_view text) {
    const std::size_t offset = TokenStart();
    // The root and the containers count too. The value numbered kMaxValues is still taken, and the
    // next one is refused before anything is added to the tree.
    if (++count_ > kMaxValues) {
      tooMany = true;
      return nullptr;
    }
    Value* added = nullptr;
    if (open_.empty()) {
      added = &root;
    } else if (Value* parent = open_.back(); parent->kind == Kind::Array) {
      added = &parent->items.emplace_back();
    } else {
      // The member and its key offset are pushed together, which keeps members and keyOffsets at
      // matching indexes. The clear gives key_ a known state after the move.
      added = &parent->members.emplace_back(std::move(key_), Value{}).second;
      parent->keyOffsets.push_back(keyOffset_);
      key_.clear();
    }
    added->kind = kind;
    added->text.assign(text);
    added->offset = offset;
    return added;
  }

  bool Open(Kind kind) {
    // The stack's size is the current depth, so the 64th nested container opens and the 65th is
    // refused. Scalars inside the 64th are still accepted.
    if (static_cast<int>(open_.size()) >= kMaxDepth) {
      tooDeep = true;
      return false;
    }
    Value* opened = Add(kind, {});
    if (opened == nullptr) return false;
    open_.push_back(opened);
    scanned_ = stream_.Tell() + 1;  // the reader takes the bracket after telling us
    return true;
  }

  bool Close() {
    open_.pop_back();
    // As in Open, the bracket itself must be stepped over, or it would pass for the start of the
    // next token. In [[1],2] the inner bracket closes at 3, scanned_ becomes 4, and after the
    // comma the 2 is found at 5.
    scanned_ = stream_.Tell() + 1;
    return true;
  }

  std::string_view text_;
  const rapidjson::MemoryStream& stream_;
  std::size_t scanned_ = 0;  // the end of the last token
  // Innermost container last; empty before the root opens and again once it closes. The pointers
  // lead into root and are not owned.
  std::vector<Value*> open_;
  std::string key_;
  std::size_t keyOffset_ = 0;
  std::size_t count_ = 0;
};

// Gives the French word for the conversion errors and for RequireObjectRoot. Both booleans share
// one word, since the messages tell the kind and not the value.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::False: return "booléen";
    case Kind::True: return "booléen";
    case Kind::Number: return "nombre";
    case Kind::String: return "texte";
    case Kind::Array: return "tableau";
    case Kind::Object: return "objet";
  }
  return "valeur";
}

[[noreturn]] void RaiseConversion(const Value& found, const char* wanted) {
  throw EVornError(std::string("La conversion de ") + KindName(found.kind) + " en " + wanted + " n'est pas supportée",
                   found.offset);
}

// The text is passed apart from the value because a boolean has none in the tree: its callers give
// "true" or "false" instead.
[[noreturn]] void RaiseNotInteger(const Value& found, std::string_view text) {
  throw EVornError("'" + QuoteForMessage(text) + "' n'est pas une valeur entière correcte", found.offset);
}

[[noreturn]] void RaiseNotFloat(const Value& found, std::string_view text) {
  throw EVornError("'" + QuoteForMessage(text) + "' n'est pas une valeur en virgule flottante correcte", found.offset);
}

// Walks one segment at a time: "niveau.decor" looks up "niveau" in the object, then "decor" in
// what was found. A dot always separates, so a key that itself holds a dot cannot be reached. The
// result refers into the tree and lives no longer than it does.
const Value& Find(const Value& object, std::string_view path) {
  const Value* current = &object;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = path.find('.', start);
    const std::string_view segment =
        path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    const Value* next = nullptr;
    if (current->kind == Kind::Object) {
      for (const auto& [name, value] : current->members) {
        if (name == segment) {
          next = &value;
          break;
        }
      }
    }
    // The message names the whole path, while the offset is that of the last value reached, which
    // shows how far the walk got.
    if (next == nullptr) throw EVornError("Valeur '" + std::string(path) + "' introuvable", current->offset);
    current = next;
    if (dot == std::string_view::npos) return *current;
    start = dot + 1;
  }
}

const char* BoolText(Kind kind) { return kind == Kind::True ? "true" : "false"; }

// A JSON number written as an integer: the reader already checked its grammar,
// so only a fraction or an exponent can be in the way.
std::optional<std::int32_t> IntegerOfNumber(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: 2147483648 is read to its end but is out of range, while 1e3 reads as 1
  // and stops at the "e". The latter is refused even though it stands for a whole number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A decimal text (no "inf", "nan" or hexadecimal) to the nearest float, in one
// rounding. Underflow gives a signed zero, overflow nothing.
std::optional<float> FloatOfText(std::string_view text) {
  // Only spaces are trimmed, not tabs or line breaks; a text that is empty or all spaces gives
  // nothing.
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
  bool negative = false;
  // The sign is taken off by hand, so that a leading "+" can be accepted and the next check sees
  // the first digit or point. That check turns away "inf", "nan", a lone sign and a second sign.
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !(text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))) return std::nullopt;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return std::nullopt;
  float value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = ParseFloat(text.data(), end, value);
  if (stop != end) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Tell the tiny from the huge; the value itself never goes through a double.
    const std::string copy(text);
    // Out of range can mean either end, and only the size matters here: 1e40 is at least 1 and is
    // refused, while 1e-60 is below 1 and becomes zero. With a minus sign in front, the return
    // turns that into -0.0.
    if (std::fabs(std::strtod(copy.c_str(), nullptr)) >= 1.0) return std::nullopt;
    value = 0.0f;
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

LineColumn LineColumnOf(std::string_view text, std::size_t offset) {
  LineColumn at;
  offset = std::min(offset, text.size());
  for (std::size_t i = 0; i < offset; ++i) {
    const char c = text[i];
    const bool lineBreak = c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
    if (lineBreak) {
      ++at.line;
      at.column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++at.column;
    }
  }
  return at;
}

std::vector<std::size_t> OffsetsInValue(std::string_view text, const Value& value) {
  std::vector<std::size_t> offsets;
  offsets.reserve(value.text.size() + 1);
  if (value.kind != Kind::String) {
    // A number's text is the same in the file and in the tree, so the offsets simply count up. The
    // other kinds have no text and give just their own start.
    for (std::size_t i = 0; i <= value.text.size(); ++i) offsets.push_back(std::min(value.offset + i, text.size()));
    return offsets;
  }
  // Walk the raw string after its opening quote; an escape stands for one or
  // more decoded bytes, all of which start where the escape does.
  std::size_t raw = value.offset + 1;
  while (raw < text.size() && text[raw] != '"' && offsets.size() < value.text.size()) {
    std::size_t decoded = 1;
    std::size_t length = 1;
    if (text[raw] == '\\') {
      length = 2;
      if (raw + 6 <= text.size() && text[raw + 1] == 'u') {
        const unsigned code =
            static_cast<unsigned>(std::strtoul(std::string(text.substr(raw + 2, 4)).c_str(), nullptr, 16));
        length = 6;
        // Parse has already refused a high surrogate without its low half, so the second escape
        // need not be decoded here. All four bytes point at the first backslash.
        if (code >= 0xD800 && code <= 0xDBFF && raw + 12 <= text.size() && text[raw + 6] == '\\') {
          length = 12;  // a surrogate pair is one character of four bytes
          decoded = 4;
        } else {
          decoded = code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
        }
      }
    }
    for (std::size_t k = 0; k < decoded; ++k) offsets.push_back(raw);
    raw += length;
  }
  while (offsets.size() <= value.text.size()) offsets.push_back(std::min(raw, text.size()));
  return offsets;
}

std::size_t OffsetInValue(std::string_view text, const Value& value, std::size_t index) {
  const std::vector<std::size_t> offsets = OffsetsInValue(text, value);
  // The last entry is the end of the value, so any index past the text lands there.
  return offsets[std::min(index, offsets.size() - 1)];
}

Value Parse(std::string_view utf8, const std::string& sourceName, std::string_view fileKind) {
  rapidjson::MemoryStream stream(utf8.data(), utf8.size());
  // The builder keeps a reference to the stream and asks it for its position in each callback, so
  // both must be over the same text and the stream must outlive the builder.
  TreeBuilder builder(utf8, stream);
  rapidjson::Reader reader;
  // The iterative parser keeps its state on its own heap stack, so deep input cannot exhaust the
  // call stack before the depth limit stops it. Numbers as strings preserve their spelling, and
  // the encoding check refuses malformed UTF-8 in strings.
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
  const std::string what = "n'est pas un JSON valide";
  // The two limits come before the general error because the reader reports both as a plain
  // termination, which would read "erreur de syntaxe". At most one flag is set, as the first
  // refusal ends the parse.
  if (builder.tooDeep) {
    RaiseAt(utf8, result.Offset(), sourceName, what,
            "imbrication trop profonde (plus de " + std::to_string(kMaxDepth) + " niveaux)", fileKind);
  }
  if (builder.tooMany) {
    RaiseAt(utf8, result.Offset(), sourceName, what, "trop de valeurs (plus de " + std::to_string(kMaxValues) + ")",
            fileKind);
  }
  if (result.IsError()) {
    RaiseAt(utf8, result.Offset(), sourceName, what, ReasonOf(result.Code(), utf8, result.Offset()), fileKind);
  }
  // The reader takes a NUL byte for the end of the text; anything from there on is extra.
  if (const std::size_t nul = utf8.find('\0'); nul != std::string_view::npos) {
    RaiseAt(utf8, nul, sourceName, what, "texte en trop après la valeur principale", fileKind);
  }
  // The root is a member of the builder, not a local variable, so without the move the whole tree
  // would be copied.
  return std::move(builder.root);
}

void RequireObjectRoot(const Value& root, std::string_view utf8, const std::string& sourceName) {
  if (root.kind == Kind::Object) return;
  std::size_t start = utf8.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) start = 0;
  // "null" stands without an article, while the other kinds read "un tableau", "un nombre" and so
  // on.
  const std::string found = root.kind == Kind::Null ? "null" : std::string("un ") + KindName(root.kind);
  RaiseAt(utf8, start, sourceName, "ne contient pas un objet JSON", "la valeur principale est " + found);
}

std::int32_t GetInt(const Value& object, std::string_view path) {
  const Value& value = Find(object, path);
  switch (value.kind) {
    case Kind::Number:
      if (const auto n = IntegerOfNumber(value.text)) return *n;
      // The raising functions never return, so no case runs on into the next one.
      RaiseNotInteger(value, value.text);
    case Kind::String:
      if (const auto n = TryStrToInt(value.text)) return *n;
      RaiseNotInteger(value, value.text);
    case Kind::True:
    case Kind::False: RaiseNotInteger(value, BoolText(value.kind));
    default: RaiseConversion(value, "entier");
  }
}

float GetFloat(const Value& object, std::string_view path) {
  const Value& value = Find(object, path);
  switch (value.kind) {
    // Numbers and strings share one reading, so "1.5" in quotes and a bare 1.5 give the same
    // float.
    case Kind::Number:
    case Kind::String:
      if (const auto f = FloatOfText(value.text)) return *f;
      RaiseNotFloat(value, value.text);
    case Kind::True:
    case Kind::False: RaiseNotFloat(value, BoolText(value.kind));
    default: RaiseConversion(value, "nombre");
  }
}

std::string GetString(const Value& object, std::string_view path) {
  const Value& value = Find(object, path);
  switch (value.kind) {
    case Kind::String:
    // The text comes back as it was written, so a number 16.0 gives "16.0" and not "16".
    case Kind::Number: return value.text;
    case Kind::Null: return {};
    case Kind::True:
    case Kind::False: return BoolText(value.kind);
    default: RaiseConversion(value, "texte");
  }
}

const std::vector<Value>& GetArray(const Value& object, std::string_view path) {
  const Value& value = Find(object, path);
  // An empty array is fine and gives an empty list; null is an error like any other kind. The list
  // returned is the tree's own, so the tree must outlive its use.
  if (value.kind != Kind::Array) throw EVornError("Transtypage de classe incorrect", value.offset);
  return value.items;
}

}  // namespace vorn::json
