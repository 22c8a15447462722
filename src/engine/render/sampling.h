// How a drawing's pixels are read and laid down: source-over blending, and a
// picture's row copied or blended into a window row, gathered column by
// column or in stretches of consecutive columns. Inline: these are the loops
// every frame spends its time in.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "engine/bitmap.h"

namespace vorn::compositor {

inline constexpr Pixel kOpaqueBlack = 0xFF000000;

// Source over an opaque destination (the frame starts opaque black and stays so).
// `alpha` is the effective source alpha 0..255.
inline void BlendOver(Pixel& dst, Pixel src, unsigned alpha) {
  if (alpha == 0) return;
  if (alpha == 255) {
    dst = src | kOpaqueBlack;
    return;
  }
  const unsigned keep = 255 - alpha;
  std::uint32_t rb = (src & 0x00FF00FFu) * alpha + (dst & 0x00FF00FFu) * keep + 0x00800080u;
  std::uint32_t g = (src & 0x0000FF00u) * alpha + (dst & 0x0000FF00u) * keep + 0x00008000u;
  // Exact division by 255 of both packed fields.
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  g = ((g + ((g >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
  dst = kOpaqueBlack | rb | g;
}

inline unsigned ScaleAlpha(unsigned alpha, unsigned opacity256) { return (alpha * opacity256) >> 8; }

// A stretch of the destination row fed by consecutive source columns, each
// `repeat` pixels wide (the first `lead` pixels short): out[dst + j] =
// row[src + (j + lead) / repeat] for j < n.
struct Span {
  int dst, src, n, lead;
};

// Spans shorter than this on average (a tiny picture tiled) cost more than a
// gather through the columns.
inline constexpr std::size_t kShortestSpan = 8;

// The whole-number scale fast path. Tiled strips and tiles drawn axis-aligned
// at a whole-number scale map columns in runs: every source column covers
// `repeat` destination columns, in order, and the run only breaks where the
// tile wraps. Read from `columns` itself (not from the scale), `spans` says
// exactly what `columns` says, so the pixels are the same; false when the
// columns follow no such pattern (fractional scales), which keeps the gather.
// `runs` is scratch.
inline bool FindSpans(std::span<const int> columns, std::vector<Span>& spans, std::vector<std::pair<int, int>>& runs,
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

// An opaque row through one span: each source pixel copied `repeat` times.
inline void CopySpan(Pixel* out, const Pixel* row, const Span& span, int repeat) {
  Pixel* to = out + span.dst;
  const Pixel* from = row + span.src;
  if (repeat == 1) {
    std::memcpy(to, from, static_cast<std::size_t>(span.n) * sizeof(Pixel));
    return;
  }
  int j = 0;
  const int head = std::min(span.n, repeat - span.lead);
  for (; j < head; ++j) to[j] = *from;
  if (j == span.n) return;
  ++from;
  if (repeat == 2) {
    // Both copies of a pixel in one 64-bit store: a fifth quicker as
    // WebAssembly, the same on the desktop.
    const int pairs = (span.n - j) / 2;
    unsigned char* __restrict pair = reinterpret_cast<unsigned char*>(to + j);
    const Pixel* __restrict p = from;
    for (int k = 0; k < pairs; ++k) {
      const std::uint64_t twice = std::uint64_t{p[k]} * 0x1'0000'0001u;
      std::memcpy(pair + 8 * static_cast<std::size_t>(k), &twice, sizeof twice);
    }
    j += 2 * pairs;
    from += pairs;
  } else {
    for (; j + repeat <= span.n; j += repeat, ++from) std::fill_n(to + j, repeat, *from);
  }
  for (; j < span.n; ++j) to[j] = *from;  // the cut last run
}

// A row with alpha through one span at full opacity. Where the pixels are
// all clear or opaque (the game's pixel art), BlendOver keeps or replaces,
// so a select gives its result; any other alpha takes BlendOver itself.
inline void BlendSpan(Pixel* out, const Pixel* row, const Span& span, int repeat, bool onOff) {
  Pixel* __restrict to = out + span.dst;
  const Pixel* __restrict from = row + span.src;
  const auto put = [](Pixel& dst, Pixel p) { BlendOver(dst, p, p >> 24); };
  int j = 0;
  const int head = std::min(span.n, repeat - span.lead);
  for (; j < head; ++j) put(to[j], *from);
  if (j == span.n) return;
  ++from;
  const int whole = (span.n - j) / repeat;  // source pixels drawn full width
  to += j;
  if (onOff && repeat == 1) {
    for (int k = 0; k < whole; ++k) to[k] = (from[k] >> 24) ? from[k] : to[k];
  } else if (onOff && repeat == 2) {
    for (int k = 0; k < whole; ++k) {
      to[2 * k] = (from[k] >> 24) ? from[k] : to[2 * k];
      to[2 * k + 1] = (from[k] >> 24) ? from[k] : to[2 * k + 1];
    }
  } else if (onOff) {
    for (int k = 0; k < whole; ++k)
      if (from[k] >> 24) std::fill_n(to + k * repeat, repeat, from[k]);
  } else {
    // Eight source pixels at a time: skipped when all clear.
    constexpr int kGroup = 8;
    int k = 0;
    for (; k + kGroup <= whole; k += kGroup) {
      unsigned any = 0;
      for (int g = 0; g < kGroup; ++g) any |= from[k + g] >> 24;
      if (any == 0) continue;
      for (int i = k * repeat; i < (k + kGroup) * repeat; ++i) put(to[i], from[i / repeat]);
    }
    for (int i = k * repeat; i < whole * repeat; ++i) put(to[i], from[i / repeat]);
  }
  from += whole;
  for (int i = whole * repeat; i < span.n - j; ++i) put(to[i], *from);  // the cut last run
}

// A row with alpha through one span at full opacity, stretch by stretch of
// its source row: clear ones left out, opaque ones copied, the rest blended.
inline void PaintRuns(Pixel* out, const Pixel* row, const Span& span, int repeat,
                      std::span<const Bitmap::InkRun> runs) {
  const int first = span.src;
  const int end = span.src + (span.n - 1 + span.lead) / repeat + 1;  // the span's source columns
  auto run =
      std::partition_point(runs.begin(), runs.end(), [first](const Bitmap::InkRun& r) { return r.end <= first; });
  for (; run != runs.end() && run->begin < end; ++run) {
    Span piece{span.dst, first, 0, span.lead};
    if (run->begin > first) {
      piece.dst += (run->begin - first) * repeat - span.lead;
      piece.src = run->begin;
      piece.lead = 0;
    }
    piece.n = std::min(span.n, (run->end - first) * repeat - span.lead) - (piece.dst - span.dst);
    if (run->opaque)
      CopySpan(out, row, piece, repeat);
    else
      BlendSpan(out, row, piece, repeat, false);
  }
}

// One row of a picture with alpha at full opacity, gathered through `column`
// (the source column of each of the `count` pixels): clear pixels are skipped
// and opaque ones stored, eight at a time where they agree.
inline void BlendRow(Pixel* out, const Pixel* row, const int* column, std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    Pixel p[8];
    Pixel all = 0xFFFFFFFFu;
    Pixel any = 0;
    for (int k = 0; k < 8; ++k) {
      p[k] = row[column[i + k]];
      all &= p[k];
      any |= p[k];
    }
    if ((any >> 24) == 0) continue;  // all clear
    if ((all >> 24) == 0xFF) {       // all opaque
      for (int k = 0; k < 8; ++k) out[i + k] = p[k];
      continue;
    }
    for (int k = 0; k < 8; ++k) BlendOver(out[i + k], p[k], p[k] >> 24);
  }
  for (; i < count; ++i) {
    const Pixel p = row[column[i]];
    BlendOver(out[i], p, p >> 24);
  }
}

}  // namespace vorn::compositor
