// Level files mangled at random: each either loads or stops the start-up with
// the game's error, and a loaded one plays without fault; never a crash or a hang.
#include <gtest/gtest.h>

#include <random>

#include "base/errors.h"
#include "level_fixture.h"

namespace vorn::essai {
namespace {

// The worked example with strips and moving parts, so that mangled values reach every builder.
std::string Riche() {
  std::string texte = Remplacer(kNiveauExemple, R"("scrollings": [])",
                                R"("scrollings": [{"height": 32, "posY": 10, "scaleX": 2, "scaleY": 1,
                                   "image": "fond.png", "zorder": -1, "vitesse": 0.5}])");
  texte = Remplacer(texte, R"("animation": "" } ],)", R"("animation": "r:1:90:bounce:inout:loop" } ],)");
  return Remplacer(texte, R"("deplacement": "" })", R"("deplacement": "x:1:2:elastic:out" })");
}

// One random change: an extreme number, a lost or doubled piece, or stray punctuation.
std::string Mutant(std::string texte, std::mt19937& hasard) {
  static const char* const valeurs[] = {"-1",   "0",           "2147483647",    "-2147483648",    "1e30", "-1e30",
                                        "4096", "99999999999", "0.0001",        "\"\"",           "null", "[]",
                                        "{}",   "\"-5:x:;;\"", "\"t-9:-3:-7\"", "\"x:-1:-99999\""};
  std::uniform_int_distribution<std::size_t> ou(0, texte.size() - 1);
  const std::size_t i = ou(hasard);
  switch (hasard() % 4) {
    case 0: {  // replace the value after a colon
      const std::size_t deux = texte.find(':', i);
      if (deux == std::string::npos) break;
      const std::size_t fin = texte.find_first_of(",}]", deux + 1);
      if (fin == std::string::npos) break;
      texte.replace(deux + 1, fin - deux - 1, valeurs[hasard() % std::size(valeurs)]);
      break;
    }
    case 1: texte.erase(i, 1 + hasard() % 8); break;
    case 2: texte.insert(i, texte.substr(i, 1 + hasard() % 40)); break;
    default: texte.insert(i, 1, ":;,\"[]{}0-9x"[hasard() % 12]);
  }
  return texte;
}

class NiveauxHostiles : public FormeDeNiveau {};

TEST_F(NiveauxHostiles, ChargentOuSArretentProprement) {
  std::mt19937 hasard(20261215);
  int charges = 0;
  int refuses = 0;
  for (int n = 0; n < 150; ++n) {
    std::string texte = Riche();
    for (int k = 1 + static_cast<int>(hasard() % 3); k > 0; --k) texte = Mutant(texte, hasard);
    TearDown();
    SetUp();
    try {
      forme->chargerNiveau(Niveau(texte));
      forme->GameLoop->Start();
      Ticks(30);  // motions, strips and the tick on whatever was built
      ++charges;
    } catch (const EVornError&) {
      ++refuses;
    }
  }
  // Both outcomes occur, so the mangling reaches past the parser.
  EXPECT_GT(charges, 10);
  EXPECT_GT(refuses, 10);
}

}  // namespace
}  // namespace vorn::essai
