// The level check of a campaign file (`--check-level campagne.json`).
#pragma once
#include <string>

namespace vorn {

// Checks the campaign at `path`, prints its problems on standard error and,
// when it is correct, its levels on standard output; `name` is the file as
// the user named it. Exit status: 0 correct, 1 not.
int RunCheckCampaign(const std::string& path, const std::string& name);

}  // namespace vorn
