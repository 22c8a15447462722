// Motion descriptors on platforms and enemies, and the enemies' patrol, on the
// clock's 10 ms events.
#include <string>
#include <vector>

#include "level_fixture.h"

namespace vorn::testing {
namespace {

// Checks how descriptor strings such as x:2:3 become float animations on platforms and enemies,
// and where these put a rectangle after a given number of clock events. The fixture adds a
// rectangle to the form, the form builds its animation from the descriptor, and the tests advance
// the clock and read back position, angle, opacity, Tag and strip. Expected places follow from
// 16-pixel tiles and 10 ms events: three tiles in two seconds is 48 pixels over 200 events, or
// 0.24 pixels per event. Enemies add the end of a run, where they can change strips and set off
// the other way.
constexpr Pixel kEnemyRight = 0xFF00F000;  // first frame of each strip
constexpr Pixel kEnemyLeft = 0xFF00F010;

class Motions : public LevelTest {
 protected:
  // A platform at (100, 50) given `descriptor`; TileSize is 16.
  Rectangle* Platform(const std::string& descriptor) {
    auto* r = form->recPlateforme->Make<Rectangle>();
    // Placed before the animation is made: the tests expect a motion to start from where the
    // rectangle stands, 100 for x and 50 for y.
    r->Position = {100, 50};
    form->creerAnimation(descriptor, r, false);
    return r;
  }

  // An enemy built at (320, 186) from a kind whose motion is `descriptor`.
  Rectangle* Enemy(const std::string& descriptor) {
    // The kind is appended, so its index is the list's size less one, whatever kinds the level
    // already brought. The two strips are given in the order right, then left.
    form->listeEnnemis->push_back(
        {".\\sprites\\ennemi-droite.png", ".\\sprites\\ennemi-gauche.png", descriptor, 4, 0.8f});
    // The text is kind:row:column, and column 20 times 16 pixels gives the x of 320 that the enemy
    // tests start from.
    form->construireEnnemis(std::to_string(form->listeEnnemis->size() - 1) + ":13:20");
    return ChildAt(form->recEnnemi, form->recEnnemi->ChildCount() - 1);
  }

  // The motion is looked for in the last child, since an enemy's strip animation comes before it.
  // Null means there are no children or the last one is not a float animation.
  static FloatAnimation* MotionOf(Rectangle* r) {
    return r->ChildCount() == 0 ? nullptr : dynamic_cast<FloatAnimation*>(r->Child(r->ChildCount() - 1));
  }
  // Reads the strip the animation draws from, not the picture now in Fill, so a turn shows here at
  // once, before the next frame is drawn.
  static Pixel Strip(Rectangle* enemy) {
    return dynamic_cast<BitmapListAnimation*>(enemy->Child(0))->AnimationBitmap.At(0, 0);
  }
};

TEST_F(Motions, DescriptorsBecomeSettings) {
  using I = Interpolation;
  using T = AnimationType;
  // Fields are kind, duration, amount, curve, type, loop and autoreverse, read by place: with the
  // last two words swapped, neither takes effect. An unreadable duration gives 5 seconds, an
  // unreadable amount 0, an unknown curve or type linear and in. Numbers may be hexadecimal:
  // x:$A:0x2 lasts 10 seconds and covers 2 tiles, from 100 to 132. Amounts are in tiles for x and
  // y, but used as they are for r and o, which start from 0.
  const struct {
    const char* descriptor;
    const char* property;
    float start, stop, duration;
    I curve;
    T type;
    bool loop, autoReverse;
  } cases[] = {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptor);
    FloatAnimation* m = MotionOf(Platform(c.descriptor));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->PropertyName, c.property);
    EXPECT_EQ(m->StartValue, c.start);
    EXPECT_EQ(m->StopValue, c.stop);
    EXPECT_EQ(m->Duration, c.duration);
    EXPECT_EQ(m->Interpolation, c.curve);
    EXPECT_EQ(m->AnimationType, c.type);
    EXPECT_EQ(m->Loop, c.loop);
    EXPECT_EQ(m->AutoReverse, c.autoReverse);
    EXPECT_FALSE(m->Inverse);
    EXPECT_TRUE(m->Running());
    EXPECT_FALSE(m->OnFinish);  // a platform never turns
  }
  // The kind is compared as written, and only the four kinds move.
  for (const char* ignored : {"X:2:3", "z:2:3", "", ":2:3", "xx:2:3"}) {
    SCOPED_TRACE(ignored);
    EXPECT_EQ(Platform(ignored)->ChildCount(), 0u);
    EXPECT_EQ(Enemy(ignored)->ChildCount(), 1u);  // its sprite strip only
  }
}

TEST_F(Motions, SlidesThreeTilesInTwoSecondsThenStays) {
  Rectangle* r = Platform("x:2:3");
  // Linear over 200 events: after 50 a quarter of the 48 pixels is done, so 112. At 300 the motion
  // is over and the place must not change.
  const struct {
    int events;  // since the start
    float x;
  } cases[] = {{0, 100}, {50, 112}, {100, 124}, {200, 148}, {300, 148}};
  int done = 0;
  for (const auto& c : cases) {
    // The table counts events from the start, while Ticks advances by a number of events, so only
    // the difference is played.
    Ticks(c.events - done);
    done = c.events;
    EXPECT_FLOAT_EQ(r->Position.X, c.x) << c.events;
  }
  EXPECT_FALSE(MotionOf(r)->Running());

  Rectangle* slow = Platform("x:2:3");
  Ticks(199);
  EXPECT_LT(slow->Position.X, 148);  // reached at exactly the 200th event
  Ticks(1);
  EXPECT_EQ(slow->Position.X, 148);
}

TEST_F(Motions, AZeroOrNegativeDurationEndsAsItStarts) {
  // The second descriptor asks for loop and autoreverse as well: neither may keep a motion without
  // duration running or bring it back from 148.
  for (const char* descriptor : {"x:0:3", "x:-2:3:linear:in:loop:autoreverse"}) {
    Rectangle* r = Platform(descriptor);
    EXPECT_EQ(r->Position.X, 148) << descriptor;
    EXPECT_FALSE(MotionOf(r)->Running()) << descriptor;
    Ticks(3);
    EXPECT_EQ(r->Position.X, 148) << descriptor;
  }
}

TEST_F(Motions, TurnsAndFades) {
  Rectangle* wheel = Platform("r:4:360:linear:in:loop");
  Rectangle* fading = Platform("o:3:1:linear:in:loop:autoreverse");
  Rectangle* invisible = Platform("o:3:0");
  EXPECT_EQ(fading->Opacity(), 0);  // fully transparent from the start
  // The wheel makes a turn in 400 events, so 450 is 50 events into the second: 45 degrees. The
  // fade takes 300 events up and 300 down, so 450 is halfway down, at 0.5, and 500 leaves a third.
  const struct {
    int events;
    float angle, opacity;
  } cases[] = {{100, 90, 1.0f / 3}, {150, 135, 0.5f}, {300, 270, 1}, {450, 45, 0.5f}, {500, 90, 1.0f / 3}};
  int done = 0;
  for (const auto& c : cases) {
    Ticks(c.events - done);
    done = c.events;
    EXPECT_NEAR(wheel->RotationAngle, c.angle, 1e-3) << c.events;
    EXPECT_NEAR(fading->Opacity(), c.opacity, 1e-5) << c.events;
    EXPECT_EQ(invisible->Opacity(), 0);
  }
  EXPECT_TRUE(MotionOf(wheel)->Running());
  EXPECT_TRUE(MotionOf(fading)->Running());
}

TEST_F(Motions, AnEnemyTurnsRoundWithItsOtherStrip) {
  Rectangle* e = Enemy("x:2:3");
  ASSERT_EQ(e->ChildCount(), 2u);  // its strip, then its motion
  FloatAnimation* m = MotionOf(e);
  // A run lasts 200 events. At its end the Tag, the strip and Inverse change together in that same
  // event, and the motion runs on from there: 368 at 200, 344 halfway back at 300, 320 at 400 with
  // the first strip again.
  const struct {
    int events;
    float x;
    int tag;
    Pixel strip;
    bool inverse;
  } cases[] = {
      {0, 320, 0, kEnemyRight, false}, {100, 344, 0, kEnemyRight, false}, {200, 368, 1, kEnemyLeft, true},
      {300, 344, 1, kEnemyLeft, true}, {400, 320, 0, kEnemyRight, false}, {600, 368, 1, kEnemyLeft, true},
  };
  int done = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    Ticks(c.events - done);
    done = c.events;
    EXPECT_FLOAT_EQ(e->Position.X, c.x);
    EXPECT_EQ(e->Tag, c.tag);
    EXPECT_EQ(Strip(e), c.strip);
    EXPECT_EQ(m->Inverse, c.inverse);
    EXPECT_TRUE(m->Running());
  }
  Ticks(20);  // the strip shows the new picture from its next frame on
  // The mask drops the low four bits, so the check does not depend on them, yet still tells left
  // from right, which differ in the next bit up.
  EXPECT_EQ(e->Fill.Bitmap.At(0, 0) & 0xFFFFFFF0u, kEnemyLeft);
}

TEST_F(Motions, AutoReverseWithoutLoopJumpsAtEveryTurn) {
  Rectangle* e = Enemy("x:2:3:linear:in::autoreverse");
  // Without loop, one run is the way out and back, 400 events, and the turn comes only after both.
  // At 399 the enemy is one step from home, 320.24; the inverse run then begins at the far end, so
  // it jumps to 368. At 800 it jumps from 367.76 to 320 in the same way.
  const struct {
    int events;
    float x;
    int tag;
  } cases[] = {{200, 368, 0}, {399, 320.24f, 0}, {400, 368, 1}, {600, 320, 1}, {799, 367.76f, 1}, {800, 320, 0}};
  int done = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    Ticks(c.events - done);
    done = c.events;
    EXPECT_NEAR(e->Position.X, c.x, 1e-3);
    EXPECT_EQ(e->Tag, c.tag);
  }
}

TEST_F(Motions, EdgeCasesOfTheTurn) {
  // Amount 0: stands still, yet turns every two seconds.
  Rectangle* standing = Enemy("x:2:abc");
  // No duration: at the far end at once, and it never turns.
  Rectangle* instant = Enemy("x:0:3");
  Rectangle* negative = Enemy("x:-2:3");
  EXPECT_EQ(instant->Position.X, 368);
  EXPECT_EQ(negative->Position.X, 368);
  // A Hint without its second strip turns with the first.
  Rectangle* oneStrip = Enemy("x:2:3");
  oneStrip->Hint = ".\\sprites\\ennemi-droite.png";

  Ticks(200);
  EXPECT_EQ(standing->Position.X, 320);
  EXPECT_EQ(standing->Tag, 1);
  // These two finished as they were built, so 200 more events must bring no turn: Tag, strip and
  // place stay as they were.
  for (Rectangle* e : {instant, negative}) {
    EXPECT_EQ(e->Position.X, 368);
    EXPECT_EQ(e->Tag, 0);
    EXPECT_EQ(Strip(e), kEnemyRight);
    EXPECT_FALSE(MotionOf(e)->Running());
  }
  EXPECT_EQ(oneStrip->Tag, 1);
  EXPECT_EQ(Strip(oneStrip), kEnemyRight);
  EXPECT_TRUE(MotionOf(oneStrip)->Inverse);
  EXPECT_TRUE(MotionOf(oneStrip)->Running());
}

TEST_F(Motions, AMissingStripStopsTheEnemyWithoutTurningIt) {
  std::vector<std::string> errors;
  AnimationClock::Instance().SetErrorReporter([&](const std::string& m) { errors.push_back(m); });
  Rectangle* e = Enemy("x:2:3");
  // The first turn takes the second name in the list, and no picture can be loaded for it.
  e->Hint = ".\\sprites\\ennemi-droite.png;.\\sprites\\absent.png";
  Rectangle* neighbour = Enemy("x:2:3");

  // The turn falls due at event 200; the 100 events after it show that the failure is reported
  // once and not tried again, and that the neighbour is already halfway back, at 344.
  Ticks(300);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Le chargement du bitmap a échoué (.\\sprites\\absent.png).");
  EXPECT_EQ(e->Position.X, 368);  // where that run left it
  EXPECT_EQ(e->Tag, 0);
  EXPECT_EQ(Strip(e), kEnemyRight);
  EXPECT_FALSE(MotionOf(e)->Inverse);
  EXPECT_FALSE(MotionOf(e)->Running());
  EXPECT_TRUE(dynamic_cast<Animation*>(e->Child(0))->Running());  // its strip runs on
  EXPECT_FLOAT_EQ(neighbour->Position.X, 344);                    // the others carry on
  EXPECT_EQ(neighbour->Tag, 1);
}

}  // namespace
}  // namespace vorn::testing
