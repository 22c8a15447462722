// The index that lets contacts (and the compositor) look only at nearby
// children: over many generated levels it must give what visiting every child
// gives, in the same order, with the same effects.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/child_index.h"
#include "form/state_file.h"
#include "game_fixture.h"

namespace vorn::testing {
namespace {

// The plain scan's first test for a platform: its span meets [a, b].
bool Meets(const Control& c, double a, double b) { return c.Position.X <= b && a <= double{c.Position.X} + c.Width; }

ChildExtent SpanOf(const Component& child) {
  const auto* c = dynamic_cast<const Control*>(&child);
  if (!c) return ChildExtent::Never();
  if (AnimatesAnyOf(*c, {"position.x", "width"})) return ChildExtent::Always();
  return ChildExtent::Span(c->Position.X, double{c->Position.X} + c->Width);
}

TEST(ChildIndex, GivesEveryChildThePlainScanWouldTakeInChildOrder) {
  std::mt19937 rng(2024);
  auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  for (int level = 0; level < 200; ++level) {
    Rectangle container;
    const int count = std::uniform_int_distribution<int>(0, 400)(rng);
    std::vector<Control*> moving;
    for (int i = 0; i < count; ++i) {
      if (i % 37 == 5) {
        container.Make<FloatAnimation>();  // not a control: never taken
        continue;
      }
      auto* r = container.Make<Rectangle>();
      r->Position = {static_cast<float>(uniform(-500, 20000)), static_cast<float>(uniform(0, 224))};
      // Mostly tiles, some long ground pieces, a few empty or inverted boxes.
      const double kind = uniform(0, 1);
      r->Width = static_cast<float>(kind < 0.8 ? uniform(8, 96) : kind < 0.95 ? uniform(100, 30000) : uniform(-40, 0));
      if (uniform(0, 1) < 0.1) {
        auto* motion = r->Make<FloatAnimation>();
        motion->PropertyName = uniform(0, 1) < 0.8 ? "Position.X" : "width";
        moving.push_back(r);
      } else if (uniform(0, 1) < 0.1) {
        r->Make<FloatAnimation>()->PropertyName = "position.Y";  // rises: no sideways change
      }
    }
    ChildIndex index;
    for (int query = 0; query < 60; ++query) {
      // Moving children go anywhere between looks; the list itself changes now and then.
      for (Control* m : moving) m->Position.X = static_cast<float>(uniform(-1000, 21000));
      if (query % 20 == 19 && container.ChildCount() > 2) {
        auto* last = container.Child(container.ChildCount() - 1);
        if (std::find(moving.begin(), moving.end(), last) == moving.end()) container.DestroyChild(last);
        container.Child(0)->BringToFront();
      }
      const double a = uniform(-600, 20500);
      const double b = a + (uniform(0, 1) < 0.9 ? uniform(0, 40) : uniform(-20, 2000));
      const double lo = std::min(a, b);
      const double hi = std::max(a, b);
      std::vector<Component*> expected;
      for (std::size_t i = 0; i < container.ChildCount(); ++i) {
        auto* c = dynamic_cast<Control*>(container.Child(i));
        if (c && Meets(*c, lo, hi)) expected.push_back(c);
      }
      std::vector<Component*> taken;
      for (Component* c : index.Query(container, lo, hi, SpanOf)) {
        auto* control = dynamic_cast<Control*>(c);
        if (control && Meets(*control, lo, hi)) taken.push_back(c);
      }
      ASSERT_EQ(taken, expected) << "level " << level << ", look " << query;
    }
  }
}

// A generated level: platform kinds with every kind of motion, and platforms,
// bonuses and enemies scattered over a long field.
LevelText GeneratedLevel(std::mt19937& rng) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char* const motions[] = {"",
                                 "",
                                 "x:2:3:sinusoidal:inout:loop:autoreverse",
                                 "x:1:-2:linear:in:loop:autoreverse",
                                 "y:2:-3:quadratic:out:loop:autoreverse",
                                 "r:3:360:linear:in:loop",
                                 "o:2:1:linear:in:loop:autoreverse",
                                 "x:0:4"};
  LevelText level;
  level.width = "300";
  level.plateformElement = "[";
  level.plateformElement += R"({"image":"0:1","style":2,"animation":""})";  // the ground
  for (int kind = 1; kind < 6; ++kind) {
    level.plateformElement += R"(,{"image":"0:1","style":)" + std::to_string(pick(0, 2)) + R"(,"animation":")" +
                              motions[pick(0, 7)] + R"("})";
  }
  level.plateformElement += "]";
  // Ground the player starts on, with gaps, then platforms anywhere.
  level.plateformes = "0:9:0";
  for (int col = 2; col < 300; col += 2)
    if (pick(0, 9) != 0) level.plateformes += ";0:9:" + std::to_string(col);
  for (int i = 0, n = pick(40, 300); i < n; ++i)
    level.plateformes +=
        ";" + std::to_string(pick(0, 5)) + ":" + std::to_string(pick(3, 13)) + ":" + std::to_string(pick(0, 299));
  for (int i = 0, n = pick(0, 30); i < n; ++i)
    level.bonus += (i ? ";" : "") + std::to_string(pick(0, 1)) + ":" + std::to_string(pick(3, 12)) + ":" +
                   std::to_string(pick(0, 299));
  level.ennemiElement =
      R"([{"image1":"ennemi.png","image2":"ennemi-gauche.png","count":2,"duration":0.5,"deplacement":"x:1:3:linear:in"}])";
  for (int i = 0, n = pick(0, 10); i < n; ++i)
    level.ennemis +=
        (i ? ";" : "") + std::string("0:") + std::to_string(pick(4, 12)) + ":" + std::to_string(pick(2, 299));
  return level;
}

// Makes every still child of `container` one the index visits at every look,
// as the plain scan does: a motion that is never started, on its width.
void VisitEveryTime(Rectangle* container) {
  for (std::size_t i = 0; i < container->ChildCount(); ++i) {
    auto* r = dynamic_cast<Rectangle*>(container->Child(i));
    if (!r || AnimatesAnyOf(*r, {"position.x", "width"})) continue;
    r->Make<FloatAnimation>()->PropertyName = "width";
  }
  // The form has looked once already, at its start: make the index look again.
  container->DestroyChild(container->Make<Layout>());
}

TEST(ContactIndex, GeneratedLevelsPlayTheSameAsVisitingEveryChild) {
  std::mt19937 rng(77);
  for (int round = 0; round < 12; ++round) {
    const LevelText level = GeneratedLevel(rng);
    // The scanned game also keeps every animation awake: far-away sleep must not show either.
    Game indexed(level);
    Game scanned(level, nullptr, false);
    VisitEveryTime(scanned->recPlateforme);
    VisitEveryTime(scanned->recBonus);
    VisitEveryTime(scanned->recEnnemi);
    const char16_t keys[] = {u'd', u'd', u'd', u'd', u'q', u' ', u' ', u's'};
    for (int tick = 1; tick <= 1500; ++tick) {
      indexed.nowMs += 10;
      scanned.nowMs += 10;
      AnimationClock::Instance().Tick();  // one clock event for both games
      if (tick % 15 == 0) {
        const char16_t key = keys[std::uniform_int_distribution<int>(0, 7)(rng)];
        const bool down = std::uniform_int_distribution<int>(0, 2)(rng) != 0;
        for (Game* g : {&indexed, &scanned}) {
          if (down)
            (*g)->KeyDown(0, key);
          else
            (*g)->KeyUp(0, key);
        }
      }
      if (tick % 100 == 0) {
        ASSERT_EQ(DescribeState(*indexed, tick), DescribeState(*scanned, tick))
            << "level " << round << ", tick " << tick;
      }
    }
  }
}

}  // namespace
}  // namespace vorn::testing
