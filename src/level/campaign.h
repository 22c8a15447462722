// The campaign file: the levels a player goes through, in order, each with the
// name the menus show and the progress is kept under. A small JSON file:
//   {"niveaux": [{"fichier": "niveau-foret.json", "nom": "La Forêt"}, ...]}
// Level files are named relative to the campaign file's own folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

inline constexpr const char* kDefaultCampaign = ".\\levels\\campagne.json";
inline constexpr std::uint64_t kMaxCampaignBytes = 256 * 1024;
inline constexpr std::size_t kMaxCampaignLevels = 100;
inline constexpr std::size_t kMaxCampaignNameLength = 40;  // characters: the menus show it whole

struct CampaignLevel {
  std::string file;  // as the campaign names it
  std::string name;  // as the menus show it; the progress key
  std::string path;  // the level file, absolute
};

struct Campaign {
  std::string path;  // the campaign file, absolute
  std::vector<CampaignLevel> levels;
};

struct CampaignProblem {
  std::size_t line = 1;
  std::size_t column = 1;
  std::string message;
};

struct CampaignCheck {
  Campaign campaign;  // the levels that could be read
  std::vector<CampaignProblem> problems;
  bool Correct() const { return problems.empty(); }
};

// Reads and checks the campaign at `path` (a game path or a native one); never throws.
CampaignCheck CheckCampaign(const std::string& path);

// The campaign, or EVornError with the first problem as "FILE:LINE:COLUMN: message".
Campaign ReadCampaign(const std::string& path);

// True when the file at `path` reads as a campaign rather than a level (its
// root object has "niveaux" and no "niveau"): the level check tells the two apart.
bool IsCampaignFile(const std::string& path);

// "FILE:LINE:COLUMN: error: message" lines, `name` being the file as the user named it.
std::string FormatCampaignProblems(const std::string& name, const CampaignCheck& check);

}  // namespace vorn
