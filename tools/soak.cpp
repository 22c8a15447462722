// The soak's games: a bot or a tape drives the form on the virtual clock, the
// keys it delivered become a tape, and that tape is played again.
#include "soak.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <vector>

#include "app/tape.h"
#include "base/errors.h"
#include "engine/animation.h"
#include "form/game_form.h"
#include "form/state_file.h"
#include "platform/keys.h"

namespace vorn::soak {

namespace {

TapeEvent Char(std::int64_t tick, bool down, char16_t c) { return {tick, down, 0, c}; }

// Where the player is along the level, 0 at the start and 1 at the end.
double Progress(const TForm1& form) {
  if (form.tailleNiveau <= 0) return 0;
  return (static_cast<double>(form.joueur->Position.X) - form.layNiveau->Position.X) /
         static_cast<double>(form.tailleNiveau);
}

bool Ended(const TForm1& form) { return !form.layZoneJeu->Visible; }

// No platform to stand on a few pixels ahead of the player's feet.
bool GapAhead(const TForm1& form, std::initializer_list<double> distances = {12.0, 24.0}) {
  const double x = static_cast<double>(form.joueur->Position.X) - form.layNiveau->Position.X;
  const double feet = static_cast<double>(form.joueur->Position.Y) + form.joueur->Height;
  const double w = form.joueur->Width;
  for (const double ahead : distances) {
    bool ground = false;
    for (std::size_t i = 0; i < form.recPlateforme->ChildCount() && !ground; ++i) {
      const auto* p = dynamic_cast<const Rectangle*>(form.recPlateforme->Child(i));
      if (!p || (p->Tag != 1 && p->Tag != 2) || !(p->Opacity() > 0.1)) continue;
      ground = p->Position.X <= x + ahead + w - 6 && x + ahead + 6 <= p->Position.X + p->Width &&
               p->Position.Y >= feet - 8 && p->Position.Y <= feet + 48;
    }
    if (!ground) return true;
  }
  return false;
}

// Somewhere to land within a jump: a platform top a little above or below the
// feet, between one and three player widths ahead.
bool LandingAhead(const TForm1& form) {
  const double x = static_cast<double>(form.joueur->Position.X) - form.layNiveau->Position.X;
  const double feet = static_cast<double>(form.joueur->Position.Y) + form.joueur->Height;
  for (std::size_t i = 0; i < form.recPlateforme->ChildCount(); ++i) {
    const auto* p = dynamic_cast<const Rectangle*>(form.recPlateforme->Child(i));
    if (!p || (p->Tag != 1 && p->Tag != 2) || !(p->Opacity() > 0.1)) continue;
    if (p->Position.X + p->Width >= x + 40 && p->Position.X <= x + 84 && p->Position.Y >= feet - 40 &&
        p->Position.Y <= feet + 40) {
      return true;
    }
  }
  return false;
}

// An enemy just ahead, near the player's height.
bool EnemyAhead(const TForm1& form) {
  for (std::size_t i = 0; i < form.recEnnemi->ChildCount(); ++i) {
    const auto* enemy = dynamic_cast<const Rectangle*>(form.recEnnemi->Child(i));
    if (!enemy) continue;
    const double ahead = enemy->Position.X + form.layNiveau->Position.X - form.joueur->Position.X;
    const double dy = enemy->Position.Y - form.joueur->Position.Y;
    if (ahead > 4 && ahead < 28 && dy > -48 && dy < 40) return true;
  }
  return false;
}

// Decides the keys of one tick from what it sees of the form.
using Driver = std::function<void(TForm1& form, std::int64_t tick, std::vector<TapeEvent>& out)>;

struct Game {
  std::string state;
  std::int64_t ticks = 0;
  double bestProgress = 0;
  bool won = false;
  bool lost = false;
  std::vector<TapeEvent> delivered;
};

Game Play(std::uint32_t seed, std::int64_t maxTicks, const Driver& driver, bool stopAtEnd, bool parkFar) {
  std::int64_t now = 0;
  FormEnvironment environment{[&now] { return now; }, seed};
  environment.parkFarAnimations = parkFar;
  auto form = TForm1::Create(std::move(environment));
  Game game;
  std::vector<TapeEvent> events;
  auto deliver = [&](std::int64_t tick) {
    events.clear();
    driver(*form, tick, events);
    for (TapeEvent& e : events) {
      e.tick = tick;
      if (e.down)
        form->KeyDown(e.key, e.keyChar);
      else
        form->KeyUp(e.key, e.keyChar);
      game.delivered.push_back(e);
    }
  };
  deliver(0);
  std::int64_t t = 0;
  while (t < maxTicks && !(stopAtEnd && Ended(*form))) {
    ++t;
    now = t * kClockPeriodUs / 1000;
    AnimationClock::Instance().Tick();
    deliver(t);
    game.bestProgress = std::max(game.bestProgress, Progress(*form));
  }
  game.ticks = t;
  game.won = Ended(*form) && form->nbVie > 0;
  game.lost = Ended(*form) && form->nbVie <= 0;
  game.state = DescribeState(*form, t);
  return game;
}

// Replays a tape, as the headless runner does: the events of tick T after the T-th clock event.
Driver FromTape(const Tape& tape) {
  auto next = std::make_shared<std::size_t>(0);
  return [tape, next](TForm1&, std::int64_t tick, std::vector<TapeEvent>& out) {
    for (; *next < tape.events.size() && tape.events[*next].tick <= tick; ++*next) out.push_back(tape.events[*next]);
  };
}

// Holds right, jumps over what is ahead, now and then backs off: enough to
// reach the end of the level now and then, and to lose in many ways.
Driver Bot(std::uint32_t seed) {
  struct Mind {
    std::mt19937 random;
    std::int64_t jumpUntil = -1;  // space held until this tick
    std::int64_t backUntil = -1;  // running left until this tick
    std::int64_t lastMove = 0;
    double lastX = -1e9;
    std::int64_t waitingSince = 0;
    bool waiting = false;
  };
  auto mind = std::make_shared<Mind>();
  mind->random.seed(seed);
  return [mind](TForm1& form, std::int64_t tick, std::vector<TapeEvent>& out) {
    Mind& m = *mind;
    std::uniform_real_distribution<double> chance(0, 1);
    const double x = static_cast<double>(form.joueur->Position.X) - form.layNiveau->Position.X;
    if (x > m.lastX + 0.5) m.lastMove = tick;
    m.lastX = x;
    if (tick == m.jumpUntil) out.push_back(Char(tick, false, u' '));
    if (tick == m.backUntil) out.push_back({tick, false, kKeyLeft, 0});

    // At the edge of a gap with nothing to land on within reach, wait for a
    // moving platform to come (and give up waiting after a while).
    const bool onGround = form.enCollision;
    const bool gap = onGround && GapAhead(form);
    const bool wait = gap && !LandingAhead(form) && tick - m.waitingSince < 600;
    if (!gap) m.waitingSince = tick;
    if (wait && !m.waiting) out.push_back(Char(tick, false, u'd'));
    m.waiting = wait;

    if (tick > m.backUntil && !wait) {
      if (tick % 3 == 0) out.push_back(Char(tick, true, u'd'));  // a held key repeats
      // At the far end without every gem, or on a whim: back off for a while.
      const bool end = Progress(form) > 1.0;
      if (end || chance(m.random) < 0.002) {
        out.push_back(Char(tick, false, u'd'));
        out.push_back({tick, true, kKeyLeft, 0});
        m.backUntil = tick + 5 + static_cast<std::int64_t>(m.random() % (end ? 600 : 40));
      }
    }
    if (tick > m.jumpUntil && onGround && !wait) {
      // A jump on a whim never starts just before a gap, where it would fall short.
      const bool whim = chance(m.random) < 0.01 && !GapAhead(form, {36.0, 48.0, 60.0, 72.0, 84.0, 96.0});
      const bool jump = whim || tick - m.lastMove > 15 || gap || EnemyAhead(form);
      if (jump) {
        out.push_back(Char(tick, true, u' '));
        m.jumpUntil = tick + 2 + static_cast<std::int64_t>(m.random() % 16);
      }
    }
  };
}

Tape Mutate(Tape tape, std::mt19937& random) {
  static const TapeEvent kKeys[] = {Char(0, true, u'd'), Char(0, true, u'q'),    Char(0, true, u' '),
                                    Char(0, true, u's'), {0, true, kKeyLeft, 0}, {0, true, kKeyRight, 0}};
  const std::int64_t end = tape.events.empty() ? 1000 : tape.events.back().tick + 200;
  const int changes = 1 + static_cast<int>(random() % 6);
  for (int c = 0; c < changes; ++c) {
    auto& ev = tape.events;
    const std::size_t at = ev.empty() ? 0 : random() % ev.size();
    switch (random() % 3) {
      case 0:
        if (!ev.empty()) ev.erase(ev.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 1:
        if (!ev.empty())
          ev[at].tick = std::max<std::int64_t>(0, ev[at].tick + static_cast<std::int64_t>(random() % 61) - 30);
        break;
      default: {
        TapeEvent e = kKeys[random() % std::size(kKeys)];
        e.tick = static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(end));
        e.down = random() % 2 == 0;
        ev.push_back(e);
      }
    }
    std::stable_sort(tape.events.begin(), tape.events.end(),
                     [](const TapeEvent& a, const TapeEvent& b) { return a.tick < b.tick; });
  }
  return tape;
}

std::string TapeText(std::uint32_t seed, const std::vector<TapeEvent>& events) {
  std::string text = "seed " + std::to_string(seed) + "\n";
  for (const TapeEvent& e : events) text += TapeLine(e) + "\n";
  return text;
}

}  // namespace

Figures Run(const Options& options) {
  Tape won;
  if (options.mutantRuns > 0) won = ReadTapeFile(options.wonTape);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(options.dataFolder);
  struct Back {
    std::filesystem::path to;
    ~Back() { std::filesystem::current_path(to); }
  } back{previous};
  std::mt19937 random(options.seed);

  Figures figures;
  const int games = options.botRuns + options.mutantRuns;
  for (int g = 0; g < games; ++g) {
    const bool bot = g < options.botRuns;
    const std::uint32_t seed = bot ? static_cast<std::uint32_t>(g + 1) : won.seed.value_or(1);
    const Game first = Play(seed, options.maxTicks, bot ? Bot(seed) : FromTape(Mutate(won, random)), true, true);

    // The tape as the program would write it, read back and played again with
    // every animation awake: the far-away ones' sleep must not show either.
    const Tape tape = ParseTape(TapeText(seed, first.delivered));
    const Game again = Play(tape.seed.value_or(0), first.ticks, FromTape(tape), false, false);

    ++figures.games;
    figures.ticksPlayed += first.ticks;
    figures.ticksReplayed += again.ticks;
    if (again.state == first.state)
      ++figures.replaysIdentical;
    else if (figures.firstMismatch.empty())
      figures.firstMismatch = "game " + std::to_string(g) + ":\n" + first.state + "\n" + again.state;
    if (first.bestProgress > 0.5) ++figures.pastMiddle;
    if (first.won) ++figures.won;
    if (first.lost) ++figures.lost;
    if (options.verbose) {
      std::cout << (bot ? "bot " : "mutant ") << g << ": " << first.ticks << " ticks, "
                << static_cast<int>(first.bestProgress * 100) << " % of the level, "
                << (first.won    ? "won"
                    : first.lost ? "lost"
                                 : "not over")
                << (again.state == first.state ? ", replay identical" : ", REPLAY DIFFERS") << std::endl;
    }
  }
  return figures;
}

}  // namespace vorn::soak
