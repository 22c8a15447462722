// Motion descriptors on platforms and enemies, and the enemies' patrol, on the
// clock's 10 ms events.
#include <string>
#include <vector>

#include "level_fixture.h"

namespace vorn::essai {
namespace {

constexpr Pixel kEnnemiDroite = 0xFF00F000;  // first frame of each strip
constexpr Pixel kEnnemiGauche = 0xFF00F010;

class Mouvements : public FormeDeNiveau {
 protected:
  // A platform at (100, 50) given `descripteur`; TileSize is 16.
  Rectangle* Plateforme(const std::string& descripteur) {
    auto* r = forme->recPlateforme->Make<Rectangle>();
    r->Position = {100, 50};
    forme->creerAnimation(descripteur, r, false);
    return r;
  }

  // An enemy built at (320, 186) from a kind whose motion is `descripteur`.
  Rectangle* Ennemi(const std::string& descripteur) {
    forme->listeEnnemis->push_back(
        {".\\sprites\\ennemi-droite.png", ".\\sprites\\ennemi-gauche.png", descripteur, 4, 0.8f});
    forme->construireEnnemis(std::to_string(forme->listeEnnemis->size() - 1) + ":13:20");
    return Enfant(forme->recEnnemi, forme->recEnnemi->ChildCount() - 1);
  }

  static FloatAnimation* Mouvement(Rectangle* r) {
    return r->ChildCount() == 0 ? nullptr : dynamic_cast<FloatAnimation*>(r->Child(r->ChildCount() - 1));
  }
  static Pixel Strip(Rectangle* ennemi) {
    return dynamic_cast<BitmapListAnimation*>(ennemi->Child(0))->AnimationBitmap.At(0, 0);
  }
};

TEST_F(Mouvements, DescripteursEnReglages) {
  using I = Interpolation;
  using T = AnimationType;
  const struct {
    const char* descripteur;
    const char* propriete;
    float depart, arrivee, duree;
    I courbe;
    T type;
    bool boucle, retour;
  } cas[] = {
      {"x:2:3", "position.X", 100, 148, 2, I::Linear, T::In, false, false},
      {"x:2:-3", "position.X", 100, 52, 2, I::Linear, T::In, false, false},
      {"y:2:3", "position.Y", 50, 98, 2, I::Linear, T::In, false, false},
      {"r:4:360:linear:in:loop", "rotationangle", 0, 360, 4, I::Linear, T::In, true, false},
      {"o:3:1:linear:in:loop:autoreverse", "opacity", 0, 1, 3, I::Linear, T::In, true, true},
      {"x", "position.X", 100, 100, 5, I::Linear, T::In, false, false},
      {"x:abc:3", "position.X", 100, 148, 5, I::Linear, T::In, false, false},
      {"x:2 :3", "position.X", 100, 148, 5, I::Linear, T::In, false, false},
      {"x:2:abc", "position.X", 100, 100, 2, I::Linear, T::In, false, false},
      {"x:$A:0x2", "position.X", 100, 132, 10, I::Linear, T::In, false, false},
      {"x:2:3:Bounce:OUT", "position.X", 100, 148, 2, I::Bounce, T::Out, false, false},
      {"x:2:3:wobble:sideways", "position.X", 100, 148, 2, I::Linear, T::In, false, false},
      {"x:2:3:Sinusoidal:InOut:LOOP:AutoReverse:extra", "position.X", 100, 148, 2, I::Sinusoidal, T::InOut, true, true},
      {"x:2:3:elastic:in:autoreverse:loop", "position.X", 100, 148, 2, I::Elastic, T::In, false, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.descripteur);
    FloatAnimation* m = Mouvement(Plateforme(c.descripteur));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->PropertyName, c.propriete);
    EXPECT_EQ(m->StartValue, c.depart);
    EXPECT_EQ(m->StopValue, c.arrivee);
    EXPECT_EQ(m->Duration, c.duree);
    EXPECT_EQ(m->Interpolation, c.courbe);
    EXPECT_EQ(m->AnimationType, c.type);
    EXPECT_EQ(m->Loop, c.boucle);
    EXPECT_EQ(m->AutoReverse, c.retour);
    EXPECT_FALSE(m->Inverse);
    EXPECT_TRUE(m->Running());
    EXPECT_FALSE(m->OnFinish);  // a platform never turns
  }
  // The kind is compared as written, and only the four kinds move.
  for (const char* aucun : {"X:2:3", "z:2:3", "", ":2:3", "xx:2:3"}) {
    SCOPED_TRACE(aucun);
    EXPECT_EQ(Plateforme(aucun)->ChildCount(), 0u);
    EXPECT_EQ(Ennemi(aucun)->ChildCount(), 1u);  // its sprite strip only
  }
}

TEST_F(Mouvements, GlisseDeTroisTuilesEnDeuxSecondesPuisReste) {
  Rectangle* r = Plateforme("x:2:3");
  const struct {
    int evenements;  // since the start
    float x;
  } cas[] = {{0, 100}, {50, 112}, {100, 124}, {200, 148}, {300, 148}};
  int fait = 0;
  for (const auto& c : cas) {
    Ticks(c.evenements - fait);
    fait = c.evenements;
    EXPECT_FLOAT_EQ(r->Position.X, c.x) << c.evenements;
  }
  EXPECT_FALSE(Mouvement(r)->Running());

  Rectangle* lent = Plateforme("x:2:3");
  Ticks(199);
  EXPECT_LT(lent->Position.X, 148);  // reached at exactly the 200th event
  Ticks(1);
  EXPECT_EQ(lent->Position.X, 148);
}

TEST_F(Mouvements, UneDureeNulleOuNegativeFinitAuDepart) {
  for (const char* descripteur : {"x:0:3", "x:-2:3:linear:in:loop:autoreverse"}) {
    Rectangle* r = Plateforme(descripteur);
    EXPECT_EQ(r->Position.X, 148) << descripteur;
    EXPECT_FALSE(Mouvement(r)->Running()) << descripteur;
    Ticks(3);
    EXPECT_EQ(r->Position.X, 148) << descripteur;
  }
}

TEST_F(Mouvements, TourneEtSEstompe) {
  Rectangle* roue = Plateforme("r:4:360:linear:in:loop");
  Rectangle* fondu = Plateforme("o:3:1:linear:in:loop:autoreverse");
  Rectangle* invisible = Plateforme("o:3:0");
  EXPECT_EQ(fondu->Opacity(), 0);  // fully transparent from the start
  const struct {
    int evenements;
    float angle, opacite;
  } cas[] = {{100, 90, 1.0f / 3}, {150, 135, 0.5f}, {300, 270, 1}, {450, 45, 0.5f}, {500, 90, 1.0f / 3}};
  int fait = 0;
  for (const auto& c : cas) {
    Ticks(c.evenements - fait);
    fait = c.evenements;
    EXPECT_NEAR(roue->RotationAngle, c.angle, 1e-3) << c.evenements;
    EXPECT_NEAR(fondu->Opacity(), c.opacite, 1e-5) << c.evenements;
    EXPECT_EQ(invisible->Opacity(), 0);
  }
  EXPECT_TRUE(Mouvement(roue)->Running());
  EXPECT_TRUE(Mouvement(fondu)->Running());
}

TEST_F(Mouvements, UnEnnemiFaitDemiTourAvecSonAutreStrip) {
  Rectangle* e = Ennemi("x:2:3");
  ASSERT_EQ(e->ChildCount(), 2u);  // its strip, then its motion
  FloatAnimation* m = Mouvement(e);
  const struct {
    int evenements;
    float x;
    int tag;
    Pixel strip;
    bool inverse;
  } cas[] = {
      {0, 320, 0, kEnnemiDroite, false},  {100, 344, 0, kEnnemiDroite, false}, {200, 368, 1, kEnnemiGauche, true},
      {300, 344, 1, kEnnemiGauche, true}, {400, 320, 0, kEnnemiDroite, false}, {600, 368, 1, kEnnemiGauche, true},
  };
  int fait = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.evenements);
    Ticks(c.evenements - fait);
    fait = c.evenements;
    EXPECT_FLOAT_EQ(e->Position.X, c.x);
    EXPECT_EQ(e->Tag, c.tag);
    EXPECT_EQ(Strip(e), c.strip);
    EXPECT_EQ(m->Inverse, c.inverse);
    EXPECT_TRUE(m->Running());
  }
  Ticks(20);  // the strip shows the new picture from its next frame on
  EXPECT_EQ(e->Fill.Bitmap.At(0, 0) & 0xFFFFFFF0u, kEnnemiGauche);
}

TEST_F(Mouvements, AllerRetourSansBoucleSauteAChaqueDemiTour) {
  Rectangle* e = Ennemi("x:2:3:linear:in::autoreverse");
  const struct {
    int evenements;
    float x;
    int tag;
  } cas[] = {{200, 368, 0}, {399, 320.24f, 0}, {400, 368, 1}, {600, 320, 1}, {799, 367.76f, 1}, {800, 320, 0}};
  int fait = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.evenements);
    Ticks(c.evenements - fait);
    fait = c.evenements;
    EXPECT_NEAR(e->Position.X, c.x, 1e-3);
    EXPECT_EQ(e->Tag, c.tag);
  }
}

TEST_F(Mouvements, CasLimitesDuDemiTour) {
  // Amount 0: stands still, yet turns every two seconds.
  Rectangle* surPlace = Ennemi("x:2:abc");
  // No duration: at the far end at once, and it never turns.
  Rectangle* nul = Ennemi("x:0:3");
  Rectangle* negatif = Ennemi("x:-2:3");
  EXPECT_EQ(nul->Position.X, 368);
  EXPECT_EQ(negatif->Position.X, 368);
  // A Hint without its second strip turns with the first.
  Rectangle* unSeul = Ennemi("x:2:3");
  unSeul->Hint = ".\\sprites\\ennemi-droite.png";

  Ticks(200);
  EXPECT_EQ(surPlace->Position.X, 320);
  EXPECT_EQ(surPlace->Tag, 1);
  for (Rectangle* e : {nul, negatif}) {
    EXPECT_EQ(e->Position.X, 368);
    EXPECT_EQ(e->Tag, 0);
    EXPECT_EQ(Strip(e), kEnnemiDroite);
    EXPECT_FALSE(Mouvement(e)->Running());
  }
  EXPECT_EQ(unSeul->Tag, 1);
  EXPECT_EQ(Strip(unSeul), kEnnemiDroite);
  EXPECT_TRUE(Mouvement(unSeul)->Inverse);
  EXPECT_TRUE(Mouvement(unSeul)->Running());
}

TEST_F(Mouvements, UnStripIntrouvableArreteLEnnemiSansLeTourner) {
  std::vector<std::string> erreurs;
  AnimationClock::Instance().SetErrorReporter([&](const std::string& m) { erreurs.push_back(m); });
  Rectangle* e = Ennemi("x:2:3");
  e->Hint = ".\\sprites\\ennemi-droite.png;.\\sprites\\absent.png";
  Rectangle* voisin = Ennemi("x:2:3");

  Ticks(300);
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_EQ(erreurs[0], "Le chargement du bitmap a échoué (.\\sprites\\absent.png).");
  EXPECT_EQ(e->Position.X, 368);  // where that run left it
  EXPECT_EQ(e->Tag, 0);
  EXPECT_EQ(Strip(e), kEnnemiDroite);
  EXPECT_FALSE(Mouvement(e)->Inverse);
  EXPECT_FALSE(Mouvement(e)->Running());
  EXPECT_TRUE(dynamic_cast<Animation*>(e->Child(0))->Running());  // its strip runs on
  EXPECT_FLOAT_EQ(voisin->Position.X, 344);                       // the others carry on
  EXPECT_EQ(voisin->Tag, 1);
}

}  // namespace
}  // namespace vorn::essai
