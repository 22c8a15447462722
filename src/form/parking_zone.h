// The level's animations far from the view sleep on the animation clock, so
// that a clock event costs what the neighbourhood of the player costs, however
// long the level. Whatever can come near the player or the frame within a
// clock event is awake: nothing reads a sleeping animation's target.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/animation.h"
#include "engine/scene.h"

namespace vorn {

class ParkingZone {
 public:
  // `level` scrolls the level's `containers` across a view `viewWidth` units
  // wide (in the level's units); their children's animations are looked after.
  ParkingZone(const Control& level, const std::vector<const Control*>& containers, double viewWidth);
  ~ParkingZone();
  ParkingZone(const ParkingZone&) = delete;
  ParkingZone& operator=(const ParkingZone&) = delete;

  // Wakes what the view now comes near and parks what it left: at the start
  // of every clock event, before anything moves.
  void Update();

 private:
  struct Entry {
    Animation* animation;
    std::shared_ptr<const bool> alive;  // its own flag: false once destroyed
    std::int64_t firstBand;
    std::int64_t lastBand;
  };

  // The bands the view and its margins cover now.
  void AwakeBands(std::int64_t& first, std::int64_t& last) const;
  // Calls `visit` with every band holding entries in [first, last] (whatever its size).
  template <class Visit>
  void ForBands(std::int64_t first, std::int64_t last, Visit visit);

  const Control& level_;
  AnimationClock& clock_;  // the level's form's
  double viewWidth_;
  std::vector<Entry> entries_;
  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> bands_;  // entries meeting each band
  std::int64_t awakeFirst_ = 0;
  std::int64_t awakeLast_ = -1;
};

}  // namespace vorn
