// The campaign's check: its own problems, then each level's own check.
#include "app/campaign_tools.h"

#include <iostream>

#include "app/level_tools.h"
#include "level/campaign.h"

namespace vorn {

int RunCheckCampaign(const std::string& path, const std::string& name) {
  const CampaignCheck check = CheckCampaign(path);
  std::cerr << FormatCampaignProblems(name, check);
  if (!check.Correct()) return 1;
  // Each level as its own check sees it, named as the campaign names it.
  bool levelsCorrect = true;
  for (const CampaignLevel& level : check.campaign.levels) {
    const LevelCheckResult result = CheckLevelAndBuild(level.path);
    std::cerr << FormatDiagnostics(level.file, result);
    levelsCorrect = levelsCorrect && result.Passed();
  }
  if (!levelsCorrect) return 1;
  std::cout << name << " : campagne de " << check.campaign.levels.size()
            << (check.campaign.levels.size() > 1 ? " niveaux" : " niveau") << "\n";
  for (std::size_t i = 0; i < check.campaign.levels.size(); ++i) {
    const CampaignLevel& level = check.campaign.levels[i];
    std::cout << "  " << i + 1 << ". " << level.name << " (" << level.file << ")\n";
  }
  return 0;
}

}  // namespace vorn
