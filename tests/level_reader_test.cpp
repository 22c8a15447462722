// The level reader: fields and catalogues from the level file, the parallax
// strips and the order of the planes, what a failing key leaves behind, and
// the start-up errors for levels the game cannot play.
#include <string>
#include <vector>

#include "base/errors.h"
#include "level_fixture.h"

namespace vorn::essai {
namespace {

class LecteurDeNiveau : public FormeDeNiveau {
 protected:
  // The play area's visible children, back to front; strips as "s" + list index.
  std::string OrdreZoneJeu() const {
    std::string ordre;
    for (std::size_t i = 0; i < forme->layZoneJeu->ChildCount(); ++i) {
      auto* enfant = dynamic_cast<Control*>(forme->layZoneJeu->Child(i));
      if (enfant == nullptr || !enfant->Visible) continue;
      std::string nom = enfant->Name;
      for (std::size_t s = 0; s < forme->listeScrollings->size(); ++s) {
        if ((*forme->listeScrollings)[s] == enfant) nom = "s" + std::to_string(s);
      }
      ordre += (ordre.empty() ? "" : " ") + nom;
    }
    return ordre;
  }

  std::size_t StripsDansLaScene() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < forme->layZoneJeu->ChildCount(); ++i) {
      if (dynamic_cast<TScrolling*>(forme->layZoneJeu->Child(i)) != nullptr) ++n;
    }
    return n;
  }

  // A strip element with the given plane key.
  static std::string Strip(int zorder, const std::string& image = "fond.png") {
    return R"({ "height": 40, "posY": 12, "scaleX": 1.5, "scaleY": 2, "image": ")" + image + R"(", "zorder": )" +
           std::to_string(zorder) + R"(, "vitesse": 0.25 })";
  }
};

TEST_F(LecteurDeNiveau, RemplitLesChampsEtLesCataloguesDuNiveau) {
  forme->chargerNiveau(Niveau(Remplacer(kNiveauExemple, R"("scrollings": [])", R"("scrollings": [)" + Strip(2) + "]")));
  EXPECT_EQ(forme->nbLine, 14);
  EXPECT_EQ(forme->nbCol, 40);
  EXPECT_EQ(forme->TileSize, 16);
  EXPECT_EQ(forme->titreNiveau, "Exemple");
  EXPECT_EQ(forme->tailleNiveau, 640);
  EXPECT_EQ(forme->nbTilePerLine, 10);
  EXPECT_EQ(forme->gravite, 0.5f);
  EXPECT_EQ(forme->playerStartPosX, 30);
  EXPECT_EQ(forme->playerStartPosY, 40);
  EXPECT_EQ(forme->joueur->Position.X, 30);
  EXPECT_EQ(forme->joueur->Position.Y, 41);  // one pixel below the start position
  EXPECT_EQ(forme->tileSet.Width(), 160);
  EXPECT_EQ(forme->tileSet.Height(), 80);

  ASSERT_EQ(forme->listeDecor->size(), 1u);
  EXPECT_EQ((*forme->listeDecor)[0].Width(), 32);
  ASSERT_EQ(forme->listePlateforme->size(), 2u);
  EXPECT_EQ((*forme->listePlateforme)[1].image, "4:5:5:6");
  EXPECT_EQ(+(*forme->listePlateforme)[1].style, 2);
  ASSERT_EQ(forme->listeBonus->size(), 2u);
  EXPECT_EQ((*forme->listeBonus)[1].image, ".\\sprites\\gemme.png");
  EXPECT_EQ((*forme->listeBonus)[1].count, 5);
  EXPECT_EQ((*forme->listeBonus)[1].duration, 1.0f);
  ASSERT_EQ(forme->listeEnnemis->size(), 1u);
  EXPECT_EQ((*forme->listeEnnemis)[0].image1, ".\\sprites\\ennemi-droite.png");
  EXPECT_EQ((*forme->listeEnnemis)[0].image2, ".\\sprites\\ennemi-gauche.png");
  EXPECT_EQ((*forme->listeEnnemis)[0].duration, 0.8f);

  ASSERT_EQ(forme->listeScrollings->size(), 1u);
  TScrolling* strip = (*forme->listeScrollings)[0];
  EXPECT_EQ(strip->Parent(), forme->layZoneJeu);
  EXPECT_EQ(strip->Height, 40);
  EXPECT_EQ(strip->Position.Y, 12);
  EXPECT_EQ(strip->Position.X, 0);
  EXPECT_EQ(strip->Scale.X, 1.5f);
  EXPECT_EQ(strip->Scale.Y, 2.0f);
  EXPECT_EQ(strip->ZOrder(), 2);
  EXPECT_EQ(strip->Vitesse(), 0.25f);
  EXPECT_EQ(strip->Rectangle()->Width, 640);  // the whole level
  EXPECT_EQ(strip->Rectangle()->Height, 40);
  EXPECT_EQ(strip->Rectangle()->Fill.Bitmap.Width(), 8);
  EXPECT_EQ(strip->Rectangle()->Fill.Kind, BrushKind::Bitmap);
}

TEST_F(LecteurDeNiveau, OrdonnerPlansPlaceLeNiveauDevantLePremierPlanNegatif) {
  const struct {
    std::vector<int> zorders;
    const char* ordre;
  } cas[] = {
      {{0, 5, -1, 3}, "s0 s1 layNiveau joueur s2 s3 layInfos"},
      {{-1, 2}, "layNiveau joueur s0 s1 layInfos"},
      {{1, 2}, "layNiveau joueur s0 s1 layInfos"},
      {{3, -1, -2}, "s0 layNiveau joueur s1 s2 layInfos"},
      {{}, "layNiveau joueur layInfos"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ordre);
    TearDown();
    SetUp();
    std::string strips;
    for (int z : c.zorders) strips += (strips.empty() ? "" : ", ") + Strip(z);
    forme->chargerNiveau(Niveau(Remplacer(kNiveauExemple, R"("scrollings": [])", R"("scrollings": [)" + strips + "]")));
    EXPECT_EQ(OrdreZoneJeu(), c.ordre);
  }
}

TEST_F(LecteurDeNiveau, ReglesDesValeurs) {
  std::string texte =
      Remplacer(kNiveauExemple, R"("style": 1, "animation": "")", R"("style": 257, "animation": "X:2:5:linear")");
  texte = Remplacer(texte, R"("style": 2,)", R"("style": 13,)");
  texte = Remplacer(texte, R"("deplacement": "")", R"("deplacement": "X:2:5:linear")");
  forme->chargerNiveau(Niveau(texte));
  EXPECT_EQ(+(*forme->listePlateforme)[0].style, 1);  // low 8 bits of 257
  EXPECT_EQ(+(*forme->listePlateforme)[1].style, 13);
  EXPECT_EQ(Enfant(forme->recPlateforme, 0)->Tag, 0);  // no such behaviour: Tag stays 0
  EXPECT_EQ((*forme->listePlateforme)[0].animation, "x:2:5:linear");
  EXPECT_EQ((*forme->listeEnnemis)[0].deplacement, "X:2:5:linear");
}

TEST_F(LecteurDeNiveau, UneCleFautiveLaisseCeQuiPrecede) {
  const float xJoueur = forme->joueur->Position.X;
  const std::string texte = Remplacer(
      kNiveauExemple, R"("scrollings": [])",
      R"("scrollings": [)" + Strip(1) + ", " + Remplacer(Strip(2), R"("zorder": 2)", R"("zorder": "abc")") + "]");
  try {
    forme->chargerNiveau(Niveau(texte));
    FAIL() << "no error";
  } catch (const EVornError& e) {
    EXPECT_STREQ(e.what(), "'abc' n'est pas une valeur entière correcte");
  }
  EXPECT_EQ(forme->listeScrollings->size(), 1u);  // the failing strip is not listed...
  EXPECT_EQ(StripsDansLaScene(), 2u);             // ...but it is in the scene
  EXPECT_EQ(forme->nbCol, 40);                    // read before the failure
  EXPECT_EQ(forme->titreNiveau, "Exemple");
  EXPECT_TRUE(forme->listeDecor->empty());  // read after it
  EXPECT_EQ(forme->recDecor->ChildCount(), 0u);
  EXPECT_EQ(forme->joueur->Position.X, xJoueur);  // not placed
}

TEST_F(LecteurDeNiveau, NiveauxInjouablesArretentLeDemarrage) {
  const struct {
    const char* avant;
    const char* apres;
    const char* message;  // the message, or the text it must hold when `entier` is false
    bool entier;
  } cas[] = {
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
  for (const auto& c : cas) {
    SCOPED_TRACE(c.apres);
    const std::string chemin =
        Niveau(c.avant == nullptr ? std::string(c.apres) : Remplacer(kNiveauExemple, c.avant, c.apres));
    try {
      forme->chargerNiveau(chemin);
      ADD_FAILURE() << "no error";
    } catch (const EVornError& e) {
      if (c.entier) {
        EXPECT_STREQ(e.what(), c.message);
      } else {
        EXPECT_NE(std::string(e.what()).find("Le fichier de niveau " + chemin + " "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      }
    }
  }
}

TEST_F(LecteurDeNiveau, UnFichierAbsentEstUneErreur) {
  try {
    forme->chargerNiveau(".\\levels\\absent.json");
    FAIL() << "no error";
  } catch (const EVornError& e) {
    EXPECT_STREQ(e.what(), "Le fichier de niveau .\\levels\\absent.json est introuvable.");
  }
  EXPECT_TRUE(forme->listeScrollings->empty());
}

}  // namespace
}  // namespace vorn::essai
