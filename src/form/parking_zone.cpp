// Bands of the level, each listing the animations whose controls can reach
// it: as the view scrolls, the bands it comes near wake and the ones it left
// park, so a clock event's work does not grow with the level's length.
#include "form/parking_zone.h"

#include <cmath>
#include <limits>

#include "engine/child_index.h"

namespace vorn {

namespace {

constexpr double kBandWidth = 128;  // level units per band
// Awake on either side of the view: more than the level scrolls, the player
// is knocked back or a look for contacts reaches in one clock event.
constexpr double kMargin = 256;
constexpr std::int64_t kMaxBandsPerEntry = 256;  // wider reaches stay awake
constexpr std::int64_t kMaxBands = std::int64_t{1} << 40;

bool BandOf(double x, std::int64_t& band) {
  const double b = std::floor(x / kBandWidth);
  if (!std::isfinite(b) || std::fabs(b) > static_cast<double>(kMaxBands)) return false;
  band = static_cast<std::int64_t>(b);
  return true;
}

}  // namespace

ParkingZone::ParkingZone(const Control& level, const std::vector<const Control*>& containers, double viewWidth)
    : level_(level), clock_(ClockOf(level)), viewWidth_(viewWidth) {
  for (const Control* container : containers) {
    for (std::size_t i = 0; i < container->ChildCount(); ++i) {
      const auto* control = dynamic_cast<const Control*>(container->Child(i));
      if (!control) continue;
      const ChildExtent reach = SweptExtent(*control);
      if (reach.kind != ChildExtent::Kind::Span) continue;
      std::int64_t first = 0;
      std::int64_t last = 0;
      if (!BandOf(container->Position.X + reach.x0, first) || !BandOf(container->Position.X + reach.x1, last) ||
          last - first >= kMaxBandsPerEntry) {
        continue;
      }
      for (std::size_t k = 0; k < control->ChildCount(); ++k) {
        auto* animation = dynamic_cast<Animation*>(control->Child(k));
        if (!animation) continue;
        const auto e = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({animation, animation->AliveFlag(), first, last});
        for (std::int64_t b = first; b <= last; ++b) bands_[b].push_back(e);
      }
    }
  }
  if (entries_.empty()) return;
  // Everything starts awake: park what the view is far from.
  AwakeBands(awakeFirst_, awakeLast_);
  for (const Entry& entry : entries_) {
    if (entry.lastBand < awakeFirst_ || entry.firstBand > awakeLast_) clock_.Park(entry.animation);
  }
  clock_.AddEventStartHandler(this, [this] { Update(); });
}

ParkingZone::~ParkingZone() { clock_.RemoveEventStartHandler(this); }

void ParkingZone::AwakeBands(std::int64_t& first, std::int64_t& last) const {
  const double left = -double{level_.Position.X};
  if (!BandOf(left - kMargin, first) || !BandOf(left + viewWidth_ + kMargin, last)) {
    first = -kMaxBands;  // lost: everything awake
    last = kMaxBands;
  }
}

template <class Visit>
void ParkingZone::ForBands(std::int64_t first, std::int64_t last, Visit visit) {
  if (last - first <= 64) {
    for (std::int64_t b = first; b <= last; ++b) {
      if (const auto it = bands_.find(b); it != bands_.end()) visit(b, it->second);
    }
    return;
  }
  for (const auto& [b, entries] : bands_) {
    if (first <= b && b <= last) visit(b, entries);
  }
}

void ParkingZone::Update() {
  std::int64_t first = 0;
  std::int64_t last = 0;
  AwakeBands(first, last);
  if (first == awakeFirst_ && last == awakeLast_) return;
  AnimationClock& clock = clock_;
  const std::int64_t oldFirst = awakeFirst_;
  const std::int64_t oldLast = awakeLast_;
  awakeFirst_ = first;
  awakeLast_ = last;
  // The view may have jumped (a life lost): wake the new bands, then park
  // what only the old ones held.
  ForBands(first, last, [&](std::int64_t b, const std::vector<std::uint32_t>& band) {
    if (oldFirst <= b && b <= oldLast) return;
    for (std::uint32_t e : band) {
      if (*entries_[e].alive) clock.Wake(entries_[e].animation);
    }
  });
  ForBands(oldFirst, oldLast, [&](std::int64_t b, const std::vector<std::uint32_t>& band) {
    if (first <= b && b <= last) return;
    for (std::uint32_t e : band) {
      const Entry& entry = entries_[e];
      if (*entry.alive && (entry.lastBand < first || entry.firstBand > last)) clock.Park(entry.animation);
    }
  });
}

}  // namespace vorn
