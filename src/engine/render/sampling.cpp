// How a drawing's columns read their picture: the search for the stretches of
// consecutive source columns that the copying and blending loops run along.
#include "engine/render/sampling.h"

namespace vorn::compositor {

namespace {

// Spans shorter than this on average (a tiny picture tiled) cost more than a
// gather through the columns.
constexpr std::size_t kShortestSpan = 8;

}  // namespace

bool FindSpans(std::span<const int> columns, std::vector<Span>& spans, std::vector<std::pair<int, int>>& runs,
               int& repeat) {
  spans.clear();
  runs.clear();
  const int count = static_cast<int>(columns.size());
  const int* column = columns.data();
  for (int i = 0; i < count;) {  // runs of one source column: (start, length)
    int end = i + 1;
    while (end < count && column[end] == column[i]) ++end;
    runs.emplace_back(i, end - i);
    i = end;
  }
  // Every middle run is `repeat` long; the first and the last may be cut short.
  const std::size_t last = runs.size() - 1;
  repeat = runs.size() > 2 ? runs[1].second : std::max(runs.front().second, runs.back().second);
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const int length = runs[k].second;
    if (length > repeat || (k > 0 && k < last && length != repeat)) return false;
  }
  // Runs of consecutive source columns join into one span; a wrap starts a new one.
  for (const auto& [start, length] : runs) {
    if (start > 0 && column[start] == column[start - 1] + 1) {
      spans.back().n += length;
    } else {
      spans.push_back({start, column[start], length, start == 0 ? repeat - length : 0});
    }
  }
  return spans.size() * kShortestSpan <= static_cast<std::size_t>(count);  // else the gather is quicker
}

}  // namespace vorn::compositor
