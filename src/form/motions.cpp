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
constexpr std::int32_t kDureeParDefaut = 5;

const std::pair<const char*, Interpolation> kCourbes[] = {
    {"linear", Interpolation::Linear},           {"sinusoidal", Interpolation::Sinusoidal},
    {"quadratic", Interpolation::Quadratic},     {"cubic", Interpolation::Cubic},
    {"quartic", Interpolation::Quartic},         {"quintic", Interpolation::Quintic},
    {"exponential", Interpolation::Exponential}, {"circular", Interpolation::Circular},
    {"elastic", Interpolation::Elastic},         {"back", Interpolation::Back},
    {"bounce", Interpolation::Bounce},
};

Interpolation Courbe(const std::string& nom) {
  for (const auto& [texte, courbe] : kCourbes) {
    if (nom == texte) return courbe;
  }
  return Interpolation::Linear;
}

AnimationType TypeDeCourbe(const std::string& nom) {
  if (nom == "out") return AnimationType::Out;
  if (nom == "inout") return AnimationType::InOut;
  return AnimationType::In;
}

}  // namespace

void TForm1::creerAnimation(const std::string& descripteur, Rectangle* rectangle, bool demiTour) {
  // Seven fields at most count; the rest of a long descriptor is never cut up.
  const std::vector<std::string> champs = SplitLeading(descripteur, ':', 7);
  auto champ = [&champs](std::size_t i) { return i < champs.size() ? champs[i] : std::string(); };
  // The kind is compared as written: enemy descriptors are not lower-cased.
  const std::string genre = champ(0);
  if (genre != "x" && genre != "y" && genre != "r" && genre != "o") return;

  auto* mouvement = rectangle->AddChild(std::make_unique<FloatAnimation>());
  mouvement->Loop = LowerCase(champ(5)) == "loop";
  mouvement->AutoReverse = LowerCase(champ(6)) == "autoreverse";
  mouvement->Interpolation = Courbe(LowerCase(champ(3)));
  mouvement->AnimationType = TypeDeCourbe(LowerCase(champ(4)));
  // A run of no length (0 or less) ends as soon as it starts, at its end value.
  const std::int32_t duree = StrToIntDef(champ(1), kDureeParDefaut);
  mouvement->Duration = static_cast<float>(std::max(duree, 0));

  // Distances are whole tiles: a 32-bit product added to the float position.
  const std::int32_t montant = StrToIntDef(champ(2), 0);
  auto decale = [this, montant](float depart) {
    return static_cast<float>(static_cast<double>(WrappingMultiply(montant, TileSize)) + depart);
  };
  if (genre == "x") {
    mouvement->PropertyName = "position.X";
    mouvement->StartValue = rectangle->Position.X;
    mouvement->StopValue = decale(rectangle->Position.X);
  } else if (genre == "y") {
    mouvement->PropertyName = "position.Y";
    mouvement->StartValue = rectangle->Position.Y;
    mouvement->StopValue = decale(rectangle->Position.Y);
  } else if (genre == "r") {
    mouvement->PropertyName = "rotationangle";
    mouvement->StartValue = 0;
    mouvement->StopValue = static_cast<float>(montant);
  } else {
    mouvement->PropertyName = "opacity";
    mouvement->StartValue = 0;
    mouvement->StopValue = static_cast<float>(montant);
  }

  // An enemy would turn round at every clock event after a run of no length,
  // reading both strip files each time: such an enemy stands at the far end of
  // its path, never turning.
  if (demiTour && duree > 0) {
    mouvement->OnFinish = [this](Animation& fini) { ennemiFinDeplacement(fini); };
  }
  mouvement->Start();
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
  auto montrer = [&](const std::string& chemin) {
    if (strip != nullptr) strip->AnimationBitmap = LoadBitmapFromFile(chemin);
  };

  if (rectangle->Tag != 0) {
    if (!strips.empty()) montrer(strips[0]);
    rectangle->Tag = 0;
    sender.Inverse = false;
  } else {
    // A Hint with no second strip turns round with the first one.
    if (strips.size() >= 2) {
      montrer(strips[1]);
    } else if (!strips.empty()) {
      montrer(strips[0]);
    }
    rectangle->Tag = 1;
    sender.Inverse = true;
  }
  sender.Start();
}

}  // namespace vorn
