// The four builders and tile cutting: positions, sizes, Tags, Hints and
// strokes of the built rectangles, their sprite strips, the references of the
// map strings, and the errors of a map entry the game cannot build.
#include <climits>
#include <string>

#include "base/errors.h"
#include "level/image_utils.h"
#include "level_fixture.h"

namespace vorn::testing {
namespace {

// Pixel (x, y) of tile n of the fixture sheet.
constexpr Pixel Tile(int n, int x = 0, int y = 0) {
  return 0xFF000000u | static_cast<Pixel>(n) << 16 | static_cast<Pixel>(y) << 8 | static_cast<Pixel>(x);
}
constexpr Pixel kDecor = 0xFF00A000;
constexpr Pixel kGem = 0xFF0000F0;         // + frame number
constexpr Pixel kEnemyRight = 0xFF00F000;  // + frame number

class Builders : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    form->chargerNiveau(WriteLevel(kExampleLevel));
  }
};

TEST_F(Builders, ResolveTheExample) {
  const struct {
    Rectangle* container;
    const char* name;
    float x, y, width, height;
    int tag;
    BrushKind stroke;
    std::size_t children;
  } cases[] = {
      {form->recDecor, "decor0", 49, 138, 32, 24, 0, BrushKind::Solid, 0},
      {form->recDecor, "decor1", 113, 178, 16, 16, 0, BrushKind::Solid, 0},
      {form->recPlateforme, "plateforme0", 192, 129, 64, 16, 2, BrushKind::Solid, 0},
      {form->recBonus, "bonus0", 224, 116, 12, 12, 1, BrushKind::None, 1},
      {form->recEnnemi, "ennemi0", 320, 186, 32, 24, 0, BrushKind::Solid, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rectangle* r = nullptr;
    for (std::size_t i = 0; i < c.container->ChildCount(); ++i) {
      if (c.container->Child(i)->Name == c.name) r = ChildAt(c.container, i);
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Position.X, c.x);
    EXPECT_EQ(r->Position.Y, c.y);
    EXPECT_EQ(r->Width, c.width);
    EXPECT_EQ(r->Height, c.height);
    EXPECT_EQ(r->Tag, c.tag);
    EXPECT_EQ(r->Stroke.Kind, c.stroke);
    EXPECT_EQ(r->Stroke.Color, 0u);
    EXPECT_EQ(r->Stroke.Thickness, 1);
    EXPECT_EQ(r->Fill.Kind, BrushKind::Bitmap);
    EXPECT_EQ(r->ChildCount(), c.children);
  }
  EXPECT_EQ(form->nbPierreMax, 1);

  // What the fills show: the decor image, tile 45 cut at (80, 64), tiles 4 5 5 6
  // side by side, the first frames of the strips.
  EXPECT_EQ(ChildAt(form->recDecor, 0)->Fill.Bitmap.At(31, 23), kDecor);
  const Bitmap& tile45 = ChildAt(form->recDecor, 1)->Fill.Bitmap;
  EXPECT_EQ(tile45.At(0, 0), Tile(45));
  EXPECT_EQ(tile45.At(15, 15), Tile(45, 15, 15));
  const Bitmap& row = ChildAt(form->recPlateforme, 0)->Fill.Bitmap;
  EXPECT_EQ(row.At(0, 0), Tile(4));
  EXPECT_EQ(row.At(16, 0), Tile(5));
  EXPECT_EQ(row.At(47, 15), Tile(5, 15, 15));
  EXPECT_EQ(row.At(48, 0), Tile(6));

  Rectangle* enemy = ChildAt(form->recEnnemi, 0);
  EXPECT_EQ(enemy->Hint, ".\\sprites\\ennemi-droite.png;.\\sprites\\ennemi-gauche.png");
  EXPECT_EQ(enemy->Fill.Bitmap.At(0, 0), kEnemyRight);
  auto* enemyStrip = dynamic_cast<BitmapListAnimation*>(enemy->Child(0));
  ASSERT_NE(enemyStrip, nullptr);
  EXPECT_TRUE(enemyStrip->Running());
  EXPECT_TRUE(enemyStrip->Loop);
  EXPECT_FALSE(enemyStrip->AutoReverse);
  EXPECT_EQ(enemyStrip->AnimationCount, 4);
  EXPECT_EQ(enemyStrip->Duration, 0.8f);
  EXPECT_EQ(enemyStrip->Interpolation, Interpolation::Linear);
  EXPECT_EQ(enemyStrip->AnimationType, AnimationType::InOut);

  auto* stripBonus = dynamic_cast<BitmapListAnimation*>(ChildAt(form->recBonus, 0)->Child(0));
  ASSERT_NE(stripBonus, nullptr);
  EXPECT_TRUE(stripBonus->Running());
  EXPECT_TRUE(stripBonus->Loop);
  EXPECT_TRUE(stripBonus->AutoReverse);
  EXPECT_EQ(stripBonus->Interpolation, Interpolation::Sinusoidal);
  EXPECT_EQ(stripBonus->AnimationType, AnimationType::InOut);
}

TEST_F(Builders, DecorReferences) {
  form->construireDecor("T7:1:1;t:1:1;abc:1:1;t45:1:1:9;t-1:1:1;t2147483647:1:1");
  const struct {
    std::size_t i;
    Pixel corner;
    float width;
  } cases[] = {
      {2, Tile(7), 16},   // either case of the letter
      {3, Tile(0), 16},   // the letter alone
      {4, kDecor, 32},    // no number: decor image 0
      {5, Tile(45), 16},  // a fourth field is ignored
      {6, 0, 16},         // outside the sheet: transparent
      {7, 0, 16},
  };
  ASSERT_EQ(form->recDecor->ChildCount(), 8u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.i);
    Rectangle* r = ChildAt(form->recDecor, c.i);
    EXPECT_EQ(r->Name, "decor" + std::to_string(c.i - 2));
    EXPECT_EQ(r->Width, c.width);
    EXPECT_EQ(r->Fill.Bitmap.At(0, 0), c.corner);
    EXPECT_EQ(r->Position.X, 17);
  }
}

TEST_F(Builders, PlatformTilesAndStyles) {
  form->listePlateforme->push_back({12, "3:3:3", ""});
  form->listePlateforme->push_back({11, "x:7", ""});
  form->construirePlateformes("2:1:1;3:2:2;1:5:6:9");
  Rectangle* triple = ChildAt(form->recPlateforme, 1);
  EXPECT_EQ(triple->Width, 48);
  EXPECT_EQ(triple->Fill.Bitmap.At(0, 0), Tile(3));
  EXPECT_EQ(triple->Fill.Bitmap.At(47, 0), Tile(3, 15));
  EXPECT_EQ(triple->Tag, 0);  // style 12: no behaviour
  Rectangle* notANumber = ChildAt(form->recPlateforme, 2);
  EXPECT_EQ(notANumber->Fill.Bitmap.At(0, 0), Tile(0));
  EXPECT_EQ(notANumber->Fill.Bitmap.At(16, 0), Tile(7));
  EXPECT_EQ(notANumber->Tag, 11);
  Rectangle* fourFields = ChildAt(form->recPlateforme, 3);
  EXPECT_EQ(fourFields->Name, "plateforme2");
  EXPECT_EQ(fourFields->Position.X, 96);
  EXPECT_EQ(fourFields->Position.Y, 65);
}

TEST_F(Builders, TheLevelsGems) {
  form->construireBonus("1:1:1;1:2:2;0:3:3");
  EXPECT_EQ(form->nbPierreMax, 2);
  EXPECT_EQ(ChildAt(form->recBonus, 3)->Tag, 0);
  form->construireBonus("");
  EXPECT_EQ(form->nbPierreMax, 0);
}

TEST_F(Builders, EachBonusDrawsItsDirection) {
  Random draws = form->Rng();  // the draws the builder is about to make
  form->construireBonus("1:1:1;1:1:2;1:1:3;1:1:4;1:1:5;1:1:6;1:1:7;1:1:8");
  int reversedCount = 0;
  for (std::size_t i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    Rectangle* r = ChildAt(form->recBonus, i);
    const bool reversed = draws.Next(2) == 1;
    reversedCount += reversed;
    EXPECT_EQ(dynamic_cast<BitmapListAnimation*>(r->Child(0))->Inverse, reversed);
    // A reversed strip starts at the end of its pass: the last frame.
    EXPECT_EQ(r->Fill.Bitmap.At(0, 0), kGem + (reversed ? 4 : 0));
  }
  EXPECT_GT(reversedCount, 0);
  EXPECT_LT(reversedCount, 8);
}

// Each case loads the example once into a fresh form, so the references count
// from the start of the catalogues.
using FaultyMaps = LevelTest;

TEST_F(FaultyMaps, EntriesTheGameCannotBuild) {
  // A row of 1025 tiles of 16 pixels is wider than any picture the game makes.
  std::string tooManyTiles = R"("image": "1)";
  for (int i = 1; i < 1025; ++i) tooManyTiles += ":1";
  tooManyTiles += '"';
  const struct {
    const char* before;
    const char* after;
    const char* message;
    Rectangle* TForm1::*container;
    std::size_t built;  // rectangles left in the failing map's container
  } cases[] = {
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
      {R"("image": "4:5:5:6")", tooManyTiles.c_str(),
       "L'image du type de plateforme 1 est trop grande (1025 tuiles de 16 pixels).", &TForm1::recPlateforme, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TearDown();
    SetUp();
    Rectangle* container = form.get()->*c.container;
    const std::size_t before = container->ChildCount();
    try {
      form->chargerNiveau(WriteLevel(ReplaceFirst(kExampleLevel, c.before, c.after)));
      ADD_FAILURE() << "no error";
    } catch (const EVornError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(container->ChildCount() - before, c.built);
  }
}

TEST(CutBitmap, CopiesTheRectangleOfTheSource) {
  Bitmap source(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) source.Set(x, y, 0xFF000000u | static_cast<Pixel>(y * 4 + x + 1));
  const struct {
    std::int32_t x, y, width, height;
    Pixel corner, last;  // pixels (0, 0) and (width - 1, height - 1)
  } cases[] = {
      {1, 1, 2, 2, 0xFF000006, 0xFF00000B}, {3, 2, 2, 2, 0xFF00000C, 0},     // half outside: the rest stays transparent
      {-1, -1, 2, 2, 0, 0xFF000001},        {INT_MIN, INT_MAX, 3, 3, 0, 0},  // far outside, no overflow
      {INT_MAX, INT_MIN, 3, 3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const Bitmap b = decouperBitmap(source, c.x, c.y, c.width, c.height);
    ASSERT_EQ(b.Width(), c.width);
    ASSERT_EQ(b.Height(), c.height);
    EXPECT_EQ(b.At(0, 0), c.corner);
    EXPECT_EQ(b.At(c.width - 1, c.height - 1), c.last);
  }
  EXPECT_TRUE(decouperBitmap(source, 0, 0, -2, 3).IsEmpty());
}

TEST_F(FaultyMaps, ALevelCannotAskForMorePixelsThanItsBudget) {
  // Five tiles of 2048 x 2048: each decor entry makes a picture of its own.
  std::string text = ReplaceFirst(kExampleLevel, R"("tileSize": 16)", R"("tileSize": 2048)");
  text = ReplaceFirst(text, R"("decor": "0:10:3;t45:12:7")", R"("decor": "t0:1:1;t0:1:1;t0:1:1;t0:1:1;t0:1:1")");
  try {
    form->chargerNiveau(WriteLevel(text));
    ADD_FAILURE() << "no error";
  } catch (const EVornError& e) {
    EXPECT_STREQ(e.what(),
                 "Le niveau demande trop d'images : plus de 64 Mio de pixels à l'entrée 3 de la carte "
                 "'niveau.decor'.");
  }
}

}  // namespace
}  // namespace vorn::testing
