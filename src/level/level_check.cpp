// The level check: walks the level file in the reader's order, through the
// level format's own reads and rules (level_format.h) and the game's count of
// pixels, but goes on after an error wherever the next value does not depend
// on it, so that one run lists every independent problem. Then, when the walk
// found none, it builds the level in a headless form, so that the check never
// passes a level the game refuses.
#include "level/level_check.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>

#include "base/errors.h"
#include "base/json.h"
#include "base/messages.h"
#include "base/runtime.h"
#include "base/wrapping.h"
#include "engine/bitmap.h"
#include "level/level_format.h"
#include "level/level_types.h"
#include "platform/pictures.h"

namespace vorn {

namespace {

using KeyList = std::span<const LevelKey* const>;

// A strip drawn in front that hides this much of the play field hides the level.
constexpr double kHiddenShareWarned = 0.2;

struct PictureSize {
  int width = 0;
  int height = 0;
};

// A picture as the loader gave it: its size, or why it failed.
struct LoadedPicture {
  // Empty exactly when the load failed, and then message says why.
  std::optional<PictureSize> size;
  std::string message;
  std::vector<float> opaqueShare;  // of each row, the part of its pixels fully opaque
};

// Of the play field, the part a strip drawn in front hides behind its opaque
// pixels: each row of the field shows one row of the picture, tiled across.
double HiddenShare(const LoadedPicture& picture, double posY, double height, double scaleY) {
  // A picture that failed to load has no rows. The negated comparisons also turn away NaN, and a
  // zero scale would divide by zero below.
  const std::size_t rows = picture.opaqueShare.size();
  if (rows == 0 || !(height > 0) || !(std::abs(scaleY) > 0)) return 0;
  // Samples each row of the field at its centre. With posY 100, height 50 and scaleY 2, row 100
  // gives u = 0.25 and row 199 gives 49.75, so the strip covers rows 100 to 199; with scaleY -2 it
  // covers rows 0 to 99 instead.
  double hidden = 0;
  for (int y = 0; y < kPlayFieldHeight; ++y) {
    // The strip's rows run down from posY (up from it when flipped).
    const double u = (y + 0.5 - posY) / scaleY;
    if (!(u >= 0 && u < height)) continue;
    // A strip taller than its picture starts again at the top row: with 20 rows, u = 49.75 takes
    // row 49 % 20 = 9.
    hidden += picture.opaqueShare[static_cast<std::size_t>(u) % rows];
  }
  return hidden / kPlayFieldHeight;
}

// A catalogue entry as far as it could be read: what the map entries need.
struct CatalogueKind {
  bool read = false;  // every key read without error
  const json::Value* element = nullptr;
  // Counted by the map walk. Zero brings the unused warning, and 1 marks the entry that cuts a
  // platform kind's row.
  std::size_t uses = 0;
};

// Here read also promises that size is set: the catalogue walk clears it when the picture can't be
// loaded.
struct DecorKind : CatalogueKind {
  std::optional<PictureSize> size;
};

struct PlatformKind : CatalogueKind {
  std::string tiles;  // the tile list, split only where its row is cut
  std::uint8_t style = 0;
  bool moving = false;
  // The width error comes from the kind, not from the entry, so it is reported at the first entry
  // that uses the kind and not again.
  bool tooLargeReported = false;
};

struct AnimatedKind : CatalogueKind {  // bonus and enemy kinds
  std::string image, image2;
  // These three pointers say where to place a diagnostic. Null means that the value couldn't be
  // read or, for countValue, that some key of the kind couldn't.
  const json::Value* imageValue = nullptr;
  const json::Value* image2Value = nullptr;
  const json::Value* countValue = nullptr;
  std::int32_t count = 1;
  // Set at the first use in a map, so that a broken strip is reported once and not at each bonus
  // or enemy.
  bool stripChecked = false;
  std::optional<PictureSize> size;  // of `image`, once loaded
};

// What a read gives, or nothing: for a value whose error is reported already.
template <class Read>
auto Quietly(const Read& read) -> std::optional<decltype(read())> {
  // ReadKeys has tried the same key and reported its failure; going through Try again would list
  // the error twice.
  try {
    return read();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The motion kinds a descriptor's first field names; anything else stands still.
bool IsMotionKind(const std::string& kind) { return kind == "x" || kind == "y" || kind == "r" || kind == "o"; }

std::string InElement(std::size_t i, const LevelKey& array) {
  return "dans l'élément " + std::to_string(i) + " de '" + array.name + "'";
}

// One walk over one parsed level. Strips and Catalogues read arrays of the root, and Catalogues
// fills decor_, platforms_, bonuses_ and enemies_; Maps then resolves the map entries against
// them. Fields that failed stay empty and the checks that need them are skipped, so one mistake
// doesn't bring a string of others. Problems reach the result through Report.
class LevelWalk {
 public:
  LevelWalk(std::string_view text, const LevelCheckOptions& options, LevelCheckResult& result)
      : text_(text), options_(options), result_(result) {}

  void Walk(const json::Value& root);

 private:
  // ---- Diagnostics ----
  void Report(bool error, std::size_t offset, std::string message) {
    // The limit holds for errors; warnings still pass after it. An error past the limit sets
    // truncated and is not stored.
    if (error && errors_ >= options_.maxErrors) {
      result_.truncated = true;
      return;
    }
    errors_ += error;
    const json::LineColumn at = json::LineColumnOf(text_, offset);
    result_.diagnostics.push_back({error, at.line, at.column, std::move(message)});
  }
  void Error(std::size_t offset, std::string message) { Report(true, offset, std::move(message)); }
  void Warn(std::size_t offset, std::string message) { Report(false, offset, std::move(message)); }

  // Runs one read of the game; its error is reported at the value it names,
  // or at `offset` when it names none. False when it failed.
  bool Try(std::size_t offset, const std::function<void()>& read) {
    // EVornError is caught first because it can carry the offset of the value at fault; other
    // exceptions have no place of their own and are put at the caller's offset.
    try {
      read();
      return true;
    } catch (const EVornError& e) {
      Error(e.offset.value_or(offset), e.what());
    } catch (const std::exception& e) {
      Error(offset, e.what());
    }
    return false;
  }

  // Reads every key of an element as the reader reads it, each error
  // reported; false when one failed.
  bool ReadKeys(const json::Value& element, KeyList keys, std::size_t index) {
    bool ok = true;
    // &= and not &&: the call on the right must run even after a failure, or the later keys of the
    // element would go unchecked.
    for (const LevelKey* key : keys) ok &= Try(element.offset, [&] { ReadAnyKey(element, *key, index); });
    return ok;
  }

  // An element that is no object misses every key: the first one says it all.
  bool IsObject(const json::Value& element, KeyList keys, std::size_t index) {
    if (element.kind == json::Kind::Object) return true;
    Try(element.offset, [&] { ReadAnyKey(element, *keys.front(), index); });
    return false;
  }

  // Each element of an array of objects, its keys read as the reader reads
  // them (each error reported), then handed to `walk` with whether they all
  // were. False when the array itself could not be read.
  template <class Walk>
  bool Elements(const json::Value& root, const LevelKey& array, KeyList keys, const Walk& walk) {
    const std::vector<json::Value>* elements = nullptr;
    if (!Try(root.offset, [&] { elements = &ReadArray(root, array); })) return false;
    for (std::size_t i = 0; i < elements->size(); ++i) {
      const json::Value& element = (*elements)[i];
      // An element that is no object still reaches walk, with read false, so a catalogue keeps its
      // numbering.
      bool read = false;
      if (IsObject(element, keys, i)) {
        UnknownKeys(element, keys, InElement(i, array));
        read = ReadKeys(element, keys, i);
      }
      walk(element, i, read);
    }
    return true;
  }

  // The same for a catalogue, each of whose elements becomes a kind, object
  // or not, so that the map's references count as the game counts them.
  template <class Kind, class Walk>
  bool Catalogue(const json::Value& root, const LevelKey& array, KeyList keys, std::vector<Kind>& kinds,
                 const Walk& walk) {
    return Elements(root, array, keys, [&](const json::Value& element, std::size_t i, bool read) {
      // The kind is added before walk sees it, so kinds[i] matches element i even when the element
      // is faulty. The reference is good for this call alone: the next emplace_back can move the
      // vector's contents.
      Kind& kind = kinds.emplace_back();
      kind.element = &element;
      kind.read = read;
      walk(element, i, kind);
    });
  }

  void UnknownKeys(const json::Value& object, KeyList known, const std::string& where) {
    if (object.kind != json::Kind::Object) return;
    // Holds known keys only: an unknown key written twice gets two unknown-key warnings and no
    // duplicate one.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < object.members.size(); ++i) {
      const std::string& key = object.members[i].first;
      const std::size_t offset = i < object.keyOffsets.size() ? object.keyOffsets[i] : object.offset;
      if (std::none_of(known.begin(), known.end(), [&](const LevelKey* k) { return key == k->name; })) {
        Warn(offset, "Clé '" + QuoteForMessage(key) + "' inconnue " + where + " : le jeu l'ignore.");
      } else if (!seen.insert(key).second) {
        Warn(offset, "Clé '" + QuoteForMessage(key) + "' en double " + where + " : seule la première compte.");
      }
    }
  }

  // ---- Pictures and the pixel budget ----
  const LoadedPicture& Load(const std::string& path) {
    // Failures are cached as well as sizes, so a file named in several places is loaded once, yet
    // each place gets its own diagnostic. A std::map keeps its elements in place, so references
    // returned earlier survive later loads.
    auto found = pictures_.find(path);
    if (found == pictures_.end()) {
      LoadedPicture loaded;
      try {
        const Bitmap picture = LoadBitmapFromFile(path);
        loaded.size = PictureSize{picture.Width(), picture.Height()};
        loaded.opaqueShare.resize(static_cast<std::size_t>(picture.Height()));
        for (int y = 0; y < picture.Height(); ++y) {
          const Pixel* row = picture.Row(y);
          // The top byte of a pixel is its alpha; one that is partly see-through, such as 0xFE,
          // doesn't count as hiding.
          const auto opaque = std::count_if(row, row + picture.Width(), [](Pixel p) { return (p >> 24) == 0xFF; });
          loaded.opaqueShare[static_cast<std::size_t>(y)] =
              static_cast<float>(opaque) / static_cast<float>(picture.Width());
        }
      } catch (const std::exception& e) {
        loaded.message = e.what();
      }
      found = pictures_.emplace(path, loaded).first;
    }
    return found->second;
  }

  // A picture the level names; its error is reported at `value`.
  std::optional<PictureSize> Picture(const std::string& path, const json::Value& value, bool isError = true) {
    if (std::find(result_.pictures.begin(), result_.pictures.end(), path) == result_.pictures.end())
      result_.pictures.push_back(path);
    const LoadedPicture& loaded = Load(path);
    // isError is false for an enemy's second strip, whose loss gives a warning and no error.
    if (!loaded.size) {
      if (isError)
        Error(value.offset, loaded.message);
      else
        Warn(value.offset, "L'ennemi ne pourra pas faire demi-tour : " + loaded.message);
    }
    return loaded.size;
  }

  // A picture the reader loads as it reads the file: counted there.
  std::optional<PictureSize> PictureRead(const std::string& path, const json::Value& value) {
    const std::optional<PictureSize> size = Picture(path, value);
    if (size) Spend(*size, ForPicture(path), value.offset);
    return size;
  }

  // Counts pixels in the level's budget where the game counts them; past it,
  // the game's error once.
  void Spend(std::uint64_t pixels, const std::string& where, std::size_t offset) {
    try {
      // The walk goes on after the budget is spent, and later calls can fail again; the flag keeps
      // the first report alone.
      SpendLevelPixels(pixelsSpent_, pixels, where);
    } catch (const EVornError& e) {
      if (!budgetReported_) Error(offset, e.what());
      budgetReported_ = true;
    }
  }
  void Spend(const PictureSize& size, const std::string& where, std::size_t offset) {
    // Widened before multiplying: 70000 x 70000 is 4900000000, more than 32 bits hold.
    Spend(static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height), where, offset);
  }

  using EntryWalk = std::function<void(std::size_t i, const MapEntry& entry, const std::vector<std::string>& fields,
                                       std::size_t at, const std::vector<std::size_t>& fieldsAt)>;

  void Strips(const json::Value& root);
  void Catalogues(const json::Value& root);
  void Maps(const json::Value& root);
  void Map(const json::Value& root, const LevelKey& map, const EntryWalk& walk);
  void Descriptor(const std::string& descriptor, const json::Value& value, bool isEnemy);
  void Place(const PiecePlace& place, const MapEntry& entry, std::int64_t width, std::int64_t height, std::size_t at,
             const std::string& what);

  std::string_view text_;
  const LevelCheckOptions& options_;
  LevelCheckResult& result_;
  std::map<std::string, LoadedPicture> pictures_;
  std::size_t errors_ = 0;
  std::uint64_t pixelsSpent_ = 0;
  bool budgetReported_ = false;

  // The level's fields, when they could be read.
  std::optional<std::int32_t> tileSize_, nbCol_, nbLine_, nbTilePerLine_;
  std::optional<PictureSize> sheet_;
  // Tell an array that couldn't be read from one that is empty: references into the first are
  // passed over, references into the second are out of range.
  bool decorRead_ = false, platformsRead_ = false, bonusesRead_ = false, enemiesRead_ = false;
  std::vector<DecorKind> decor_;
  std::vector<PlatformKind> platforms_;
  std::vector<AnimatedKind> bonuses_, enemies_;
};

// Strips and Catalogues come before Maps because map entries are checked against the kinds, the
// sheet and the tile size. Each field goes through its own Try, so one failed read leaves the next
// ones running.
void LevelWalk::Walk(const json::Value& root) {
  namespace key = keys::root;
  LevelSummary& summary = result_.summary;
  UnknownKeys(root, kRootKeys, "à la racine du niveau");

  std::int32_t n = 0;
  // n is shared by the reads below, so each value is copied to its own field on success alone; a
  // failed read leaves that field empty.
  if (Try(root.offset, [&] { n = ReadInteger(root, key::height); })) nbLine_ = n;
  if (Try(root.offset, [&] { n = ReadInteger(root, key::width); })) nbCol_ = n;
  if (Try(root.offset, [&] { n = ReadInteger(root, key::tileSize); })) {
    tileSize_ = n;
    // LevelWidth is called for its error, not its result. If the two values can't go together, the
    // column count is dropped, which turns off the position checks that need it.
    if (nbCol_ && !Try(root.offset, [&] { LevelWidth(root, n, *nbCol_); })) nbCol_.reset();
  }
  Try(root.offset, [&] { summary.title = ReadText(root, key::nom); });
  if (nbCol_ && *nbCol_ < 1)
    Warn(FindValue(root, key::width)->offset, "Le niveau n'a aucune colonne : il est gagné dès le départ.");

  Strips(root);
  Catalogues(root);

  std::string sheet;
  // If the text or the picture fails, sheet_ stays empty and tile numbers are not checked against
  // it.
  if (Try(root.offset, [&] { sheet = ReadText(root, key::tileImage); }))
    sheet_ = PictureRead(ImagePath(sheet), *FindValue(root, key::tileImage));
  if (Try(root.offset, [&] { n = ReadInteger(root, key::nbTilePerLine); })) nbTilePerLine_ = n;
  float gravity = 0;
  // Written as a negation so that NaN is warned about as well as zero and negative values.
  if (Try(root.offset, [&] { gravity = ReadNumber(root, key::gravite); }) && !(gravity > 0))
    Warn(FindValue(root, key::gravite)->offset,
         "La gravité n'est pas positive : le joueur ne retombe jamais d'un saut.");
  const bool startX = Try(root.offset, [&] { summary.startX = ReadInteger(root, key::playerStartPosX); });
  const bool startY = Try(root.offset, [&] { summary.startY = ReadInteger(root, key::playerStartPosY); });
  // Both coordinates are needed: one that failed would still hold the summary's starting value and
  // could set off a false warning.
  if (startX && startY &&
      (summary.startX < 0 || summary.startX >= kPlayFieldWidth || summary.startY < 0 ||
       summary.startY >= kPlayFieldHeight)) {
    Warn(FindValue(root, key::playerStartPosX)->offset,
         "Le départ du joueur (" + std::to_string(summary.startX) + ", " + std::to_string(summary.startY) +
             ") est hors de l'aire de jeu de " + std::to_string(kPlayFieldWidth) + " × " +
             std::to_string(kPlayFieldHeight) + " pixels.");
  }

  Maps(root);

  if (tileSize_) {
    summary.tileSize = *tileSize_;
    summary.heightPixels = nbLine_ ? std::int64_t{*tileSize_} * *nbLine_ : 0;
    summary.widthPixels = nbCol_ ? std::int64_t{*tileSize_} * *nbCol_ : 0;
  }
  summary.columns = nbCol_.value_or(0);
  summary.rows = nbLine_.value_or(0);
}

// Gathers the strips in file order, finds where the level is drawn among them, then warns about
// those in front that cover too much.
void LevelWalk::Strips(const json::Value& root) {
  namespace key = keys::scrollings;
  struct Strip {
    std::string image;
    const json::Value* element;
    bool negative;
    double hidden;
  };
  std::vector<Strip> strips;
  Elements(root, keys::root::scrollings, kStripKeys, [&](const json::Value& e, std::size_t i, bool read) {
    std::optional<std::string> image = Quietly([&] { return ReadText(e, key::image, i); });
    // The picture is tried even when another key failed, so both problems are listed; PictureRead
    // stands left of && so that it runs in either case.
    if (image) read = PictureRead(ImagePath(*image), *FindValue(e, key::image)).has_value() && read;
    if (!read) return;
    // The keys are known to be good by now, so these reads go without Try.
    strips.push_back({*image, &e, ReadInteger(e, key::zorder, i) < 0,
                      HiddenShare(Load(ImagePath(*image)), ReadInteger(e, key::posY, i), ReadInteger(e, key::height, i),
                                  ReadNumber(e, key::scaleY, i))});
  });

  // The game's order (ordonnerPlans): the level and the player go just behind
  // the first strip of negative zorder; with none, every strip is in front.
  const auto level = std::find_if(strips.begin(), strips.end(), [](const Strip& s) { return s.negative; });
  const bool noneNegative = level == strips.end();
  const auto front = noneNegative ? strips.begin() : level;
  LevelSummary& summary = result_.summary;
  for (auto it = strips.begin(); it != strips.end(); ++it) {
    // With zorders 3, 0, -1 and 2 the first negative is the third strip: the planes are strip 0,
    // strip 1, the level, strip 2, strip 3, with two behind and two in front. The last one is in
    // front though its zorder is positive, since its place in the file decides.
    if (it == front) summary.planes.push_back(kLevelPlane);
    summary.planes.push_back(it->image);
    ++(it >= front ? summary.stripsInFront : summary.stripsBehind);
  }
  if (strips.empty()) summary.planes.push_back(kLevelPlane);
  for (auto it = front; it != strips.end(); ++it) {
    // hidden is a share from 0 to 1: 0.2 itself is warned about, and 0.256 is shown as 26 %.
    if (it->hidden < kHiddenShareWarned) continue;
    const std::string share = std::to_string(std::lround(it->hidden * 100));
    Warn(FindValue(*it->element, key::zorder)->offset,
         "La bande « " + it->image + " » cache " + share + " % de l'aire de jeu : " +
             (noneNegative ? "aucune bande n'ayant de 'zorder' négatif, toutes sont dessinées devant le niveau et le "
                             "joueur. Pour la mettre derrière, donnez un 'zorder' négatif à une bande qui la suit."
                           : "elle est dessinée devant le niveau et le joueur, qui passent juste derrière la "
                             "première bande de 'zorder' négatif. Pour la mettre derrière, donnez-lui un 'zorder' "
                             "positif ou nul et un 'zorder' négatif à une bande qui la suit."));
  }
}

// Fills the four lists the maps refer to. A kind with a fault stays in its list with read false,
// so that later references keep their numbers and its uses still count.
void LevelWalk::Catalogues(const json::Value& root) {
  decorRead_ = Catalogue(root, keys::root::decorElement, kDecorKeys, decor_,
                         [&](const json::Value& e, std::size_t i, DecorKind& kind) {
                           namespace key = keys::decorElement;
                           if (kind.read)
                             kind.size = PictureRead(ImagePath(ReadText(e, key::image, i)), *FindValue(e, key::image));
                           // Maps takes the size of a kind marked read without testing it, so a
                           // picture that failed has to clear the mark.
                           kind.read = kind.size.has_value();
                         });

  platformsRead_ =
      Catalogue(root, keys::root::plateformElement, kPlatformKeys, platforms_,
                [&](const json::Value& e, std::size_t i, PlatformKind& kind) {
                  namespace key = keys::plateformElement;
                  if (!kind.read) return;
                  kind.tiles = ReadText(e, key::image, i);
                  const std::int32_t style = ReadInteger(e, key::style, i);
                  kind.style = StoredStyle(style);
                  const std::string animation = LowerCase(ReadText(e, key::animation, i));
                  if (TileCount(kind.tiles) == 0) {
                    Warn(FindValue(e, key::image)->offset, "Le type de plateforme " + std::to_string(i) +
                                                               " n'a aucune tuile : ses plateformes sont invisibles.");
                  }
                  if (kind.style > TTileStyle::bonus) {
                    Warn(FindValue(e, key::style)->offset,
                         "Le style " + std::to_string(style) + " n'est pas un style de tuile (0 à " +
                             std::to_string(+TTileStyle::bonus) + ") : ces plateformes sont du décor.");
                  }
                  // A platform's descriptor is passed in lower case, so X moves it as x does; an
                  // enemy's is passed as written, and there X is warned about.
                  Descriptor(animation, *FindValue(e, key::animation), false);
                  const std::vector<std::string> motion = SplitLeading(animation, kFieldSeparator, 1);
                  kind.moving = !motion.empty() && IsMotionKind(motion.front());
                });

  // A bonus or enemy kind's strip is checked wherever the map uses the kind,
  // whatever its other keys.
  auto animated = [](AnimatedKind& kind, const json::Value& e, const LevelKey& image, const LevelKey& count,
                     std::size_t i) {
    if (const auto name = Quietly([&] { return ReadText(e, image, i); })) {
      kind.image = SpritePath(*name);
      kind.imageValue = FindValue(e, image);
    }
    if (!kind.read) return;
    kind.count = ReadInteger(e, count, i);
    kind.countValue = FindValue(e, count);
  };
  bonusesRead_ = Catalogue(root, keys::root::bonusElement, kBonusKeys, bonuses_,
                           [&](const json::Value& e, std::size_t i, AnimatedKind& kind) {
                             animated(kind, e, keys::bonusElement::image, keys::bonusElement::count, i);
                           });
  enemiesRead_ = Catalogue(root, keys::root::ennemiElement, kEnemyKeys, enemies_,
                           [&](const json::Value& e, std::size_t i, AnimatedKind& kind) {
                             namespace key = keys::ennemiElement;
                             if (const auto deplacement = Quietly([&] { return ReadText(e, key::deplacement, i); }))
                               Descriptor(*deplacement, *FindValue(e, key::deplacement), true);
                             animated(kind, e, key::image1, key::count, i);
                             if (const auto image2 = Quietly([&] { return ReadText(e, key::image2, i); })) {
                               kind.image2 = SpritePath(*image2);
                               kind.image2Value = FindValue(e, key::image2);
                             }
                           });
}

// Warnings only: the game reads any descriptor and quietly makes no motion,
// or falls back to a default, where a field means nothing to it.
void LevelWalk::Descriptor(const std::string& descriptor, const json::Value& value, bool isEnemy) {
  // An empty descriptor means no motion and gets no warning.
  if (descriptor.empty()) return;
  // The fields are, in order: kind, duration, amplitude, curve, curve type, loop, autoreverse.
  // Those left out at the end are accepted without a warning.
  const std::vector<std::string> fields = SplitLeading(descriptor, kFieldSeparator, 7);
  const std::string& kind = fields[0];
  if (!IsMotionKind(kind)) {
    const bool capital = IsMotionKind(LowerCase(kind));
    Warn(value.offset, capital && isEnemy
                           ? "Le mouvement « " + QuoteForMessage(kind) +
                                 " » est écrit en capitale : un ennemi ne bouge qu'avec « " + LowerCase(kind) + " »."
                           : "Le mouvement « " + QuoteForMessage(kind) + " » n'est pas x, y, r ou o : rien ne bouge.");
    return;
  }
  // A missing field and an empty one look alike here, so neither is warned about, and a non-empty
  // result proves that fields[i] exists. The comparisons ignore case, while the messages quote the
  // field as written.
  auto field = [&](std::size_t i) { return i < fields.size() ? LowerCase(fields[i]) : std::string(); };
  // The second warning is reached when the text is a whole number, so its default of 5 plays no
  // part: abc gives the first warning, 0 or -3 the second.
  if (fields.size() > 1 && !TryStrToInt(fields[1]))
    Warn(value.offset,
         "La durée « " + QuoteForMessage(fields[1]) + " » n'est pas un nombre entier de secondes : 5 secondes.");
  else if (fields.size() > 1 && StrToIntDef(fields[1], 5) <= 0)
    Warn(value.offset,
         "La durée « " + QuoteForMessage(fields[1]) + " » n'est pas positive : le mouvement finit aussitôt.");
  if (fields.size() > 2 && !TryStrToInt(fields[2]))
    Warn(value.offset, "L'amplitude « " + QuoteForMessage(fields[2]) + " » n'est pas un nombre entier : 0.");
  static const char* const kCurves[] = {"linear",      "sinusoidal", "quadratic", "cubic", "quartic", "quintic",
                                        "exponential", "circular",   "elastic",   "back",  "bounce"};
  if (!field(3).empty() &&
      std::none_of(std::begin(kCurves), std::end(kCurves), [&](const char* curve) { return field(3) == curve; }))
    Warn(value.offset, "La courbe « " + QuoteForMessage(fields[3]) + " » est inconnue : linear.");
  if (!field(4).empty() && field(4) != "in" && field(4) != "out" && field(4) != "inout")
    Warn(value.offset, "Le type de courbe « " + QuoteForMessage(fields[4]) + " » n'est pas in, out ou inout : in.");
  if (!field(5).empty() && field(5) != "loop")
    Warn(value.offset,
         "Le champ de répétition « " + QuoteForMessage(fields[5]) + " » n'est pas loop : une seule fois.");
  if (!field(6).empty() && field(6) != "autoreverse")
    Warn(value.offset,
         "Le champ de retour « " + QuoteForMessage(fields[6]) + " » n'est pas autoreverse : pas de retour.");
}

// Where the game puts the piece, with its own wrapping arithmetic.
void LevelWalk::Place(const PiecePlace& place, const MapEntry& entry, std::int64_t width, std::int64_t height,
                      std::size_t at, const std::string& what) {
  // Without the tile size or the column count the position can't be worked out, so nothing is
  // said.
  if (!tileSize_ || !nbCol_) return;
  // The multiplication and the first addition wrap at 32 bits; the container's offset is then
  // added in 64.
  const std::int64_t x =
      place.container + std::int64_t{WrappingAdd(WrappingMultiply(entry.column, *tileSize_), place.x)};
  // The row gives the bottom of the piece: row 10 with tiles of 32, a height of 48 and place.y 0
  // gives y = 320 - 48 = 272.
  const std::int64_t y = std::int64_t{WrappingMultiply(entry.row, *tileSize_)} - height + place.y;
  const std::int64_t end = std::int64_t{*tileSize_} * *nbCol_ + kPlayFieldWidth;
  // Edges that merely touch count as outside: a piece 32 wide at x = -32 ends at 0 and shows no
  // pixel.
  if (x + width <= 0 || x >= end || y + height <= 0 || y >= kPlayFieldHeight) {
    Warn(at, what + " est hors du niveau (x " + std::to_string(x) + ", y " + std::to_string(y) +
                 ") : on ne la voit jamais.");
  }
}

// Hands each entry of a map string, with where it starts in the file and
// where its fields start, to `walk`; the map's and the entry's own errors are
// the game's.
void LevelWalk::Map(const json::Value& root, const LevelKey& map, const EntryWalk& walk) {
  std::string text;
  if (!Try(root.offset, [&] { text = ReadText(root, map); })) return;
  // Compares addresses: the key object itself is meant, not another key of the same name. The text
  // is kept before it is split, so it is there even when the split fails.
  if (&map == &keys::niveau::bonus) result_.bonusMap = text;
  const json::Value& value = *FindValue(root, map);
  std::vector<std::string> entries;
  if (!Try(value.offset, [&] { entries = MapEntries(text, map); })) return;
  const std::vector<std::size_t> here = json::OffsetsInValue(text_, value);
  // An index past the end, as for an empty last field, is held to the last offset.
  auto offsetOf = [&](std::size_t i) { return here[std::min(i, here.size() - 1)]; };
  // start runs over the decoded text, and f over the fields of one entry. Fields of 2, 1 and 3
  // bytes start at 0, 3 and 5 within the entry, the 1 added each time being the separator.
  std::size_t start = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::vector<std::string> fields = SplitLeading(entries[i], kFieldSeparator, 3);
    std::vector<std::size_t> fieldsAt;
    std::size_t f = start;
    for (const std::string& field : fields) {
      fieldsAt.push_back(offsetOf(f));
      f += field.size() + 1;
    }
    const std::size_t at = offsetOf(start);
    MapEntry entry;
    // The walkers index fields 0 to 2 without a test, so an entry that ReadMapEntry refused isn't
    // handed over. start moves on in both cases, or later diagnostics would be misplaced.
    if (Try(at, [&] { entry = ReadMapEntry(entries[i], i, map); })) walk(i, entry, fields, at, fieldsAt);
    start += entries[i].size() + 1;
  }
}

// Walks the four map strings in turn, checking entries against their kinds, spending pixels and
// counting pieces on the way. The checks on the level as a whole come last, once the uses are
// complete.
void LevelWalk::Maps(const json::Value& root) {
  LevelSummary& summary = result_.summary;
  const std::int64_t t = tileSize_.value_or(0);
  // A field the game reads as 0, said so.
  auto number = [&](const std::string& field, std::size_t at, const char* what) {
    // Returns what the game would use, 0 for a field that isn't a number, so the caller can go on.
    const auto n = TryStrToInt(field);
    if (!n && field.empty())
      Warn(at, std::string("La ") + what + " est vide : lue comme 0.");
    else if (!n)
      Warn(at,
           std::string("La ") + what + " « " + QuoteForMessage(field) + " » n'est pas un nombre entier : lue comme 0.");
    return n.value_or(0);
  };
  auto tileInSheet = [&](std::int32_t index) {
    // With one of the three unknown nothing can be proved wrong, so the tile passes.
    if (!sheet_ || !tileSize_ || !nbTilePerLine_) return true;
    // With 10 tiles per line of 32 pixels, tile 23 is at x = 3 * 32 = 96 and y = 2 * 32 = 64, so
    // the sheet must be at least 128 wide and 96 high. A negative index needs its own test: -1
    // gives x = -32, which the upper bounds would let through.
    const std::int64_t x = std::int64_t{index % *nbTilePerLine_} * t;
    const std::int64_t y = std::int64_t{index / *nbTilePerLine_} * t;
    return index >= 0 && x + t <= sheet_->width && y + t <= sheet_->height;
  };
  auto rowAndColumn = [&](const std::vector<std::string>& fields, const std::vector<std::size_t>& fieldsAt) {
    // Called for the warnings; entry already holds the row and column that Place uses.
    number(fields[1], fieldsAt[1], "ligne");
    number(fields[2], fieldsAt[2], "colonne");
  };
  // The kind a reference names, counted as used, read or not; null when it is
  // outside its catalogue (the game's error) or the catalogue could not be read.
  auto reference = [&](auto& kinds, bool read, const std::string& field, std::size_t at) -> decltype(&kinds[0]) {
    // number runs before the test of read, so a reference that is no number is warned about even
    // when the catalogue failed.
    const std::int32_t n = number(field, at, "référence");
    if (!read) return nullptr;
    decltype(&kinds[0]) kind = nullptr;
    if (!Try(at, [&] { kind = &CatalogueEntry(kinds, n); })) return nullptr;
    ++kind->uses;
    return kind;
  };

  Map(root, keys::niveau::decor,
      [&](std::size_t i, const MapEntry& entry, const std::vector<std::string>& fields, std::size_t at,
          const std::vector<std::size_t>& fieldsAt) {
        ++summary.decorPieces;
        rowAndColumn(fields, fieldsAt);
        std::int64_t width = 0, height = 0;
        if (IsTileReference(entry.reference)) {
          // Drops the letter; the number starts one character later in the file, hence fieldsAt[0]
          // + 1 for its warning.
          const std::string rest = entry.reference.substr(1);
          // The letter alone is tile 0, as the game reads it.
          const std::int32_t index = rest.empty() ? 0 : number(rest, fieldsAt[0] + 1, "tuile");
          if (!tileInSheet(index))
            Warn(fieldsAt[0],
                 "La tuile " + std::to_string(index) + " est hors de la feuille de tuiles : elle sera transparente.");
          width = height = t;
          Spend(static_cast<std::uint64_t>(t * t), AtMapEntry(i, keys::niveau::decor), at);
        } else {
          const DecorKind* kind = reference(decor_, decorRead_, entry.reference, fieldsAt[0]);
          if (!kind || !kind->read) return;
          width = kind->size->width;
          height = kind->size->height;
          Spend(*kind->size, AtMapEntry(i, keys::niveau::decor), at);
        }
        Place(kDecorPlace, entry, width, height, at, "La pièce de décor " + std::to_string(i));
      });

  Map(root, keys::niveau::plateformes,
      [&](std::size_t i, const MapEntry& entry, const std::vector<std::string>& fields, std::size_t at,
          const std::vector<std::size_t>& fieldsAt) {
        ++summary.platforms;
        rowAndColumn(fields, fieldsAt);
        PlatformKind* kind = reference(platforms_, platformsRead_, entry.reference, fieldsAt[0]);
        if (!kind || !kind->read) return;
        // The tally goes by BehaviourOf, so a style that isn't a tile style is counted under the
        // behaviour it gets.
        ++summary.platformsByStyle[TileStyleName(BehaviourOf(kind->style))];
        if (kind->moving) ++summary.movingPlatforms;
        if (!tileSize_) return;
        std::uint64_t width = 0;
        try {
          width = PlatformRowWidth(StrToIntDef(entry.reference, 0), TileCount(kind->tiles), *tileSize_);
        } catch (const EVornError& e) {
          if (!kind->tooLargeReported) Error(fieldsAt[0], e.what());
          kind->tooLargeReported = true;
          return;
        }
        const std::string where = AtMapEntry(i, keys::niveau::plateformes);
        // reference has just raised uses, so 1 means the first entry of the kind: its tiles are
        // checked once, with the warnings placed at the catalogue's list.
        if (kind->uses == 1) {
          const std::size_t tilesAt = FindValue(*kind->element, keys::plateformElement::image)->offset;
          for (const std::string& tile : Split(kind->tiles, kTileSeparator)) {
            const std::int32_t index = StrToIntDef(tile, 0);
            if (!TryStrToInt(tile))
              Warn(tilesAt, "La tuile « " + QuoteForMessage(tile) + " » n'est pas un nombre : tuile 0.");
            else if (!tileInSheet(index))
              Warn(tilesAt,
                   "La tuile " + std::to_string(index) + " est hors de la feuille de tuiles : elle sera transparente.");
          }
          // The row is cut at its kind's first entry; each entry holds a copy of it.
          Spend(width * static_cast<std::uint64_t>(t), where, at);
        }
        // A row 96 pixels wide with tiles of 32 is 3072 pixels: the first entry spends 6144, later
        // ones 3072.
        Spend(width * static_cast<std::uint64_t>(t), where, at);
        Place(kPlatformPlace, entry, static_cast<std::int64_t>(width), t, at, "La plateforme " + std::to_string(i));
      });

  // Bonus and enemy strips are loaded by the builders, for the kinds the map uses.
  auto strip = [&](AnimatedKind& kind) -> std::optional<PictureSize> {
    // Nothing is loaded for a kind no entry uses. The flag goes up before the load, so a failure
    // isn't tried again.
    if (!kind.stripChecked && kind.imageValue) {
      kind.stripChecked = true;
      kind.size = Picture(kind.image, *kind.imageValue);
      if (kind.image2Value) Picture(kind.image2, *kind.image2Value, false);
      // 5 pixels shared by 8 frames give a frame 5 / 8 = 0 pixels wide.
      if (kind.size && kind.read && kind.size->width < kind.count)
        Warn(kind.countValue->offset, "La bande de " + std::to_string(kind.size->width) +
                                          " pixels de large ne peut pas tenir " + std::to_string(kind.count) +
                                          " images : elle est invisible.");
    }
    return kind.size;
  };

  // Bonuses and enemies stand alike, one frame of their kind's strip.
  auto animated = [&](std::vector<AnimatedKind>& kinds, bool read, const PiecePlace& place, const LevelKey& map,
                      std::size_t i, const MapEntry& entry, std::size_t at, std::size_t referenceAt,
                      const std::string& what) {
    AnimatedKind* kind = reference(kinds, read, entry.reference, referenceAt);
    if (!kind) return;
    // Called before the test of read, so a missing picture is reported though another key of the
    // kind is faulty.
    const auto size = strip(*kind);
    if (!kind->read || !size) return;
    // The whole strip is spent for each piece, but the position check below takes the width of one
    // frame: 128 pixels with 4 frames give 32.
    Spend(*size, AtMapEntry(i, map), at);
    Place(place, entry, size->width / kind->count, size->height, at, what);
  };

  std::size_t gems = 0;
  Map(root, keys::niveau::bonus,
      [&](std::size_t i, const MapEntry& entry, const std::vector<std::string>& fields, std::size_t at,
          const std::vector<std::size_t>& fieldsAt) {
        // Counted before the reference is checked: a field that is no number is a cherry, as it
        // reads as 0, and 7 goes to the others even when the catalogue has no such kind.
        const std::int32_t n = StrToIntDef(entry.reference, 0);
        if (n == 0)
          ++summary.cherries;
        else if (n == 1)
          ++gems;
        else
          ++summary.otherBonuses;
        rowAndColumn(fields, fieldsAt);
        animated(bonuses_, bonusesRead_, kBonusPlace, keys::niveau::bonus, i, entry, at, fieldsAt[0],
                 "Le bonus " + std::to_string(i));
      });
  summary.gems = gems;

  Map(root, keys::niveau::ennemis,
      [&](std::size_t i, const MapEntry& entry, const std::vector<std::string>& fields, std::size_t at,
          const std::vector<std::size_t>& fieldsAt) {
        ++summary.enemies;
        rowAndColumn(fields, fieldsAt);
        animated(enemies_, enemiesRead_, kEnemyPlace, keys::niveau::ennemis, i, entry, at, fieldsAt[0],
                 "L'ennemi " + std::to_string(i));
      });

  // Mistakes that only the whole level shows.
  if (const json::Value* niveau = FindValue(root, keys::root::niveau); niveau && result_.ErrorCount() == 0) {
    // Skipped after an error: entries that weren't read would make gems and uses too low and bring
    // false warnings.
    if (gems == 0) {
      const json::Value* bonus = FindValue(root, keys::niveau::bonus);
      Warn(bonus ? bonus->offset : niveau->offset, "Le niveau n'a aucun rubis (référence 1 de '" +
                                                       std::string(keys::niveau::bonus.name) +
                                                       "') : il est gagné dès la fin atteinte.");
    }
    auto unused = [&](const auto& kinds, const std::string& what, const LevelKey& map) {
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i].uses == 0)
          Warn(kinds[i].element->offset,
               what + " " + std::to_string(i) + " ne sert à aucune entrée de '" + map.name + "'.");
      }
    };
    unused(decor_, "L'image de décor", keys::niveau::decor);
    unused(platforms_, "Le type de plateforme", keys::niveau::plateformes);
    unused(bonuses_, "Le type de bonus", keys::niveau::bonus);
    unused(enemies_, "Le type d'ennemi", keys::niveau::ennemis);
  }
}

std::string ShownPath(const std::string& path) {
  std::string shown = path;
  if (shown.rfind(".\\", 0) == 0) shown.erase(0, 2);
  std::replace(shown.begin(), shown.end(), '\\', '/');
  return shown;
}

}  // namespace

// Counts the list afresh, so it includes errors CheckLevel adds outside the walk.
std::size_t LevelCheckResult::ErrorCount() const {
  return static_cast<std::size_t>(
      std::count_if(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) { return d.isError; }));
}

// Works in stages: read the text, parse it, walk it, sort, then build. A failure to read or parse
// ends it there, as later stages have nothing to work on.
LevelCheckResult CheckLevel(const std::string& path, const LevelCheckOptions& options) {
  LevelCheckResult result;
  std::string text;
  try {
    text = ReadLevelText(path);
  } catch (const EVornError& e) {
    result.diagnostics.push_back({true, 1, 1, e.what()});
    return result;
  }
  try {
    const json::Value root = json::Parse(text, path);
    json::RequireObjectRoot(root, text, path);
    // The walk stores pointers into root and a view of text, both alive until it ends.
    LevelWalk(text, options, result).Walk(root);
  } catch (const EVornError& e) {
    const json::LineColumn at = json::LineColumnOf(text, e.offset.value_or(0));
    result.diagnostics.push_back({true, at.line, at.column, e.what()});
    return result;
  }

  // In file order, as a compiler lists them.
  std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });

  if (result.Passed() && options.build) {
    // The game itself has the last word: what it refuses, the check refuses.
    try {
      options.build();
    } catch (const std::exception& e) {
      std::size_t offset = 0;
      // The cast serves the offset alone: an exception of another type, or one without an offset,
      // is put at the start of the text.
      if (const auto* v = dynamic_cast<const EVornError*>(&e); v && v->offset) offset = *v->offset;
      const json::LineColumn at = json::LineColumnOf(text, offset);
      result.diagnostics.push_back({true, at.line, at.column, e.what()});
    }
  }
  return result;
}

std::string FormatDiagnostics(const std::string& name, const LevelCheckResult& result) {
  std::ostringstream out;
  for (const Diagnostic& d : result.diagnostics) {
    out << name << ':' << d.line << ':' << d.column << ": " << (d.isError ? "error" : "warning") << ": " << d.message
        << '\n';
  }
  if (result.truncated) out << name << ": note: trop d'erreurs, la vérification s'arrête là.\n";
  return out.str();
}

// Gives the first error in list order, passing over warnings, and an empty string when there are
// none.
std::string FirstError(const std::string& name, const LevelCheckResult& result) {
  for (const Diagnostic& d : result.diagnostics) {
    if (!d.isError) continue;
    std::string text = name + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message;
    // Can't go below zero, as d itself is an error. With 3 errors the text ends in (+2 autres
    // erreurs).
    const std::size_t others = result.ErrorCount() - 1;
    if (others > 0) text += " (+" + std::to_string(others) + (others > 1 ? " autres erreurs)" : " autre erreur)");
    return text;
  }
  return {};
}

namespace {

// "1 pièce", "2 pièces".
std::string Counted(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n > 1 ? "s" : ""); }

}  // namespace

// Says « correct » without looking at the diagnostics, so the caller must keep it for a level that
// passed.
std::string FormatSummary(const std::string& name, const LevelCheckResult& result) {
  const LevelSummary& s = result.summary;
  std::ostringstream out;
  out << name << " : niveau « " << QuoteForMessage(s.title) << " » correct.\n";
  out << "  taille : " << s.columns << " × " << s.rows << " tuiles de " << s.tileSize << " pixels, soit "
      << s.widthPixels << " × " << s.heightPixels << " pixels\n";
  out << "  décor : " << Counted(s.decorPieces, "pièce") << "\n";
  out << "  plateformes : " << s.platforms;
  if (!s.platformsByStyle.empty()) {
    out << " (";
    bool first = true;
    for (const auto& [style, n] : s.platformsByStyle) {
      out << (first ? "" : ", ") << style << ' ' << n;
      first = false;
    }
    out << ")";
  }
  out << ", dont " << s.movingPlatforms << (s.movingPlatforms > 1 ? " mobiles" : " mobile") << "\n";
  out << "  bonus : " << s.cherries + s.gems + s.otherBonuses << " (" << Counted(s.cherries, "cerise") << ", " << s.gems
      << " rubis";
  if (s.otherBonuses) out << ", " << Counted(s.otherBonuses, "autre");
  out << ")\n";
  out << "  rubis à récupérer : " << s.gems << "\n";
  out << "  ennemis : " << s.enemies << "\n";
  out << "  bandes : " << s.stripsBehind + s.stripsInFront << " (" << s.stripsBehind << " derrière, " << s.stripsInFront
      << " devant)\n";
  out << "  plans, du fond vers l'avant : ";
  for (std::size_t i = 0; i < s.planes.size(); ++i) out << (i ? ", " : "") << s.planes[i];
  out << "\n";
  out << "  images : " << result.pictures.size();
  // The first picture opens the bracket and the line below closes it, if there was one; an empty
  // list prints the count alone.
  for (std::size_t i = 0; i < result.pictures.size(); ++i) out << (i ? ", " : " (") << ShownPath(result.pictures[i]);
  out << (result.pictures.empty() ? "" : ")") << "\n";
  out << "  départ du joueur : x " << s.startX << ", y " << s.startY << "\n";
  return out.str();
}

}  // namespace vorn
