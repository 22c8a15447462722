// The animation clock and the animations it drives: runs and their modes,
// start and stop events, the clock's order, removal and restart during a
// clock event, float targets and sprite strips. 10 ms per clock event.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "engine/animation.h"

namespace vorn::testing {
namespace {

std::string Text(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string Join(const std::vector<std::string>& parts) {
  std::string all;
  for (const auto& p : parts) all += (all.empty() ? "" : " ") + p;
  return all;
}

class AnimationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    root.reset();
    // The clock is shared by the whole process: every test leaves it empty.
    EXPECT_EQ(clock.RunningCount(), 0u);
    clock.SetErrorReporter(nullptr);
  }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) clock.Tick();
  }

  // A one-second looping animation on its own rectangle that writes `name` into
  // `order` at every process event.
  FloatAnimation* Named(char name, std::string& order) {
    auto* ani = root->Make<Rectangle>()->Make<FloatAnimation>();
    ani->PropertyName = "position.x";
    ani->Duration = 1;
    ani->Loop = true;
    ani->OnProcess = [&order, name](Animation&) { order += name; };
    return ani;
  }

  // A rectangle whose X a float animation moves from `from` to `to`; every
  // process event logs the X, every finish event logs "F".
  FloatAnimation* Mover(float duration, float from, float to, std::vector<std::string>& log,
                        Component* parent = nullptr) {
    auto* rect = (parent ? parent : root.get())->Make<Rectangle>();
    auto* ani = rect->Make<FloatAnimation>();
    ani->PropertyName = "position.X";
    ani->Duration = duration;
    ani->StartValue = from;
    ani->StopValue = to;
    ani->OnProcess = [rect, &log](Animation&) { log.push_back(Text(rect->Position.X)); };
    ani->OnFinish = [&log](Animation&) { log.push_back("F"); };
    return ani;
  }

  AnimationClock& clock = AnimationClock::Instance();
  std::unique_ptr<Layout> root = std::make_unique<Layout>();
};

// 0.05 s runs from 0 to 5: one unit per clock event.
TEST_F(AnimationTest, RunModes) {
  struct Case {
    const char* name;
    bool loop, autoReverse, inverse;
    std::string expected;  // the start's own event, then 12 clock events
    bool runningAfter, inverseAfter;
  };
  const Case cases[] = {
      {"plain", false, false, false, "0 1 2 3 4 5 F", false, false},
      {"inverse", false, false, true, "5 4 3 2 1 0 F", false, true},
      {"loop wraps", true, false, false, "0 1 2 3 4 0 1 2 3 4 0 1 2", true, false},
      {"loop inverse wraps", true, false, true, "5 4 3 2 1 5 4 3 2 1 5 4 3", true, true},
      {"loop auto-reverse", true, true, false, "0 1 2 3 4 5 4 3 2 1 0 1 2", true, false},
      {"loop auto-reverse inverse", true, true, true, "5 4 3 2 1 0 1 2 3 4 5 4 3", true, true},
      {"auto-reverse turns once", false, true, false, "0 1 2 3 4 5 4 3 2 1 0 F", false, false},
      {"auto-reverse inverse", false, true, true, "5 4 3 2 1 0 1 2 3 4 5 F", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    auto* ani = Mover(0.05f, 0, 5, log);
    ani->Loop = c.loop;
    ani->AutoReverse = c.autoReverse;
    ani->Inverse = c.inverse;
    ani->Start();
    EXPECT_EQ(log.size(), 1u) << "the first value is applied inside Start";
    EXPECT_EQ(clock.RunningCount(), 1u);
    Ticks(12);
    EXPECT_EQ(Join(log), c.expected);
    EXPECT_EQ(ani->Running(), c.runningAfter);
    EXPECT_EQ(ani->Inverse, c.inverseAfter);
    EXPECT_EQ(clock.RunningCount(), c.runningAfter ? 1u : 0u);
    root->DestroyChild(ani->Parent());
    EXPECT_EQ(clock.RunningCount(), 0u);
  }
}

TEST_F(AnimationTest, RunEndsOnTheClockEventItsDurationSays) {
  const struct {
    float duration;
    int events;
  } cases[] = {{2.0f, 200}, {0.2f, 20}, {0.8f, 80}, {0.015f, 2}, {0.001f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    std::vector<std::string> log;
    auto* ani = Mover(c.duration, 0, 1, log);
    ani->Start();
    Ticks(c.events - 1);
    EXPECT_TRUE(ani->Running());
    clock.Tick();
    EXPECT_FALSE(ani->Running());
    EXPECT_EQ(log.back(), "F");
    EXPECT_EQ(log[log.size() - 2], "1") << "a finished run stands exactly on its stop value";
    EXPECT_NEAR(ani->CurrentTime(), c.duration, 1e-6);
  }
}

TEST_F(AnimationTest, StopJumpsToTheEndThenFinishes) {
  struct Case {
    const char* name;
    bool loop, autoReverse, inverse;
    int eventsBefore;
    std::string expectedTail;  // what Stop itself logs
    bool inverseAfter;
  };
  const Case cases[] = {
      {"forwards", false, false, false, 2, "5 F", false},
      {"inverse", false, false, true, 2, "0 F", true},
      {"looping", true, false, false, 7, "5 F", false},
      {"auto-reverse on its way back", false, true, false, 7, "5 F", false},
      {"auto-reverse inverse on its way back", false, true, true, 7, "0 F", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    auto* ani = Mover(0.05f, 0, 5, log);
    ani->Loop = c.loop;
    ani->AutoReverse = c.autoReverse;
    ani->Inverse = c.inverse;
    ani->Start();
    Ticks(c.eventsBefore);
    log.clear();
    ani->Stop();
    EXPECT_EQ(Join(log), c.expectedTail);
    EXPECT_FALSE(ani->Running());
    EXPECT_EQ(ani->Inverse, c.inverseAfter);
    EXPECT_EQ(clock.RunningCount(), 0u);
    log.clear();
    ani->Stop();  // not running: nothing
    Ticks(3);
    EXPECT_TRUE(log.empty());
    root->DestroyChild(ani->Parent());
  }
}

TEST_F(AnimationTest, TinyDurationEndsInsideStartWithoutTheClock) {
  const struct {
    float duration;
    bool inverse;
    const char* expected;
  } cases[] = {{0.0f, false, "5 F"}, {0.0009f, false, "5 F"}, {-0.0009f, false, "5 F"}, {0.0f, true, "0 F"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    std::vector<std::string> log;
    auto* ani = Mover(c.duration, 0, 5, log);
    ani->Inverse = c.inverse;
    ani->Loop = true;  // even a looping one ends at once
    ani->Start();
    EXPECT_EQ(Join(log), c.expected);
    EXPECT_FALSE(ani->Running());
    EXPECT_EQ(clock.RunningCount(), 0u);
    Ticks(2);
    EXPECT_EQ(Join(log), c.expected);
    root->DestroyChild(ani->Parent());
  }
}

TEST_F(AnimationTest, RestartRunsFromTheBeginningAndJoinsOnce) {
  std::vector<std::string> log;
  auto* ani = Mover(0.05f, 0, 5, log);
  ani->AutoReverse = true;
  ani->Start();
  Ticks(7);  // on its way back, at 3
  log.clear();
  ani->Start();
  EXPECT_EQ(Join(log), "0");
  EXPECT_FALSE(ani->Inverse) << "a restart goes the way the run began";
  EXPECT_EQ(ani->CurrentTime(), 0.0);
  EXPECT_EQ(clock.RunningCount(), 1u);
  Ticks(12);
  EXPECT_EQ(Join(log), "0 1 2 3 4 5 4 3 2 1 0 F");
}

TEST_F(AnimationTest, ClockAdvancesTheLastJoinedFirst) {
  std::string order;
  std::vector<FloatAnimation*> anims;
  for (char name : std::string("ABC")) anims.push_back(Named(name, order));
  for (auto* a : anims) a->Start();
  order.clear();
  clock.Tick();
  EXPECT_EQ(order, "CBA");
  clock.Tick(0);  // no time elapsed: nothing moves
  EXPECT_EQ(order, "CBA");
  anims[0]->Start();  // already on the clock: keeps its place
  EXPECT_EQ(clock.RunningCount(), 3u);
  order.clear();
  clock.Tick();
  EXPECT_EQ(order, "CBA");
  anims[1]->Stop();
  anims[1]->Start();  // left and joined again: now the last
  order.clear();
  clock.Tick();
  EXPECT_EQ(order, "BCA");
}

// A bonus taken from inside another animation's event is destroyed with its
// own animation, possibly before the clock reaches it in that same event.
TEST_F(AnimationTest, AnimationDestroyedDuringAClockEvent) {
  std::string order;
  std::vector<Component*> rects;
  for (char name : std::string("ABCD")) rects.push_back(Named(name, order)->Parent());
  for (auto* r : rects) static_cast<Animation*>(r->Child(0))->Start();
  // D, first in each event, destroys B (not yet reached) and itself ...
  static_cast<Animation*>(rects[3]->Child(0))->OnProcess = [&](Animation&) {
    order += 'D';
    root->DestroyChild(rects[1]);
    root->DestroyChild(rects[3]);
  };
  // ... and A, the last, destroys C, already advanced.
  static_cast<Animation*>(rects[0]->Child(0))->OnProcess = [&](Animation&) {
    order += 'A';
    root->DestroyChild(rects[2]);
  };
  order.clear();
  clock.Tick();
  EXPECT_EQ(order, "DCA");
  EXPECT_EQ(clock.RunningCount(), 1u);
  static_cast<Animation*>(rects[0]->Child(0))->OnProcess = [&order](Animation&) { order += 'A'; };
  order.clear();
  clock.Tick();
  EXPECT_EQ(order, "A");
}

// An enemy's patrol: its motion is stopped and restarted, the other way, from
// its own finish event while the clock dispatches.
TEST_F(AnimationTest, RestartFromItsOwnFinishDuringAClockEvent) {
  std::vector<std::string> event;
  auto* enemy = root->Make<Rectangle>();
  auto* motion = enemy->Make<FloatAnimation>();
  motion->PropertyName = "Position.X";
  motion->Duration = 0.05f;
  motion->StopValue = 30;
  motion->OnProcess = [&](Animation&) { event.push_back("E" + Text(enemy->Position.X)); };
  motion->OnFinish = [](Animation& a) {
    a.Inverse = !a.Inverse;
    a.Start();
  };
  auto* other = root->Make<Rectangle>()->Make<FloatAnimation>();
  other->PropertyName = "opacity";
  other->Duration = 1;
  other->Loop = true;
  other->OnProcess = [&](Animation&) { event.push_back("Z"); };
  motion->Start();
  other->Start();

  const std::vector<std::string> expected = {
      "Z E6",  "Z E12", "Z E18", "Z E24", "Z E30 E30",  // ends, turns, starts back from 30
      "E24 Z", "E18 Z", "E12 Z", "E6 Z",  "E0 E0 Z",    // restarted last: now advanced first
      "E6 Z"};
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    event.clear();
    clock.Tick();
    seen.push_back(Join(event));
    EXPECT_EQ(clock.RunningCount(), 2u);
  }
  EXPECT_EQ(seen, expected);
}

TEST_F(AnimationTest, HiddenParent) {
  std::vector<std::string> log;
  auto* ani = Mover(0.05f, 0, 5, log);
  auto* rect = static_cast<Rectangle*>(ani->Parent());
  rect->Visible = false;
  ani->Start();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(ani->Running());
  EXPECT_EQ(clock.RunningCount(), 0u);

  rect->Visible = true;
  ani->Loop = true;
  ani->Start();
  clock.Tick();
  rect->Visible = false;
  log.clear();
  clock.Tick();  // stopped at the next clock event: end value, process, finish
  EXPECT_EQ(Join(log), "5 F");
  EXPECT_FALSE(ani->Running());
  EXPECT_EQ(clock.RunningCount(), 0u);

  // Only the parent's own flag counts.
  auto* hiddenLayout = root->Make<Layout>();
  hiddenLayout->Visible = false;
  std::vector<std::string> log2;
  auto* inner = Mover(0.05f, 0, 5, log2, hiddenLayout);
  inner->Start();
  EXPECT_TRUE(inner->Running());
}

TEST_F(AnimationTest, TargetPaths) {
  const struct {
    const char* path;
    bool runs;
    bool writes;
  } cases[] = {
      {"position.X", true, true}, {"POSITION.x", true, true},          {"tag", true, false},
      {"visible", true, false},   {"fill.Bitmap.bitmap", true, false}, {"position.Z", false, false},
      {"", false, false},         {"position", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto* rect = root->Make<Rectangle>();
    rect->Position.X = 7;
    auto* ani = rect->Make<FloatAnimation>();
    ani->PropertyName = c.path;
    ani->Duration = 0.05f;
    ani->StartValue = 1;
    ani->StopValue = 2;
    int processed = 0;
    ani->OnProcess = [&processed](Animation&) { ++processed; };
    ani->Start();
    EXPECT_EQ(ani->Running(), c.runs);
    EXPECT_EQ(processed, c.runs ? 1 : 0);
    EXPECT_EQ(rect->Position.X, c.writes ? 1.0f : 7.0f);
    Ticks(5);
    EXPECT_EQ(rect->Position.X, c.writes ? 2.0f : 7.0f);
    root->DestroyChild(rect);
  }
  FloatAnimation orphan;  // no parent: nothing to move
  orphan.PropertyName = "position.x";
  orphan.Start();
  EXPECT_FALSE(orphan.Running());
}

// A one-row strip whose frame i is filled with colour `base + i`.
Bitmap Strip(int frameWidth, int frames, int height, Pixel base) {
  Bitmap strip(frameWidth * frames, height);
  for (int x = 0; x < strip.Width(); ++x)
    for (int y = 0; y < height; ++y) strip.Set(x, y, base + static_cast<Pixel>(x / frameWidth));
  return strip;
}

// The frame shown, or -1 when the picture is not one plain frame of the strip.
int ShownFrame(const Bitmap& shown, int width, int height, Pixel base) {
  if (shown.Width() != width || shown.Height() != height) return -1;
  const Pixel p = shown.At(0, 0);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (shown.At(x, y) != p) return -1;
  return static_cast<int>(p - base);
}

TEST_F(AnimationTest, SpriteStripFrames) {
  constexpr Pixel kFirst = 0xFF000010, kSecond = 0xFF000020;
  auto* rect = root->Make<Rectangle>();
  auto* ani = rect->Make<BitmapListAnimation>();
  ani->PropertyName = "fill.Bitmap.bitmap";
  ani->Duration = 0.8f;
  ani->Loop = true;
  ani->AnimationBitmap = Strip(33, 4, 32, kFirst);  // 132 x 32
  ani->AnimationCount = 4;
  ani->Start();
  EXPECT_EQ(ShownFrame(rect->Fill.Bitmap, 33, 32, kFirst), 0) << "frame 0 at once";

  const struct {
    int event;
    int frame;
  } steps[] = {{19, 0}, {20, 1}, {39, 1}, {40, 2}, {70, 3}};
  int done = 0;
  for (const auto& s : steps) {
    Ticks(s.event - done);
    done = s.event;
    EXPECT_EQ(ShownFrame(rect->Fill.Bitmap, 33, 32, kFirst), s.frame) << "after " << s.event << " events";
  }
  // A six-frame strip, given mid-run: shown from the next update, same time.
  ani->AnimationBitmap = Strip(20, 6, 32, kSecond);
  ani->AnimationCount = 6;
  EXPECT_EQ(ShownFrame(rect->Fill.Bitmap, 33, 32, kFirst), 3);
  clock.Tick();
  EXPECT_NEAR(ani->CurrentTime(), 0.71, 1e-12);
  EXPECT_EQ(ShownFrame(rect->Fill.Bitmap, 20, 32, kSecond), 5);
  Ticks(9);  // 0.8 s: the cycle starts again
  EXPECT_EQ(ShownFrame(rect->Fill.Bitmap, 20, 32, kSecond), 0);
}

TEST_F(AnimationTest, SpriteStripEdgeCases) {
  constexpr Pixel kBase = 0xFF000040;
  auto* rect = root->Make<Rectangle>();
  auto* ani = rect->Make<BitmapListAnimation>();
  ani->PropertyName = "fill.bitmap.bitmap";
  ani->Duration = 0.04f;

  // A run that ends shows the last frame, not one past it; an uneven strip
  // width drops the leftover columns.
  Bitmap uneven = Strip(32, 4, 8, kBase);
  uneven.SetSize(130, 8);
  uneven.CopyRect(Strip(32, 4, 8, kBase), 0, 0, 128, 8, 0, 0);
  ani->AnimationBitmap = uneven;
  ani->AnimationCount = 4;
  ani->Start();
  Ticks(4);
  EXPECT_FALSE(ani->Running());
  EXPECT_EQ(ShownFrame(rect->Fill.Bitmap, 32, 8, kBase), 3);

  // No frames, an empty strip, or more frames than columns: nothing is written.
  const Bitmap before = rect->Fill.Bitmap;
  const struct {
    int count;
    Bitmap strip;
  } cases[] = {{0, Strip(32, 4, 8, kBase)}, {-2, Strip(32, 4, 8, kBase)}, {4, Bitmap()}, {200, Strip(32, 4, 8, kBase)}};
  for (const auto& c : cases) {
    ani->AnimationCount = c.count;
    ani->AnimationBitmap = c.strip;
    ani->Start();
    Ticks(2);
    EXPECT_EQ(rect->Fill.Bitmap, before) << c.count;
  }
  Ticks(5);
}

// The game loop: a looping 0.2 s animation of the form's "tag".
TEST_F(AnimationTest, GameLoopPattern) {
  auto form = std::make_unique<Form>();
  auto* loop = form->Make<FloatAnimation>();
  loop->PropertyName = "tag";
  loop->Duration = 0.2f;
  loop->Loop = true;
  loop->StopValue = 1;
  int ticks = 0, finishes = 0;
  loop->OnProcess = [&ticks](Animation&) { ++ticks; };
  loop->OnFinish = [&finishes](Animation&) { ++finishes; };

  loop->Start();
  EXPECT_EQ(ticks, 1);
  Ticks(45);  // across two wraps
  EXPECT_EQ(ticks, 46);
  clock.Tick(0);
  EXPECT_EQ(ticks, 46);
  clock.Tick(35'000);  // a late clock event is still one tick
  EXPECT_EQ(ticks, 47);
  EXPECT_EQ(finishes, 0);
  loop->Stop();
  EXPECT_EQ(ticks, 48);
  EXPECT_EQ(finishes, 1);
  Ticks(5);
  EXPECT_EQ(ticks, 48);
  loop->Start();
  EXPECT_EQ(ticks, 49);
  EXPECT_EQ(form->Tag, 0) << "the animated value is never written";
  form.reset();
}

TEST_F(AnimationTest, ErrorInAnEventIsReportedAndTheClockGoesOn) {
  std::vector<std::string> reported;
  clock.SetErrorReporter([&reported](const std::string& m) { reported.push_back(m); });
  std::string order;
  auto* later = root->Make<Rectangle>()->Make<FloatAnimation>();
  auto* thrower = root->Make<Rectangle>()->Make<FloatAnimation>();
  for (auto* a : {later, thrower}) {
    a->PropertyName = "position.x";
    a->Duration = 0.03f;
  }
  later->Loop = true;
  later->OnProcess = [&order](Animation&) { order += 'L'; };
  bool fail = false;
  thrower->OnProcess = [&](Animation&) {
    order += 'T';
    if (fail) throw EVornError("Le chargement du bitmap a échoué (.\\sprites\\x.png).");
  };
  later->Start();
  thrower->Start();
  fail = true;
  order.clear();
  clock.Tick();
  EXPECT_EQ(order, "T") << "the rest of the event is dropped";
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], "Le chargement du bitmap a échoué (.\\sprites\\x.png).");
  clock.Tick();
  clock.Tick();  // the thrower's last event fails too: it must still leave the clock
  EXPECT_EQ(reported.size(), 3u);
  EXPECT_FALSE(thrower->Running());
  EXPECT_EQ(clock.RunningCount(), 1u);
  order.clear();
  clock.Tick();
  EXPECT_EQ(order, "L") << "the others carry on at the next event";

  // The default report goes to standard error.
  clock.SetErrorReporter(nullptr);
  thrower->OnFinish = [](Animation&) { throw EVornError("boom"); };
  fail = false;
  thrower->Start();
  ::testing::internal::CaptureStderr();
  Ticks(3);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Erreur d'application: boom\n");
  EXPECT_EQ(clock.RunningCount(), 1u);
}

// A zero-length motion restarted from its own finish event (an enemy with a
// zero-second patrol) would recurse for ever; it turns once per clock event.
TEST_F(AnimationTest, ZeroLengthRestartFromItsFinishWaitsForTheClock) {
  std::vector<std::string> log;
  auto* ani = Mover(0, 0, 5, log);
  ani->OnFinish = [&log](Animation& a) {
    log.push_back("F");
    a.Inverse = !a.Inverse;
    a.Start();
  };
  ani->Start();
  EXPECT_EQ(Join(log), "5 F");
  EXPECT_TRUE(ani->Running());
  clock.Tick();
  EXPECT_EQ(Join(log), "5 F 0 F");
  clock.Tick();
  EXPECT_EQ(Join(log), "5 F 0 F 5 F");
  ani->OnFinish = nullptr;
  ani->Stop();
  EXPECT_EQ(clock.RunningCount(), 0u);
}

// Handlers that stop or restart their own animation from inside a process
// event leave it in one consistent state, with one finish at most.
TEST_F(AnimationTest, StopOrRestartFromItsOwnProcessEvent) {
  std::vector<std::string> log;
  auto* ani = Mover(0.05f, 0, 5, log);
  int calls = 0;
  auto* rect = static_cast<Rectangle*>(ani->Parent());
  ani->OnProcess = [&](Animation& a) {
    log.push_back(Text(rect->Position.X));
    if (++calls == 3) a.Stop();
  };
  ani->Start();
  Ticks(4);
  EXPECT_EQ(Join(log), "0 1 2 5 F");
  EXPECT_FALSE(ani->Running());
  EXPECT_EQ(clock.RunningCount(), 0u);

  // Stopped from the process event fired inside Start: never joins.
  log.clear();
  calls = 2;
  ani->Start();
  EXPECT_EQ(Join(log), "0 5 F");
  EXPECT_FALSE(ani->Running());
  EXPECT_EQ(clock.RunningCount(), 0u);
}

}  // namespace
}  // namespace vorn::testing
