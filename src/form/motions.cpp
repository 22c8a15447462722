// Motion descriptors ("x:2:3:sinusoidal:inout:loop:autoreverse") turned into
// float animations on platforms and enemies, and the enemies' patrol.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/runtime.h"
#include "base/wrapping.h"
#include "form/game_form.h"
#include "platform/pictures.h"

namespace vorn {

namespace {

// Field 1 when absent or no integer: seconds for one run.
constexpr std::int32_t kDefaultDuration = 5;

const std::pair<const char*, Interpolation> kCurves[] = {
    {"linear", Interpolation::Linear},           {"sinusoidal", Interpolation::Sinusoidal},
    {"quadratic", Interpolation::Quadratic},     {"cubic", Interpolation::Cubic},
    {"quartic", Interpolation::Quartic},         {"quintic", Interpolation::Quintic},
    {"exponential", Interpolation::Exponential}, {"circular", Interpolation::Circular},
    {"elastic", Interpolation::Elastic},         {"back", Interpolation::Back},
    {"bounce", Interpolation::Bounce},
};

Interpolation CurveNamed(const std::string& name) {
  for (const auto& [text, curve] : kCurves) {
    if (name == text) return curve;
  }
  return Interpolation::Linear;
}

AnimationType CurveType(const std::string& name) {
  if (name == "out") return AnimationType::Out;
  if (name == "inout") return AnimationType::InOut;
  return AnimationType::In;
}

}  // namespace

void TForm1::creerAnimation(const std::string& descriptor, Rectangle* rectangle, bool turnsAround) {
  // Seven fields at most count; the rest of a long descriptor is never cut up.
  const std::vector<std::string> fields = SplitLeading(descriptor, ':', 7);
  auto field = [&fields](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
  // The kind is compared as written: enemy descriptors are not lower-cased.
  const std::string kind = field(0);
  if (kind != "x" && kind != "y" && kind != "r" && kind != "o") return;

  auto* motion = rectangle->AddChild(std::make_unique<FloatAnimation>());
  motion->Loop = LowerCase(field(5)) == "loop";
  motion->AutoReverse = LowerCase(field(6)) == "autoreverse";
  motion->Interpolation = CurveNamed(LowerCase(field(3)));
  motion->AnimationType = CurveType(LowerCase(field(4)));
  // A run of no length (0 or less) ends as soon as it starts, at its end value.
  const std::int32_t duration = StrToIntDef(field(1), kDefaultDuration);
  motion->Duration = static_cast<float>(std::max(duration, 0));

  // Distances are whole tiles: a 32-bit product added to the float position.
  const std::int32_t amount = StrToIntDef(field(2), 0);
  auto shifted = [this, amount](float start) {
    return static_cast<float>(static_cast<double>(WrappingMultiply(amount, TileSize)) + start);
  };
  if (kind == "x") {
    motion->PropertyName = "position.X";
    motion->StartValue = rectangle->Position.X;
    motion->StopValue = shifted(rectangle->Position.X);
  } else if (kind == "y") {
    motion->PropertyName = "position.Y";
    motion->StartValue = rectangle->Position.Y;
    motion->StopValue = shifted(rectangle->Position.Y);
  } else if (kind == "r") {
    motion->PropertyName = "rotationangle";
    motion->StartValue = 0;
    motion->StopValue = static_cast<float>(amount);
  } else {
    motion->PropertyName = "opacity";
    motion->StartValue = 0;
    motion->StopValue = static_cast<float>(amount);
  }

  // An enemy would turn round at every clock event after a run of no length,
  // reading both strip files each time: such an enemy stands at the far end of
  // its path, never turning.
  if (turnsAround && duration > 0) {
    motion->OnFinish = [this](Animation& ended) { ennemiFinDeplacement(ended); };
  }
  motion->Start();
}

// An enemy's run has ended: show the strip for the other way and run back.
// A strip that fails to load leaves the enemy as it is, facing the same way,
// its motion not restarted; the error goes to the clock's report.
void TForm1::ennemiFinDeplacement(Animation& sender) {
  auto* rectangle = dynamic_cast<Rectangle*>(sender.Parent());
  if (rectangle == nullptr) return;
  const std::vector<std::string> strips = SplitLeading(rectangle->Hint, ';', 2);
  BitmapListAnimation* strip =
      rectangle->ChildCount() > 0 ? dynamic_cast<BitmapListAnimation*>(rectangle->Child(0)) : nullptr;
  auto show = [&](const std::string& path) {
    if (strip != nullptr) strip->AnimationBitmap = LoadBitmapFromFile(path);
  };

  if (rectangle->Tag != 0) {
    if (!strips.empty()) show(strips[0]);
    rectangle->Tag = 0;
    sender.Inverse = false;
  } else {
    // A Hint with no second strip turns round with the first one.
    if (strips.size() >= 2) {
      show(strips[1]);
    } else if (!strips.empty()) {
      show(strips[0]);
    }
    rectangle->Tag = 1;
    sender.Inverse = true;
  }
  sender.Start();
}

void TForm1::WarmTurnStrips() {
  for (std::size_t i = 0; i < recEnnemi->ChildCount(); ++i) {
    const auto* enemy = dynamic_cast<const Rectangle*>(recEnnemi->Child(i));
    if (enemy == nullptr) continue;
    for (const std::string& path : SplitLeading(enemy->Hint, ';', 2)) {
      try {
        LoadBitmapFromFile(path);
      } catch (const std::exception&) {
        // Said when the enemy turns, as it always was.
      }
    }
  }
}

}  // namespace vorn
