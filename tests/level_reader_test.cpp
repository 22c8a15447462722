// The level reader: fields and catalogues from the level file, the parallax
// strips and the order of the planes, what a failing key leaves behind, and
// the start-up errors for levels the game cannot play.
#include <string>
#include <vector>

#include "base/errors.h"
#include "level_fixture.h"

namespace vorn::testing {
namespace {

// Extends the shared fixture with two views of layZoneJeu's children and a builder of strip JSON.
// Both views read the live scene graph of the form that SetUp created, so they show what
// chargerNiveau did to the scene and not merely what it stored in its lists.
class LevelReaderTest : public LevelTest {
 protected:
  // The play area's visible children, back to front; strips as "s" + list index.
  std::string PlayAreaOrder() const {
    std::string order;
    for (std::size_t i = 0; i < form->layZoneJeu->ChildCount(); ++i) {
      auto* child = dynamic_cast<Control*>(form->layZoneJeu->Child(i));
      // Children that are not controls, or are hidden, are passed over, so the expected strings
      // need to name only what is visible.
      if (child == nullptr || !child->Visible) continue;
      std::string name = child->Name;
      // A strip is recognised by pointer, so its label gives its rank in listeScrollings while its
      // place in the string gives the drawing order. The two can then be compared.
      for (std::size_t s = 0; s < form->listeScrollings->size(); ++s) {
        if ((*form->listeScrollings)[s] == child) name = "s" + std::to_string(s);
      }
      order += (order.empty() ? "" : " ") + name;
    }
    return order;
  }

  // Counts by type in the scene instead of reading listeScrollings, so a strip that was given a
  // parent but never listed is counted too.
  std::size_t StripsInTheScene() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < form->layZoneJeu->ChildCount(); ++i) {
      if (dynamic_cast<TScrolling*>(form->layZoneJeu->Child(i)) != nullptr) ++n;
    }
    return n;
  }

  // A strip element with the given plane key.
  static std::string Strip(int zorder, const std::string& image = "fond.png") {
    // The image name goes in unescaped and must already be valid inside a JSON string. The values
    // 1.5, 2 and 0.25 are exact in binary, so the tests can compare them with plain equality.
    return R"({ "height": 40, "posY": 12, "scaleX": 1.5, "scaleY": 2, "image": ")" + image + R"(", "zorder": )" +
           std::to_string(zorder) + R"(, "vitesse": 0.25 })";
  }
};

TEST_F(LevelReaderTest, FillsTheLevelsFieldsAndCatalogues) {
  form->chargerNiveau(
      WriteLevel(ReplaceFirst(kExampleLevel, R"("scrollings": [])", R"("scrollings": [)" + Strip(2) + "]")));
  EXPECT_EQ(form->nbLine, 14);
  EXPECT_EQ(form->nbCol, 40);
  EXPECT_EQ(form->TileSize, 16);
  EXPECT_EQ(form->titreNiveau, "Exemple");
  // The level's width in pixels: 40 columns of 16 pixels.
  EXPECT_EQ(form->tailleNiveau, 640);
  EXPECT_EQ(form->nbTilePerLine, 10);
  EXPECT_EQ(form->gravite, 0.5f);
  EXPECT_EQ(form->playerStartPosX, 30);
  EXPECT_EQ(form->playerStartPosY, 40);
  EXPECT_EQ(form->joueur->Position.X, 30);
  EXPECT_EQ(form->joueur->Position.Y, 41);  // one pixel below the start position
  EXPECT_EQ(form->tileSet.Width(), 160);
  EXPECT_EQ(form->tileSet.Height(), 80);

  ASSERT_EQ(form->listeDecor->size(), 1u);
  EXPECT_EQ((*form->listeDecor)[0].Width(), 32);
  ASSERT_EQ(form->listePlateforme->size(), 2u);
  EXPECT_EQ((*form->listePlateforme)[1].image, "4:5:5:6");
  // The unary plus promotes the narrow style value to int, so that a failure prints a number and
  // not a character.
  EXPECT_EQ(+(*form->listePlateforme)[1].style, 2);
  ASSERT_EQ(form->listeBonus->size(), 2u);
  // The level file holds only "gemme.png"; the folder prefix, with its backslashes, is added on
  // reading.
  EXPECT_EQ((*form->listeBonus)[1].image, ".\\sprites\\gemme.png");
  EXPECT_EQ((*form->listeBonus)[1].count, 5);
  EXPECT_EQ((*form->listeBonus)[1].duration, 1.0f);
  ASSERT_EQ(form->listeEnnemis->size(), 1u);
  EXPECT_EQ((*form->listeEnnemis)[0].image1, ".\\sprites\\ennemi-droite.png");
  EXPECT_EQ((*form->listeEnnemis)[0].image2, ".\\sprites\\ennemi-gauche.png");
  // 0.8 has no exact binary form, so the comparison needs the float literal; the double 0.8 would
  // differ from the stored value.
  EXPECT_EQ((*form->listeEnnemis)[0].duration, 0.8f);

  ASSERT_EQ(form->listeScrollings->size(), 1u);
  TScrolling* strip = (*form->listeScrollings)[0];
  EXPECT_EQ(strip->Parent(), form->layZoneJeu);
  EXPECT_EQ(strip->Height, 40);
  EXPECT_EQ(strip->Position.Y, 12);
  EXPECT_EQ(strip->Position.X, 0);
  EXPECT_EQ(strip->Scale.X, 1.5f);
  EXPECT_EQ(strip->Scale.Y, 2.0f);
  EXPECT_EQ(strip->ZOrder(), 2);
  EXPECT_EQ(strip->Vitesse(), 0.25f);
  EXPECT_EQ(strip->Rectangle()->Width, 640);  // the whole level
  // The height stays 40 although scaleY is 2: the scale is kept apart in Scale and not multiplied
  // into the sizes.
  EXPECT_EQ(strip->Rectangle()->Height, 40);
  EXPECT_EQ(strip->Rectangle()->Fill.Bitmap.Width(), 8);
  EXPECT_EQ(strip->Rectangle()->Fill.Kind, BrushKind::Bitmap);
}

// The strips keep the order of the file and are not sorted by zorder; only the first negative
// value matters. With 0, 5, -1, 3 it is at index 2, so s0 and s1 go behind the level, and s3 goes
// in front despite its positive 3. Without a negative value every strip is in front.
TEST_F(LevelReaderTest, OrdonnerPlansPutsTheLevelBeforeTheFirstNegativePlane) {
  const struct {
    std::vector<int> zorders;
    const char* order;
  } cases[] = {
      {{0, 5, -1, 3}, "s0 s1 layNiveau joueur s2 s3 layInfos"},
      {{-1, 2}, "layNiveau joueur s0 s1 layInfos"},
      {{1, 2}, "layNiveau joueur s0 s1 layInfos"},
      {{3, -1, -2}, "s0 layNiveau joueur s1 s2 layInfos"},
      {{}, "layNiveau joueur layInfos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    // Each case gets a new form, so no strip of the case before can enter the order. TearDown must
    // come first: it restores the working folder that SetUp then saves again, and it leaves the
    // framework's own final TearDown with a matching SetUp.
    TearDown();
    SetUp();
    std::string strips;
    for (int z : c.zorders) strips += (strips.empty() ? "" : ", ") + Strip(z);
    form->chargerNiveau(
        WriteLevel(ReplaceFirst(kExampleLevel, R"("scrollings": [])", R"("scrollings": [)" + strips + "]")));
    EXPECT_EQ(PlayAreaOrder(), c.order);
  }
}

TEST_F(LevelReaderTest, RulesOfTheValues) {
  std::string text =
      ReplaceFirst(kExampleLevel, R"("style": 1, "animation": "")", R"("style": 257, "animation": "X:2:5:linear")");
  text = ReplaceFirst(text, R"("style": 2,)", R"("style": 13,)");
  text = ReplaceFirst(text, R"("deplacement": "")", R"("deplacement": "X:2:5:linear")");
  form->chargerNiveau(WriteLevel(text));
  EXPECT_EQ(+(*form->listePlateforme)[0].style, 1);  // low 8 bits of 257
  EXPECT_EQ(+(*form->listePlateforme)[1].style, 13);
  // The level's one platform, "1:9:12", uses catalogue entry 1, the one given style 13 above.
  EXPECT_EQ(ChildAt(form->recPlateforme, 0)->Tag, 0);  // no such behaviour: Tag stays 0
  // A platform's animation text is put in lower case, while the enemy's deplacement below keeps
  // its capital X.
  EXPECT_EQ((*form->listePlateforme)[0].animation, "x:2:5:linear");
  EXPECT_EQ((*form->listeEnnemis)[0].deplacement, "X:2:5:linear");
}

TEST_F(LevelReaderTest, AFaultyKeyLeavesWhatCameBefore) {
  const float playerX = form->joueur->Position.X;
  // Only the second strip gets the bad zorder, before the two are joined, so the first one loads
  // in full.
  const std::string text = ReplaceFirst(
      kExampleLevel, R"("scrollings": [])",
      R"("scrollings": [)" + Strip(1) + ", " + ReplaceFirst(Strip(2), R"("zorder": 2)", R"("zorder": "abc")") + "]");
  try {
    form->chargerNiveau(WriteLevel(text));
    FAIL() << "no error";
  } catch (const EVornError& e) {
    EXPECT_STREQ(e.what(), "'abc' n'est pas une valeur entière correcte");
  }
  // A strip enters the scene before its zorder is read and enters the list only afterwards. A
  // failed load is not rolled back, so the form is left partly filled.
  EXPECT_EQ(form->listeScrollings->size(), 1u);  // the failing strip is not listed...
  EXPECT_EQ(StripsInTheScene(), 2u);             // ...but it is in the scene
  EXPECT_EQ(form->nbCol, 40);                    // read before the failure
  EXPECT_EQ(form->titreNiveau, "Exemple");
  EXPECT_TRUE(form->listeDecor->empty());  // read after it
  EXPECT_EQ(form->recDecor->ChildCount(), 0u);
  EXPECT_EQ(form->joueur->Position.X, playerX);  // not placed
}

TEST_F(LevelReaderTest, UnplayableLevelsStopTheStartUp) {
  const struct {
    const char* before;
    const char* after;
    const char* message;  // the message, or the text it must hold when `whole` is false
    bool whole;
  } cases[] = {
      {R"("width": 40,)", R"("width": 40,,)", "n'est pas un JSON valide (ligne 2, colonne", false},
      {nullptr, "[1, 2]", "ne contient pas un objet JSON (ligne 1, colonne 1)", false},
      {R"("tileSize": 16)", R"("tileSize": 0)", "La valeur de 'tileSize' doit être au moins 1 (0).", true},
      {R"("tileSize": 16)", R"("tileSize": -3)", "La valeur de 'tileSize' doit être au moins 1 (-3).", true},
      {R"("tileSize": 16)", R"("tileSize": 5000)", "La valeur de 'tileSize' doit être au plus 4096 (5000).", true},
      {R"("width": 40, "tileSize": 16)", R"("width": 1000000, "tileSize": 4096)",
       "La largeur du niveau en pixels ('tileSize' × 'width' = 4096 × 1000000) dépasse 32 bits.", true},
      {R"("nbTilePerLine": 10)", R"("nbTilePerLine": 0)", "La valeur de 'nbTilePerLine' doit être au moins 1 (0).",
       true},
      {R"("gemme.png", "count": 5)", R"("gemme.png", "count": 0)",
       "La valeur de 'count' de l'élément 1 de 'bonusElement' doit être au moins 1 (0).", true},
      {R"("count": 4)", R"("count": -1)",
       "La valeur de 'count' de l'élément 0 de 'ennemiElement' doit être au moins 1 (-1).", true},
      // The picture loader refuses a name that climbs out of the working directory.
      {R"("image": "decor.png")", R"("image": "../../levels/img/decor.png")",
       "Le chargement du bitmap a échoué (.\\img\\../../levels/img/decor.png).", true},
      {R"("tileImage": "tuiles.png")", R"("tileImage": "..\\..\\levels\\img\\tuiles.png")",
       "Le chargement du bitmap a échoué (.\\img\\..\\..\\levels\\img\\tuiles.png).", true},
  };
  // All cases share one form, as only the error text is checked. In the width case 4096 is itself
  // an allowed tileSize, so the product is what fails: 4,096,000,000 exceeds the signed 32-bit
  // maximum of 2,147,483,647.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    // A null `before` makes `after` the entire file; otherwise it is one edit of the example. Each
    // case overwrites the same file.
    const std::string path =
        WriteLevel(c.before == nullptr ? std::string(c.after) : ReplaceFirst(kExampleLevel, c.before, c.after));
    try {
      form->chargerNiveau(path);
      // ADD_FAILURE does not return, unlike FAIL, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const EVornError& e) {
      if (c.whole) {
        EXPECT_STREQ(e.what(), c.message);
      } else {
        // These messages hold the temporary path, which changes with the process id, so they are
        // checked in pieces.
        EXPECT_NE(std::string(e.what()).find("Le fichier de niveau " + path + " "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      }
    }
  }
}

TEST_F(LevelReaderTest, AMissingFileIsAnError) {
  try {
    form->chargerNiveau(".\\levels\\absent.json");
    FAIL() << "no error";
  } catch (const EVornError& e) {
    // The message quotes the path just as it was passed, backslashes included.
    EXPECT_STREQ(e.what(), "Le fichier de niveau .\\levels\\absent.json est introuvable.");
  }
  EXPECT_TRUE(form->listeScrollings->empty());
}

}  // namespace
}  // namespace vorn::testing
