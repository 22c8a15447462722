// Reading the campaign file: its list of levels, each checked as far as the
// menus depend on it (a file that is there, a name shown whole, no level twice).
#include "level/campaign.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "base/errors.h"
#include "base/json.h"
#include "base/runtime.h"

namespace vorn {

namespace {

namespace fs = std::filesystem;

// Counts the bytes that start a UTF-8 character and skips continuation bytes (10xxxxxx): « Forêt »
// is 6 bytes and gives 5. A combining accent counts as a character of its own.
std::size_t CountCharacters(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

class Reader {
 public:
  // Keeps references to both arguments, which must outlive the reader; problems and levels go
  // straight into the caller's check.
  Reader(CampaignCheck& check, const std::string& text) : check_(check), text_(text) {}

  void Problem(std::size_t offset, std::string message) {
    const json::LineColumn at = json::LineColumnOf(text_, offset);
    check_.problems.push_back({at.line, at.column, std::move(message)});
  }

  // The first member of that name wins when a key is repeated. The pointer leads into the parsed
  // tree and is good while the tree lives.
  const json::Value* Member(const json::Value& object, const char* key) {
    for (const auto& [name, value] : object.members)
      if (name == key) return &value;
    return nullptr;
  }

  // A fault in the root or the list ends the read at once, since there is nothing sound to walk. A
  // fault in one entry is noted and the loop goes on, so one pass finds the problems of the whole
  // list.
  void Read(const json::Value& root) {
    if (root.kind != json::Kind::Object) return Problem(root.offset, "la campagne doit être un objet JSON");
    const json::Value* list = Member(root, "niveaux");
    if (!list) return Problem(root.offset, "clé « niveaux » introuvable");
    if (list->kind != json::Kind::Array) return Problem(list->offset, "« niveaux » doit être un tableau");
    if (list->items.empty()) return Problem(list->offset, "la campagne ne contient aucun niveau");
    // The count is tested before the loop, so an oversized list costs no file access.
    if (list->items.size() > kMaxCampaignLevels)
      return Problem(list->offset, "plus de " + std::to_string(kMaxCampaignLevels) + " niveaux");
    const fs::path folder = fs::path(check_.campaign.path).parent_path();
    std::set<std::string> files, names;
    for (const json::Value& entry : list->items) {
      if (entry.kind != json::Kind::Object) {
        Problem(entry.offset, "un niveau de la campagne doit être un objet {\"fichier\": ..., \"nom\": ...}");
        continue;
      }
      const json::Value* file = Member(entry, "fichier");
      const json::Value* name = Member(entry, "nom");
      // Both fields are checked before the entry is given up: one lacking both gets two problems.
      bool ok = true;
      if (!file || file->kind != json::Kind::String || file->text.empty()) {
        Problem(file ? file->offset : entry.offset, "« fichier » doit nommer un fichier de niveau");
        ok = false;
      }
      if (!name || name->kind != json::Kind::String || name->text.empty()) {
        Problem(name ? name->offset : entry.offset, "« nom » doit être un texte non vide");
        ok = false;
      } else if (CountCharacters(name->text) > kMaxCampaignNameLength) {
        Problem(name->offset,
                "le nom « " + name->text + " » dépasse " + std::to_string(kMaxCampaignNameLength) + " caractères");
        ok = false;
      }
      if (!ok) continue;
      // Levels live beside the campaign (or below it): a campaign names no file elsewhere by an absolute path.
      const fs::path relative(file->text);
      if (relative.is_absolute()) {
        Problem(file->offset, "« " + file->text + " » : le chemin doit être relatif au dossier de la campagne");
        continue;
      }
      const fs::path level = (folder / relative).lexically_normal();
      std::error_code ec;
      // The error_code form doesn't throw; a path that can't be examined gives false and is
      // reported as not found.
      if (!fs::is_regular_file(level, ec)) {
        Problem(file->offset, "fichier de niveau introuvable : " + file->text);
        continue;
      }
      // Two spellings of one file, such as a link and its target, have the same canonical path and
      // count as a duplicate. When it can't be worked out, the normalised path stands in.
      const std::string canonical = fs::weakly_canonical(level, ec).string();
      if (!files.insert(ec ? level.string() : canonical).second) {
        Problem(file->offset, "le niveau " + file->text + " figure deux fois dans la campagne");
        continue;
      }
      if (!names.insert(name->text).second) {
        Problem(name->offset, "le nom « " + name->text + " » figure deux fois dans la campagne");
        continue;
      }
      // The stored path is the normalised one, not the canonical one used to find duplicates.
      check_.campaign.levels.push_back({file->text, name->text, level.string()});
    }
  }

 private:
  CampaignCheck& check_;
  const std::string& text_;
};

std::string AbsoluteNative(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(GamePathToNative(path), ec);
  return ec ? GamePathToNative(path) : absolute.lexically_normal().string();
}

// A campaign is UTF-8, as JSON is; a byte-order mark (UTF-8 or UTF-16) is
// honoured as the level files' is.
std::string ReadCampaignText(const std::string& path) {
  std::string bytes = ReadRegularFile(path, kMaxCampaignBytes);
  const bool marked =
      bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
  return marked ? DecodeText(bytes) : bytes;
}

}  // namespace

CampaignCheck CheckCampaign(const std::string& path) {
  CampaignCheck check;
  check.campaign.path = AbsoluteNative(path);
  std::string text;
  try {
    text = ReadCampaignText(check.campaign.path);
  } catch (const EVornError& e) {
    check.problems.push_back({1, 1, e.what()});
    return check;
  }
  Reader reader(check, text);
  try {
    // The parsed tree is a temporary that lives until Read returns, which is long enough because
    // Read copies the strings it keeps.
    reader.Read(json::Parse(text, check.campaign.path, "Le fichier de campagne"));
  } catch (const EVornError& e) {
    reader.Problem(e.offset.value_or(0), e.what());
  }
  return check;
}

Campaign ReadCampaign(const std::string& path) {
  CampaignCheck check = CheckCampaign(path);
  if (!check.Correct()) {
    const CampaignProblem& first = check.problems.front();
    throw EVornError(check.campaign.path + ":" + std::to_string(first.line) + ":" + std::to_string(first.column) +
                     ": " + first.message);
  }
  // A member of a local isn't moved on return by itself; without std::move the list of levels
  // would be copied.
  return std::move(check.campaign);
}

bool IsCampaignFile(const std::string& path) {
  try {
    const std::string text = ReadCampaignText(AbsoluteNative(path));
    const json::Value root = json::Parse(text, path);
    bool campaign = false;
    for (const auto& member : root.members) {
      // « niveau » at the root settles it as a level wherever it stands, even after « niveaux »;
      // hence the return here but a mere flag below.
      if (member.first == "niveau") return false;
      if (member.first == "niveaux") campaign = true;
    }
    return campaign;
  } catch (const EVornError&) {
    return false;  // too big, unreadable or no JSON: the level check says why
  }
}

std::string FormatCampaignProblems(const std::string& name, const CampaignCheck& check) {
  std::ostringstream out;
  for (const CampaignProblem& p : check.problems)
    out << name << ':' << p.line << ':' << p.column << ": error: " << p.message << '\n';
  return out.str();
}

}  // namespace vorn
