// The four builders and tile cutting: positions, sizes, Tags, Hints and
// strokes of the built rectangles, their sprite strips, the references of the
// map strings, and the errors of a map entry the game cannot build.
#include <climits>
#include <string>

#include "base/errors.h"
#include "level/image_utils.h"
#include "level_fixture.h"

namespace vorn::essai {
namespace {

// Pixel (x, y) of tile n of the fixture sheet.
constexpr Pixel Tuile(int n, int x = 0, int y = 0) {
  return 0xFF000000u | static_cast<Pixel>(n) << 16 | static_cast<Pixel>(y) << 8 | static_cast<Pixel>(x);
}
constexpr Pixel kDecor = 0xFF00A000;
constexpr Pixel kGemme = 0xFF0000F0;         // + frame number
constexpr Pixel kEnnemiDroite = 0xFF00F000;  // + frame number

class Constructeurs : public FormeDeNiveau {
 protected:
  void SetUp() override {
    FormeDeNiveau::SetUp();
    forme->chargerNiveau(Niveau(kNiveauExemple));
  }
};

TEST_F(Constructeurs, ExempleResolu) {
  const struct {
    Rectangle* conteneur;
    const char* nom;
    float x, y, largeur, hauteur;
    int tag;
    BrushKind trait;
    std::size_t enfants;
  } cas[] = {
      {forme->recDecor, "decor0", 49, 138, 32, 24, 0, BrushKind::Solid, 0},
      {forme->recDecor, "decor1", 113, 178, 16, 16, 0, BrushKind::Solid, 0},
      {forme->recPlateforme, "plateforme0", 192, 129, 64, 16, 2, BrushKind::Solid, 0},
      {forme->recBonus, "bonus0", 224, 116, 12, 12, 1, BrushKind::None, 1},
      {forme->recEnnemi, "ennemi0", 320, 186, 32, 24, 0, BrushKind::Solid, 1},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Rectangle* r = nullptr;
    for (std::size_t i = 0; i < c.conteneur->ChildCount(); ++i) {
      if (c.conteneur->Child(i)->Name == c.nom) r = Enfant(c.conteneur, i);
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Position.X, c.x);
    EXPECT_EQ(r->Position.Y, c.y);
    EXPECT_EQ(r->Width, c.largeur);
    EXPECT_EQ(r->Height, c.hauteur);
    EXPECT_EQ(r->Tag, c.tag);
    EXPECT_EQ(r->Stroke.Kind, c.trait);
    EXPECT_EQ(r->Stroke.Color, 0u);
    EXPECT_EQ(r->Stroke.Thickness, 1);
    EXPECT_EQ(r->Fill.Kind, BrushKind::Bitmap);
    EXPECT_EQ(r->ChildCount(), c.enfants);
  }
  EXPECT_EQ(forme->nbPierreMax, 1);

  // What the fills show: the decor image, tile 45 cut at (80, 64), tiles 4 5 5 6
  // side by side, the first frames of the strips.
  EXPECT_EQ(Enfant(forme->recDecor, 0)->Fill.Bitmap.At(31, 23), kDecor);
  const Bitmap& tuile45 = Enfant(forme->recDecor, 1)->Fill.Bitmap;
  EXPECT_EQ(tuile45.At(0, 0), Tuile(45));
  EXPECT_EQ(tuile45.At(15, 15), Tuile(45, 15, 15));
  const Bitmap& rangee = Enfant(forme->recPlateforme, 0)->Fill.Bitmap;
  EXPECT_EQ(rangee.At(0, 0), Tuile(4));
  EXPECT_EQ(rangee.At(16, 0), Tuile(5));
  EXPECT_EQ(rangee.At(47, 15), Tuile(5, 15, 15));
  EXPECT_EQ(rangee.At(48, 0), Tuile(6));

  Rectangle* ennemi = Enfant(forme->recEnnemi, 0);
  EXPECT_EQ(ennemi->Hint, ".\\sprites\\ennemi-droite.png;.\\sprites\\ennemi-gauche.png");
  EXPECT_EQ(ennemi->Fill.Bitmap.At(0, 0), kEnnemiDroite);
  auto* stripEnnemi = dynamic_cast<BitmapListAnimation*>(ennemi->Child(0));
  ASSERT_NE(stripEnnemi, nullptr);
  EXPECT_TRUE(stripEnnemi->Running());
  EXPECT_TRUE(stripEnnemi->Loop);
  EXPECT_FALSE(stripEnnemi->AutoReverse);
  EXPECT_EQ(stripEnnemi->AnimationCount, 4);
  EXPECT_EQ(stripEnnemi->Duration, 0.8f);
  EXPECT_EQ(stripEnnemi->Interpolation, Interpolation::Linear);
  EXPECT_EQ(stripEnnemi->AnimationType, AnimationType::InOut);

  auto* stripBonus = dynamic_cast<BitmapListAnimation*>(Enfant(forme->recBonus, 0)->Child(0));
  ASSERT_NE(stripBonus, nullptr);
  EXPECT_TRUE(stripBonus->Running());
  EXPECT_TRUE(stripBonus->Loop);
  EXPECT_TRUE(stripBonus->AutoReverse);
  EXPECT_EQ(stripBonus->Interpolation, Interpolation::Sinusoidal);
  EXPECT_EQ(stripBonus->AnimationType, AnimationType::InOut);
}

TEST_F(Constructeurs, ReferencesDuDecor) {
  forme->construireDecor("T7:1:1;t:1:1;abc:1:1;t45:1:1:9;t-1:1:1;t2147483647:1:1");
  const struct {
    std::size_t i;
    Pixel coin;
    float largeur;
  } cas[] = {
      {2, Tuile(7), 16},   // either case of the letter
      {3, Tuile(0), 16},   // the letter alone
      {4, kDecor, 32},     // no number: decor image 0
      {5, Tuile(45), 16},  // a fourth field is ignored
      {6, 0, 16},          // outside the sheet: transparent
      {7, 0, 16},
  };
  ASSERT_EQ(forme->recDecor->ChildCount(), 8u);
  for (const auto& c : cas) {
    SCOPED_TRACE(c.i);
    Rectangle* r = Enfant(forme->recDecor, c.i);
    EXPECT_EQ(r->Name, "decor" + std::to_string(c.i - 2));
    EXPECT_EQ(r->Width, c.largeur);
    EXPECT_EQ(r->Fill.Bitmap.At(0, 0), c.coin);
    EXPECT_EQ(r->Position.X, 17);
  }
}

TEST_F(Constructeurs, TuilesEtStylesDesPlateformes) {
  forme->listePlateforme->push_back({12, "3:3:3", ""});
  forme->listePlateforme->push_back({11, "x:7", ""});
  forme->construirePlateformes("2:1:1;3:2:2;1:5:6:9");
  Rectangle* triple = Enfant(forme->recPlateforme, 1);
  EXPECT_EQ(triple->Width, 48);
  EXPECT_EQ(triple->Fill.Bitmap.At(0, 0), Tuile(3));
  EXPECT_EQ(triple->Fill.Bitmap.At(47, 0), Tuile(3, 15));
  EXPECT_EQ(triple->Tag, 0);  // style 12: no behaviour
  Rectangle* pasUnNombre = Enfant(forme->recPlateforme, 2);
  EXPECT_EQ(pasUnNombre->Fill.Bitmap.At(0, 0), Tuile(0));
  EXPECT_EQ(pasUnNombre->Fill.Bitmap.At(16, 0), Tuile(7));
  EXPECT_EQ(pasUnNombre->Tag, 11);
  Rectangle* quatreChamps = Enfant(forme->recPlateforme, 3);
  EXPECT_EQ(quatreChamps->Name, "plateforme2");
  EXPECT_EQ(quatreChamps->Position.X, 96);
  EXPECT_EQ(quatreChamps->Position.Y, 65);
}

TEST_F(Constructeurs, PierresDuNiveau) {
  forme->construireBonus("1:1:1;1:2:2;0:3:3");
  EXPECT_EQ(forme->nbPierreMax, 2);
  EXPECT_EQ(Enfant(forme->recBonus, 3)->Tag, 0);
  forme->construireBonus("");
  EXPECT_EQ(forme->nbPierreMax, 0);
}

TEST_F(Constructeurs, ChaqueBonusTireSonSens) {
  Random tirages = forme->Rng();  // the draws the builder is about to make
  forme->construireBonus("1:1:1;1:1:2;1:1:3;1:1:4;1:1:5;1:1:6;1:1:7;1:1:8");
  int inverses = 0;
  for (std::size_t i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    Rectangle* r = Enfant(forme->recBonus, i);
    const bool inverse = tirages.Next(2) == 1;
    inverses += inverse;
    EXPECT_EQ(dynamic_cast<BitmapListAnimation*>(r->Child(0))->Inverse, inverse);
    // A reversed strip starts at the end of its pass: the last frame.
    EXPECT_EQ(r->Fill.Bitmap.At(0, 0), kGemme + (inverse ? 4 : 0));
  }
  EXPECT_GT(inverses, 0);
  EXPECT_LT(inverses, 8);
}

// Each case loads the example once into a fresh form, so the references count
// from the start of the catalogues.
using CartesFautives = FormeDeNiveau;

TEST_F(CartesFautives, EntreesQueLeJeuNePeutConstruire) {
  // A row of 1025 tiles of 16 pixels is wider than any picture the game makes.
  std::string tropDeTuiles = R"("image": "1)";
  for (int i = 1; i < 1025; ++i) tropDeTuiles += ":1";
  tropDeTuiles += '"';
  const struct {
    const char* avant;
    const char* apres;
    const char* message;
    Rectangle* TForm1::*conteneur;
    std::size_t construits;  // rectangles left in the failing map's container
  } cas[] = {
      {R"("plateformes": "1:9:12")", R"("plateformes": "1:9:12;0:5")",
       "Entrée 1 de la carte 'niveau.plateformes' invalide : « 0:5 » (trois champs attendus : "
       "référence, ligne, colonne).",
       &TForm1::recPlateforme, 1},
      {R"("decor": "0:10:3;t45:12:7")", R"("decor": "0:10:3;t45:12:7;")",
       "Entrée 2 de la carte 'niveau.decor' invalide : «  » (trois champs attendus : référence, "
       "ligne, colonne).",
       &TForm1::recDecor, 2},
      {R"("bonus": "1:8:14")", R"("bonus": ";1:8:14")",
       "Entrée 0 de la carte 'niveau.bonus' invalide : «  » (trois champs attendus : référence, "
       "ligne, colonne).",
       &TForm1::recBonus, 0},
      {R"("ennemis": "0:13:20")", R"("ennemis": "0:13:20;0:13")",
       "Entrée 1 de la carte 'niveau.ennemis' invalide : « 0:13 » (trois champs attendus : "
       "référence, ligne, colonne).",
       &TForm1::recEnnemi, 1},
      // The failing entry's rectangle stays with what it had received.
      {R"("ennemis": "0:13:20")", R"("ennemis": "0:13:20;1:13:20")", "Argument hors limites", &TForm1::recEnnemi, 2},
      {R"("decor": "0:10:3;t45:12:7")", R"("decor": "-1:10:3")", "Argument hors limites", &TForm1::recDecor, 1},
      {R"("plateformes": "1:9:12")", R"("plateformes": "2:9:12")", "Argument hors limites", &TForm1::recPlateforme, 1},
      {R"("image": "4:5:5:6")", tropDeTuiles.c_str(),
       "L'image du type de plateforme 1 est trop grande (1025 tuiles de 16 pixels).", &TForm1::recPlateforme, 1},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    TearDown();
    SetUp();
    Rectangle* conteneur = forme.get()->*c.conteneur;
    const std::size_t avant = conteneur->ChildCount();
    try {
      forme->chargerNiveau(Niveau(Remplacer(kNiveauExemple, c.avant, c.apres)));
      ADD_FAILURE() << "no error";
    } catch (const EVornError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(conteneur->ChildCount() - avant, c.construits);
  }
}

TEST(DecouperBitmap, CopieLeRectangleDansLaSource) {
  Bitmap source(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) source.Set(x, y, 0xFF000000u | static_cast<Pixel>(y * 4 + x + 1));
  const struct {
    std::int32_t x, y, largeur, hauteur;
    Pixel coin, dernier;  // pixels (0, 0) and (largeur - 1, hauteur - 1)
  } cas[] = {
      {1, 1, 2, 2, 0xFF000006, 0xFF00000B}, {3, 2, 2, 2, 0xFF00000C, 0},     // half outside: the rest stays transparent
      {-1, -1, 2, 2, 0, 0xFF000001},        {INT_MIN, INT_MAX, 3, 3, 0, 0},  // far outside, no overflow
      {INT_MAX, INT_MIN, 3, 3, 0, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const Bitmap b = decouperBitmap(source, c.x, c.y, c.largeur, c.hauteur);
    ASSERT_EQ(b.Width(), c.largeur);
    ASSERT_EQ(b.Height(), c.hauteur);
    EXPECT_EQ(b.At(0, 0), c.coin);
    EXPECT_EQ(b.At(c.largeur - 1, c.hauteur - 1), c.dernier);
  }
  EXPECT_TRUE(decouperBitmap(source, 0, 0, -2, 3).IsEmpty());
}

TEST_F(CartesFautives, UnNiveauNePeutDemanderPlusDePixelsQueLeBudget) {
  // Five tiles of 2048 x 2048: each decor entry makes a picture of its own.
  std::string texte = Remplacer(kNiveauExemple, R"("tileSize": 16)", R"("tileSize": 2048)");
  texte = Remplacer(texte, R"("decor": "0:10:3;t45:12:7")", R"("decor": "t0:1:1;t0:1:1;t0:1:1;t0:1:1;t0:1:1")");
  try {
    forme->chargerNiveau(Niveau(texte));
    ADD_FAILURE() << "no error";
  } catch (const EVornError& e) {
    EXPECT_STREQ(e.what(),
                 "Le niveau demande trop d'images : plus de 64 Mio de pixels à l'entrée 3 de la carte "
                 "'niveau.decor'.");
  }
}

}  // namespace
}  // namespace vorn::essai
