// Reading the pad mappings file within bounds, one pass over its lines.
#include "platform/pad_mappings.h"

#include <unordered_map>

#include "base/messages.h"
#include "base/runtime.h"

namespace vorn {

namespace {

// Turns a mappings file into a bounded list of lines for one platform. ReadPadMappings reads the
// file under a size cap and hands its text to ParsePadMappings, which trims each line, checks it
// with WellFormed, filters it through PlatformOf and merges repeats by GUID. Refused lines are
// only counted there; the reader turns the count into one warning.
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "GUID,name,..." with a GUID of 32 hexadecimal digits, a name, and only
// printable characters: what SDL can read, and nothing it would choke on.
bool WellFormed(std::string_view line) {
  // 35 is the shortest line that can pass: 32 digits, a comma, a one-character name and its comma.
  // The test also keeps line[32] and the loop below in bounds.
  if (line.size() < 35 || line[32] != ',') return false;
  for (std::size_t i = 0; i < 32; ++i)
    if (!IsHex(line[i])) return false;
  const std::size_t nameEnd = line.find(',', 33);
  if (nameEnd == std::string_view::npos || nameEnd == 33) return false;
  // Without the cast, the UTF-8 bytes of an accented name would be negative where char is signed,
  // and refused as control characters.
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// The platform a line names ("platform:Linux,"), or nothing.
std::string_view PlatformOf(std::string_view line) {
  constexpr std::string_view kField = "platform:";
  const std::size_t at = line.find(kField);
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + kField.size();
  const std::size_t end = line.find(',', from);
  return line.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

}  // namespace

PadMappings ParsePadMappings(std::string_view text, std::string_view platform) {
  PadMappings out;
  std::unordered_map<std::string, std::size_t> byGuid;  // a pad's line in `out`
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // The last line may lack its newline: npos + 1 would wrap to 0, remove nothing and loop for
    // ever.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.size() > kMaxPadMappingLine || !WellFormed(line)) {
      ++out.refused;
      continue;
    }
    // Filtering comes before the duplicate and count checks, so another platform's line neither
    // replaces one of ours nor takes a place. A line naming no platform is kept.
    const std::string_view named = PlatformOf(line);
    if (!named.empty() && named != platform) continue;
    // Lower case makes GUIDs that differ only in letter case count as one pad; the stored line
    // keeps its own spelling.
    std::string guid(line.substr(0, 32));
    for (char& c : guid)
      if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    // A repeat takes over the earlier line's place, and does so even when the list is full, since
    // it adds nothing.
    if (auto it = byGuid.find(guid); it != byGuid.end()) {
      out.lines[it->second] = std::string(line);
      continue;
    }
    if (out.lines.size() >= kMaxPadMappings) {
      ++out.refused;
      continue;
    }
    byGuid.emplace(std::move(guid), out.lines.size());
    out.lines.emplace_back(line);
  }
  return out;
}

Warned<PadMappings> ReadPadMappings(const std::string& path, std::string_view platform) {
  std::string text;
  try {
    text = ReadRegularFile(path, kMaxPadMappingsBytes);
  } catch (const FileError& e) {
    if (e.kind == FileError::Kind::Missing) return {};
    std::string why = e.what();
    if (e.kind == FileError::Kind::TooBig)
      why += " (au plus " + std::to_string(kMaxPadMappingsBytes / (1024 * 1024)) + " Mio)";
    return {{}, "correspondances des manettes non lues : " + why};
  }
  Warned<PadMappings> read{ParsePadMappings(text, platform), ""};
  if (read.value.refused > 0)
    read.warning = "correspondances des manettes : " + std::to_string(read.value.refused) + " ligne(s) de " +
                   QuoteForMessage(path) + " ignorée(s) (illisibles, trop longues ou au-delà de " +
                   std::to_string(kMaxPadMappings) + ")";
  return read;
}

}  // namespace vorn
