// The tape search. Every game of the beam stands at the same clock event; each
// is tried with every move, the tries are judged (lives, gems, distance to the
// next gem or to the finish), and the best of them, one per small patch of the
// level, make the next beam. The games the beam shares from the start are
// played once, in a checkpoint game that this process holds; a try is a child
// process forked from it that plays only what follows.
#include "tape_search.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_set>

#include "app/runner.h"
#include "app/session.h"
#include "base/errors.h"
#include "base/runtime.h"
#include "engine/play_field.h"
#include "form/game_form.h"

namespace vorn::tapesearch {

namespace {

constexpr std::uint16_t kLeftKey = 37, kRightKey = 39;
constexpr std::int64_t kRepeatTicks = 3;           // a held key's auto-repeat, as in the committed tapes
constexpr std::int64_t kJumpHoldTicks = 4;         // the space bar is held this long
constexpr double kFieldBottom = kPlayFieldHeight;  // a player whose top is below the play field is gone
constexpr double kPatch = 8;                       // the beam keeps one game per patch of 8 x 8 pixels
constexpr double kLifeWorth = 1e9, kGemWorth = 1e6, kHitCost = 48;

// Counts what the search cares about among the game's events.
class Tally : public GameEventListener {
 public:
  void OnGameEvent(GameEvent event) override {
    if (event == GameEvent::ShieldUsed) ++hits;
  }
  std::int32_t hits = 0;
};

TapeEvent RunKey(std::int64_t tick, bool down, Run run) {
  return {tick, down, run == Run::kLeft ? kLeftKey : kRightKey, 0};
}

// Writes the key events of moves, one move after the other.
class KeyWriter {
 public:
  explicit KeyWriter(int moveTicks) : moveTicks_(moveTicks) {}

  void Write(Move move, std::vector<TapeEvent>& out) {
    const std::int64_t start = moves_ * moveTicks_;
    ++moves_;
    for (std::int64_t t = start; t < start + moveTicks_; ++t) {
      if (t == start && move.run != held_) {
        if (held_ != Run::kStay) out.push_back(RunKey(t, false, held_));
        if (move.run != Run::kStay) out.push_back(RunKey(t, true, move.run));
        held_ = move.run;
        pressedAt_ = t;
      } else if (held_ != Run::kStay && (t - pressedAt_) % kRepeatTicks == 0) {
        out.push_back(RunKey(t, true, held_));
      }
      if (move.jump && t == start) out.push_back({t, true, 0, u' '});
      if (move.jump && t == start + kJumpHoldTicks) out.push_back({t, false, 0, u' '});
    }
  }

 private:
  std::int64_t moveTicks_;
  std::int64_t moves_ = 0;
  Run held_ = Run::kStay;
  std::int64_t pressedAt_ = 0;
};

// One game on the virtual clock, fed key events at clock-event boundaries as
// the headless runner feeds a tape.
class Game {
 public:
  Game(const std::string& levelPath, std::uint32_t seed)
      : session_(FormEnvironment{nullptr, seed, levelPath, &tally_, true}) {}

  bool Over() const { return !session_.Form().layZoneJeu->Visible; }

  // Delivers `events` from `next` on, each after the clock event it names, and
  // plays up to clock event `endTick` (the events of `endTick` itself are not
  // delivered); stops early when the game is over.
  void PlayTo(const std::vector<TapeEvent>& events, std::size_t& next, std::int64_t endTick) {
    for (;;) {
      for (; next < events.size() && events[next].tick < endTick && events[next].tick <= session_.Ticks(); ++next)
        session_.Deliver(events[next]);
      if (session_.Ticks() >= endTick || Over()) return;
      session_.ClockEvent();
      if (endedAt_ < 0 && Over()) endedAt_ = session_.Ticks();
    }
  }

  Outcome Observe() const {
    const TForm1& f = session_.Form();
    Outcome o;
    o.valid = true;
    o.tick = session_.Ticks();
    o.endedAtTick = endedAt_;
    o.lost = f.nbVie <= 0;
    o.won = Over() && !o.lost;
    o.gems = f.nbPierre;
    o.gemsMax = f.nbPierreMax;
    o.cherries = f.nbCerise;
    o.lives = f.nbVie;
    o.hits = tally_.hits;
    o.bonusLeft = static_cast<std::int32_t>(f.recBonus->ChildCount());
    o.layX = f.layNiveau->Position.X;
    o.playerX = f.joueur->Position.X;
    o.x = double{o.playerX} - double{o.layX};
    o.y = f.joueur->Position.Y;
    o.speedX = f.vitesseX;
    o.speedY = f.vitesseY;
    o.carriedFrom = f.oldPlateformePosX;
    o.onGround = f.enCollision;
    o.jumping = f.toucheSauter;
    o.facingLeft = f.direction == TDirection::gauche;
    const double width = static_cast<double>(f.tailleNiveau);
    const bool atRightEnd = !(double{o.layX} > -width);
    o.atLevelEnd = !(o.layX < 0) || atRightEnd;
    o.tileSize = f.TileSize;

    // The leftmost gem left, as the contact test sees it: the player's left
    // edge within the gem's width, its top less than half its height above.
    const double half = std::trunc(f.joueur->Height / 2);
    const Rectangle* gem = nullptr;
    for (std::size_t i = 0; i < f.recBonus->ChildCount(); ++i) {
      const auto* b = dynamic_cast<const Rectangle*>(f.recBonus->Child(i));
      if (b && b->Tag == 1 && (!gem || b->Position.X < gem->Position.X)) gem = b;
    }
    if (gem) {
      const double left = gem->Position.X, right = left + gem->Width;
      const double top = gem->Position.Y - half + 1, bottom = gem->Position.Y + gem->Height - 1;
      o.targetDistance = std::max({0.0, left - o.x, o.x - right}) + std::max({0.0, top - o.y, o.y - bottom});
      o.gemX = left;
      o.gemY = gem->Position.Y;
    } else {
      const double finish = static_cast<double>(f.TileSize) * 20 + 1;
      o.targetDistance = atRightEnd ? std::max(0.0, finish - o.playerX) : width + finish - o.x;
    }
    return o;
  }

 private:
  Tally tally_;  // before the session: the form tells it from its first tick
  GameSession session_;
  std::int64_t endedAt_ = -1;
};

struct Entry {
  std::vector<Move> moves;
  Outcome outcome;
  std::int32_t presses = 0;  // run-key changes and jumps: fewer reads more like a person playing
};

struct Try {
  std::size_t parent;
  Move move;
};

std::string LevelOf(const Options& options) {
  return options.levelPath.empty() ? vorn::DefaultLevelName() : options.levelPath;
}

// Plays the tries of one move of the beam.
class Player {
 public:
  virtual ~Player() = default;
  virtual Outcome Start() = 0;
  // `out[i]` is the outcome of tries[i]; tries of one parent are contiguous.
  virtual void Play(const std::vector<Entry>& beam, const std::vector<Try>& tries, std::vector<Outcome>& out) = 0;
  // Every game of the beam from now on begins with `prefix`.
  virtual void Share(const std::vector<Move>& /*prefix*/, std::size_t /*length*/) {}
};

// Every try replayed from a fresh game in this process: slow, simple, and the
// reference the forked player must agree with.
class ReplayPlayer : public Player {
 public:
  explicit ReplayPlayer(const Options& options) : options_(options), level_(LevelOf(options)) {}
  Outcome Start() override { return Game(level_, options_.seed).Observe(); }
  void Play(const std::vector<Entry>& beam, const std::vector<Try>& tries, std::vector<Outcome>& out) override {
    out.assign(tries.size(), Outcome{});
    for (std::size_t i = 0; i < tries.size(); ++i) {
      std::vector<Move> moves = beam[tries[i].parent].moves;
      moves.push_back(tries[i].move);
      Game game(level_, options_.seed);
      std::size_t next = 0;
      game.PlayTo(EventsOf(moves, options_.moveTicks), next,
                  static_cast<std::int64_t>(moves.size()) * options_.moveTicks);
      out[i] = game.Observe();
    }
  }

 private:
  const Options& options_;
  std::string level_;
};

// Shared memory for the outcomes the children write.
class Slots {
 public:
  explicit Slots(std::size_t count) : count_(count) {
    static_assert(std::is_trivially_copyable_v<Outcome>);
    if (count_ == 0) return;
    void* p = mmap(nullptr, count_ * sizeof(Outcome), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw EVornError(std::string("tape search: no shared memory: ") + std::strerror(errno));
    slots_ = static_cast<Outcome*>(p);  // zero pages: every outcome starts invalid
  }
  ~Slots() {
    if (slots_) munmap(slots_, count_ * sizeof(Outcome));
  }
  Slots(const Slots&) = delete;
  Slots& operator=(const Slots&) = delete;
  Outcome& operator[](std::size_t i) { return slots_[i]; }

 private:
  std::size_t count_;
  Outcome* slots_ = nullptr;
};

// The tries played in children forked from a checkpoint game, which stands at
// the end of the moves that every game of the beam shares. A child plays its
// parent's own moves once, then forks one grandchild per try.
class ForkPlayer : public Player {
 public:
  explicit ForkPlayer(const Options& options)
      : options_(options),
        checkpoint_(std::make_unique<Game>(LevelOf(options), options.seed)),
        writer_(options.moveTicks) {
    if (pipe(wake_) != 0) throw EVornError(std::string("tape search: no pipe: ") + std::strerror(errno));
  }
  ~ForkPlayer() override {
    close(wake_[0]);
    close(wake_[1]);
  }

  Outcome Start() override { return checkpoint_->Observe(); }

  void Share(const std::vector<Move>& prefix, std::size_t length) override {
    if (length <= shared_) return;
    std::vector<TapeEvent> events;
    for (std::size_t i = shared_; i < length; ++i) writer_.Write(prefix[i], events);
    std::size_t next = 0;
    checkpoint_->PlayTo(events, next, static_cast<std::int64_t>(length) * options_.moveTicks);
    shared_ = length;
  }

  void Play(const std::vector<Entry>& beam, const std::vector<Try>& tries, std::vector<Outcome>& out) override {
    Slots slots(tries.size());
    std::vector<pid_t> running;
    for (std::size_t first = 0; first < tries.size();) {
      std::size_t last = first;
      while (last < tries.size() && tries[last].parent == tries[first].parent) ++last;
      while (static_cast<int>(running.size()) >= options_.jobs) Reap(running);
      const pid_t pid = fork();
      if (pid < 0) throw EVornError(std::string("tape search: cannot fork: ") + std::strerror(errno));
      if (pid == 0) {
        PlayParent(beam[tries[first].parent], tries, first, last, slots);
        const pid_t self = getpid();
        [[maybe_unused]] const auto written = write(wake_[1], &self, sizeof self);
        _exit(0);
      }
      running.push_back(pid);
      first = last;
    }
    while (!running.empty()) Reap(running);
    out.resize(tries.size());
    for (std::size_t i = 0; i < tries.size(); ++i) out[i] = slots[i];
  }

 private:
  // In a child: the parent's moves after the checkpoint, then each try in a grandchild.
  void PlayParent(const Entry& parent, const std::vector<Try>& tries, std::size_t first, std::size_t last,
                  Slots& slots) {
    const std::int64_t ticks = options_.moveTicks;
    KeyWriter writer = writer_;
    std::vector<TapeEvent> events;
    for (std::size_t i = shared_; i < parent.moves.size(); ++i) writer.Write(parent.moves[i], events);
    std::size_t next = 0;
    const std::int64_t end = static_cast<std::int64_t>(parent.moves.size()) * ticks;
    checkpoint_->PlayTo(events, next, end);
    for (std::size_t i = first; i < last; ++i) {
      // The last try needs no copy of the game: this child plays it itself.
      const pid_t pid = i + 1 < last ? fork() : 0;
      if (pid == 0) {
        std::vector<TapeEvent> tail;
        KeyWriter mine = writer;
        mine.Write(tries[i].move, tail);
        std::size_t at = 0;
        checkpoint_->PlayTo(tail, at, end + ticks);
        slots[i] = checkpoint_->Observe();
        if (i + 1 < last) _exit(0);
        return;
      }
      if (pid > 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      }  // a failed fork leaves the try's outcome invalid
    }
  }

  // Waits until one of `running` ends and forgets it.
  void Reap(std::vector<pid_t>& running) {
    auto forget = [&running](pid_t pid) {
      const auto it = std::find(running.begin(), running.end(), pid);
      if (it == running.end()) return false;
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      running.erase(it);
      return true;
    };
    for (;;) {
      // A child writes its pid on the pipe as it ends (a write that small is
      // never split); one that crashed writes nothing, hence the time-out.
      pollfd p{wake_[0], POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        pid_t pid = 0;
        if (read(wake_[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid) && forget(pid)) return;
        continue;
      }
      for (const pid_t pid : running) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
          running.erase(std::find(running.begin(), running.end(), pid));
          return;
        }
      }
    }
  }

  const Options& options_;
  std::unique_ptr<Game> checkpoint_;
  KeyWriter writer_;        // where the checkpoint's keys stand
  std::size_t shared_ = 0;  // moves the checkpoint has played
  int wake_[2] = {-1, -1};
};

double Score(const Outcome& o) {
  const double lives = o.lives - (o.y > kFieldBottom ? 1 : 0);
  return lives * kLifeWorth + o.gems * kGemWorth - o.targetDistance - kHitCost * o.hits;
}

// The patch of the level a game stands in, with what it carries.
std::uint64_t PatchOf(const Outcome& o) {
  const auto px = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(o.x / kPatch)) & 0xFFFFF);
  const auto py = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(o.y / kPatch)) & 0xFFF);
  return px | py << 20 | static_cast<std::uint64_t>(o.gems & 0xFFF) << 32 |
         static_cast<std::uint64_t>((o.lives - (o.y > kFieldBottom)) & 0xFF) << 44 |
         static_cast<std::uint64_t>(o.cherries > 0) << 52 | static_cast<std::uint64_t>(o.onGround) << 53;
}

// A winner is better with more lives, then fewer hits, then sooner, then fewer presses.
bool BetterWin(const Entry& a, const Entry& b) {
  if (a.outcome.lives != b.outcome.lives) return a.outcome.lives > b.outcome.lives;
  if (a.outcome.hits != b.outcome.hits) return a.outcome.hits < b.outcome.hits;
  if (a.outcome.endedAtTick != b.outcome.endedAtTick) return a.outcome.endedAtTick < b.outcome.endedAtTick;
  return a.presses < b.presses;
}

std::size_t CommonLength(const std::vector<Move>& a, const std::vector<Move>& b, std::size_t from) {
  const std::size_t n = std::min(a.size(), b.size());
  while (from < n && a[from] == b[from]) ++from;
  return from;
}

// A tape a person could play: each jump and each change of the held key
// that the win does without goes, as long as the game still wins as well
// (lives, hits) and no later. `outcome` becomes the tidied game's.
std::vector<Move> Tidy(std::vector<Move> moves, Outcome& outcome, const Options& options, std::int64_t& games) {
  const Outcome bound = outcome;
  const std::size_t needed = static_cast<std::size_t>((bound.endedAtTick + options.moveTicks - 1) / options.moveTicks);
  moves.resize(std::min(moves.size(), needed));
  auto winsAsWell = [&](const std::vector<Move>& candidate) {
    ++games;
    const Outcome o =
        Replay(options.levelPath, options.seed, EventsOf(candidate, options.moveTicks), bound.endedAtTick + 1);
    if (!o.won || o.lives < bound.lives || o.hits > bound.hits || o.endedAtTick > bound.endedAtTick) return false;
    outcome = o;
    return true;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      std::vector<Move> candidate = moves;
      if (moves[i].jump) {
        candidate[i].jump = false;
        if (winsAsWell(candidate)) {
          moves = candidate;
          changed = true;
          continue;
        }
        candidate[i].jump = true;
      }
      // The key held before kept on through this move, or let go: a wait
      // reads better than a tap the other way.
      const Run before = i > 0 ? moves[i - 1].run : Run::kStay;
      if (moves[i].run == before) continue;
      // A tap back and the run forward again that undoes it: a wait as long.
      std::size_t tap = 0;
      while (i + tap < moves.size() && moves[i + tap] == Move{moves[i].run, false}) ++tap;
      std::size_t undo = 0;
      while (undo < tap && i + tap + undo < moves.size() && moves[i + tap + undo] == Move{before, false}) ++undo;
      if (before != Run::kStay && moves[i].run != Run::kStay && tap > 0 && undo == tap) {
        std::fill(candidate.begin() + static_cast<std::ptrdiff_t>(i),
                  candidate.begin() + static_cast<std::ptrdiff_t>(i + 2 * tap), Move{});
        if (winsAsWell(candidate)) {
          moves = candidate;
          changed = true;
          continue;
        }
        candidate = moves;
      }
      for (const Run instead : {before, Run::kStay}) {
        if (instead == moves[i].run || (instead == Run::kStay && instead == before)) continue;
        candidate[i].run = instead;
        if (winsAsWell(candidate)) {
          moves = candidate;
          changed = true;
          break;
        }
      }
    }
  }
  return moves;
}

// A key held down from one tick to another; `up` -1: still held when the tape ends.
struct Hold {
  std::uint16_t key = 0;
  char16_t keyChar = 0;
  std::int64_t down = 0, up = -1;
  bool Repeats() const { return keyChar == 0; }  // the arrows; the space bar is let go before it would
};

std::vector<Hold> HoldsOf(const std::vector<TapeEvent>& events) {
  std::vector<Hold> holds;
  for (const TapeEvent& e : events) {
    auto open = std::find_if(holds.begin(), holds.end(),
                             [&e](const Hold& h) { return h.up < 0 && h.key == e.key && h.keyChar == e.keyChar; });
    if (e.down && open == holds.end()) holds.push_back({e.key, e.keyChar, e.tick, -1});
    if (!e.down && open != holds.end()) open->up = e.tick;
  }
  return holds;
}

// The events of `holds` up to tick `end` (excluded), in the order the key writer gives them.
std::vector<TapeEvent> EventsOfHolds(const std::vector<Hold>& holds, std::int64_t end) {
  std::vector<TapeEvent> events;
  for (const Hold& h : holds) {
    const std::int64_t last = h.up < 0 ? end : std::min(h.up, end);
    for (std::int64_t t = h.down; t < last; t += h.Repeats() ? kRepeatTicks : last)
      events.push_back({t, true, h.key, h.keyChar});
    if (h.up >= 0 && h.up < end) events.push_back({h.up, false, h.key, h.keyChar});
  }
  // At one tick: arrows before the space bar, a key let go before one pressed.
  std::stable_sort(events.begin(), events.end(), [](const TapeEvent& a, const TapeEvent& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    if ((a.keyChar == u' ') != (b.keyChar == u' ')) return b.keyChar == u' ';
    return !a.down && b.down;
  });
  return events;
}

// One thing a player times: a press (for the space bar, the whole short hold) or a release.
struct Decision {
  std::size_t hold;
  bool release;
};

std::vector<Decision> DecisionsOf(const std::vector<Hold>& holds) {
  std::vector<Decision> decisions;
  for (std::size_t i = 0; i < holds.size(); ++i) {
    decisions.push_back({i, false});
    if (holds[i].up >= 0 && holds[i].Repeats()) decisions.push_back({i, true});
  }
  std::stable_sort(decisions.begin(), decisions.end(), [&holds](const Decision& a, const Decision& b) {
    auto at = [&holds](const Decision& d) { return d.release ? holds[d.hold].up : holds[d.hold].down; };
    return at(a) < at(b);
  });
  return decisions;
}

// `holds` with one decision come `shift` ticks late (early when negative); false when that cannot be.
bool Shifted(std::vector<Hold>& holds, const Decision& d, std::int64_t shift) {
  Hold& h = holds[d.hold];
  if (d.release) {
    if (h.up + shift <= h.down) return false;
    h.up += shift;
    return true;
  }
  if (h.Repeats() && h.up >= 0 && h.down + shift >= h.up) return false;
  // A key pressed before the game starts is a key held when it starts.
  const std::int64_t down = std::max<std::int64_t>(0, h.down + shift);
  if (!h.Repeats() && h.up >= 0) h.up += down - h.down;
  h.down = down;
  return true;
}

// How early and late each decision alone may come, the tape still winning as well.
class TimingCheck {
 public:
  TimingCheck(const Options& options, const Outcome& bound, std::int64_t& games)
      : options_(options), bound_(bound), games_(games) {}

  static constexpr std::int64_t kReach = 8;  // ticks looked at on either side

  bool Wins(const std::vector<Hold>& holds) {
    ++games_;
    const std::int64_t end = bound_.endedAtTick + kSlack;
    const Outcome o = Replay(options_.levelPath, options_.seed, EventsOfHolds(holds, end), end + 1);
    if (o.won && o.lives >= bound_.lives && o.hits <= bound_.hits) last_ = o;
    return o.won && o.lives >= bound_.lives && o.hits <= bound_.hits;
  }

  // The shifts from `early` (<= 0) to `late` (>= 0) that all win.
  void Window(const std::vector<Hold>& holds, const Decision& d, std::int64_t& early, std::int64_t& late) {
    early = late = 0;
    for (int side : {-1, 1}) {
      std::int64_t& edge = side < 0 ? early : late;
      for (std::int64_t s = side; std::abs(s) <= kReach; s += side) {
        std::vector<Hold> moved = holds;
        if (!Shifted(moved, d, s) || !Wins(moved)) break;
        edge = s;
      }
    }
  }
  const Outcome& Last() const { return last_; }

 private:
  static constexpr std::int64_t kSlack = 200;  // a loosened tape may win this much later
  const Options& options_;
  Outcome bound_;
  std::int64_t& games_;
  Outcome last_;
};

// Moves each press and release to the middle of the ticks at which it still
// wins, one after the other, so that no timing is tighter than it must be;
// then measures how far each may stray on its own.
std::vector<TapeEvent> Loosen(const std::vector<TapeEvent>& events, Outcome& outcome, const Options& options,
                              Timing& timing, std::int64_t& games) {
  std::vector<Hold> holds = HoldsOf(events);
  const std::int64_t end = outcome.endedAtTick;
  const auto same = [](const TapeEvent& a, const TapeEvent& b) {
    return a.tick == b.tick && a.down == b.down && a.key == b.key && a.keyChar == b.keyChar && a.restart == b.restart;
  };
  const std::vector<TapeEvent> again = EventsOfHolds(holds, end);
  if (!std::equal(again.begin(), again.end(), events.begin(), events.end(), same))
    return events;  // not a tape of held keys alone: left as it is
  TimingCheck check(options, outcome, games);
  const std::vector<Decision> decisions = DecisionsOf(holds);
  for (const Decision& d : decisions) {
    std::int64_t early = 0, late = 0;
    check.Window(holds, d, early, late);
    const std::int64_t middle = (early + late) / 2;
    if (middle != 0) Shifted(holds, d, middle);
  }
  if (!check.Wins(holds)) return events;  // the shifts together lost what each kept alone
  outcome = check.Last();
  timing = {};
  timing.decisions = static_cast<std::int32_t>(decisions.size());
  timing.leastTicks = static_cast<std::int32_t>(TimingCheck::kReach);
  for (const Decision& d : decisions) {
    std::int64_t early = 0, late = 0;
    check.Window(holds, d, early, late);
    const auto slack = static_cast<std::int32_t>(std::min(-early, late));
    timing.leastTicks = std::min(timing.leastTicks, slack);
    if (slack == 0) {
      ++timing.exact;
      const Hold& h = holds[d.hold];
      timing.exactOnes.push_back(TapeLine({d.release ? h.up : h.down, !d.release, h.key, h.keyChar}));
    }
    if (slack >= 3) ++timing.easy;
  }
  std::vector<TapeEvent> loosened = EventsOfHolds(holds, outcome.endedAtTick);
  return loosened;
}

}  // namespace

std::vector<TapeEvent> EventsOf(const std::vector<Move>& moves, int moveTicks) {
  KeyWriter writer(moveTicks);
  std::vector<TapeEvent> events;
  for (const Move& m : moves) writer.Write(m, events);
  return events;
}

Outcome Replay(const std::string& levelPath, std::uint32_t seed, const std::vector<TapeEvent>& tape,
               std::int64_t maxTicks) {
  Game game(levelPath.empty() ? vorn::DefaultLevelName() : levelPath, seed);
  std::size_t next = 0;
  game.PlayTo(tape, next, maxTicks);
  return game.Observe();
}

namespace {

// One beam search with the options' move length. The checkpoint game is gone
// when it returns, so that the next game may be built.
Result SearchOnce(const Options& options) {
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<Player> player;
  if (options.jobs > 0)
    player = std::make_unique<ForkPlayer>(options);
  else
    player = std::make_unique<ReplayPlayer>(options);

  Result result;
  std::vector<Entry> beam(1);
  beam[0].outcome = player->Start();
  std::size_t shared = 0;
  const std::size_t maxDivergence =
      static_cast<std::size_t>(std::max(1, options.maxDivergenceTicks / options.moveTicks));
  std::vector<Try> tries;
  std::vector<Outcome> outcomes;
  std::vector<Entry> next;
  std::optional<Entry> winner;

  for (std::size_t depth = 0; !beam.empty(); ++depth) {
    if (static_cast<std::int64_t>(depth) * options.moveTicks >= options.maxTicks) break;
    tries.clear();
    for (std::size_t i = 0; i < beam.size(); ++i) {
      const Outcome& o = beam[i].outcome;
      const bool canJump = o.onGround && !o.jumping;
      for (const Run run : {Run::kRight, Run::kStay, Run::kLeft}) {
        tries.push_back({i, {run, false}});
        if (canJump) tries.push_back({i, {run, true}});
      }
    }
    player->Play(beam, tries, outcomes);
    result.gamesPlayed += static_cast<std::int64_t>(tries.size());

    next.clear();
    for (std::size_t i = 0; i < tries.size(); ++i) {
      const Outcome& o = outcomes[i];
      if (!o.valid || o.lost || (o.y > kFieldBottom && o.atLevelEnd)) continue;  // gone for good
      if (winner && o.lives <= winner->outcome.lives) continue;                  // can no longer do better
      const Entry& parent = beam[tries[i].parent];
      Entry child;
      child.moves.reserve(parent.moves.size() + 1);
      child.moves = parent.moves;
      child.moves.push_back(tries[i].move);
      child.outcome = o;
      const Run held = parent.moves.empty() ? Run::kStay : parent.moves.back().run;
      child.presses = parent.presses + (tries[i].move.run != held) + tries[i].move.jump;
      if (o.won) {
        if (!winner || BetterWin(child, *winner)) winner = std::move(child);
        continue;
      }
      next.push_back(std::move(child));
    }
    // Three lives kept is the best a winner can do.
    if (winner && winner->outcome.lives >= 3) break;

    std::vector<std::size_t> order(next.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<double> scores(next.size());
    for (std::size_t i = 0; i < next.size(); ++i) scores[i] = Score(next[i].outcome);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (scores[a] != scores[b]) return scores[a] > scores[b];
      return next[a].presses < next[b].presses;
    });
    std::vector<Entry> chosen;
    std::unordered_set<std::uint64_t> patches;
    for (const std::size_t i : order) {
      if (static_cast<int>(chosen.size()) >= options.beamWidth) break;
      if (!patches.insert(PatchOf(next[i].outcome)).second) continue;
      // Games that parted from the best one too long ago would make every try long.
      if (!chosen.empty() &&
          CommonLength(chosen.front().moves, next[i].moves, shared) + maxDivergence < next[i].moves.size())
        continue;
      chosen.push_back(std::move(next[i]));
    }
    beam = std::move(chosen);
    if (beam.empty()) break;
    std::size_t common = beam.front().moves.size();
    for (const Entry& e : beam) common = std::min(common, CommonLength(beam.front().moves, e.moves, shared));
    player->Share(beam.front().moves, common);
    shared = common;
    if (options.onProgress) {
      Progress p;
      p.tick = static_cast<std::int64_t>(depth + 1) * options.moveTicks;
      p.beam = beam.size();
      p.gamesPlayed = result.gamesPlayed;
      p.best = beam.front().outcome;
      p.moveTicks = options.moveTicks;
      p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      options.onProgress(p);
    }
    if (!result.found && (result.moves.empty() || Score(beam.front().outcome) > Score(result.outcome))) {
      result.moves = beam.front().moves;
      result.outcome = beam.front().outcome;
    }
  }

  player.reset();
  if (winner) {
    result.found = true;
    result.moves = winner->moves;
    result.outcome = winner->outcome;
    if (options.tidy) result.moves = Tidy(result.moves, result.outcome, options, result.gamesPlayed);
    result.events = EventsOf(result.moves, options.moveTicks);
    std::erase_if(result.events, [&result](const TapeEvent& e) { return e.tick >= result.outcome.endedAtTick; });
    if (options.loosen)
      result.events = Loosen(result.events, result.outcome, options, result.timing, result.gamesPlayed);
    const std::int64_t end = result.outcome.endedAtTick;
    // The tape alone, on a fresh game, must win the same way.
    const Outcome again = Replay(options.levelPath, options.seed, result.events, end + 1);
    if (!again.won || again.endedAtTick != end || again.gems != result.outcome.gems ||
        again.lives != result.outcome.lives)
      throw EVornError("tape search: the tape found does not replay to the same win (tick " + std::to_string(end) +
                       ", replayed: " + (again.won ? "won at " + std::to_string(again.endedAtTick) : "not won") + ")");
  } else {
    result.events = EventsOf(result.moves, options.moveTicks);
  }
  result.moveTicks = options.moveTicks;
  return result;
}

// A tape that asks less of the player is better; then one that wins sooner.
bool EasierToPlay(const Result& a, const Result& b) {
  if (a.found != b.found) return a.found;
  if (!a.found) return Score(a.outcome) > Score(b.outcome);
  if (a.outcome.lives != b.outcome.lives) return a.outcome.lives > b.outcome.lives;
  if (a.outcome.hits != b.outcome.hits) return a.outcome.hits < b.outcome.hits;
  if (a.timing.exact != b.timing.exact) return a.timing.exact < b.timing.exact;
  if (a.timing.leastTicks != b.timing.leastTicks) return a.timing.leastTicks > b.timing.leastTicks;
  return a.outcome.endedAtTick < b.outcome.endedAtTick;
}

}  // namespace

Result Search(const Options& options) {
  if (options.moveTicks <= kJumpHoldTicks) throw EVornError("tape search: a move lasts at least 5 clock events");
  if (options.beamWidth < 1) throw EVornError("tape search: the beam holds at least one game");
  if (options.attempts < 1) throw EVornError("tape search: at least one attempt");
  const auto started = std::chrono::steady_clock::now();
  // Moves of another length reach other ticks: a tight press in one attempt
  // is often an easy one in the next.
  static constexpr int kLengths[] = {0, 1, 2, -1, 3, 4, 5, 6, 7, 8};
  Result best;
  std::int64_t games = 0;
  int made = 0;
  for (const int change : kLengths) {
    if (made == options.attempts) break;
    Options attempt = options;
    attempt.moveTicks = options.moveTicks + change;
    if (attempt.moveTicks <= kJumpHoldTicks) continue;
    ++made;
    Result r = SearchOnce(attempt);
    games += r.gamesPlayed;
    if (made == 1 || EasierToPlay(r, best)) best = std::move(r);
    if (best.found && best.timing.exact == 0 && best.outcome.lives >= 3 && best.outcome.hits == 0) break;
  }
  best.gamesPlayed = games;
  best.attempts = made;
  best.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return best;
}

std::string TapeText(const Result& result, const Options& options, const std::string& levelName) {
  const Outcome& o = result.outcome;
  const std::int64_t won = o.endedAtTick;
  std::string text;
  text += "# A won game of " + levelName + ": " + std::to_string(o.gems) + "/" + std::to_string(o.gemsMax) + " gems, " +
          std::to_string(o.lives) + " lives left, won at tick " + std::to_string(won) + " (" +
          FormatMinutesSeconds(won * kClockPeriodUs / 1000) + ").\n";
  text += "# Machine-found by vorn-tape-search (beam " + std::to_string(options.beamWidth) + ", moves of " +
          std::to_string(result.moveTicks) + " ticks, " + std::to_string(result.attempts) +
          (result.attempts == 1 ? " search, " : " searches, ") + std::to_string(result.gamesPlayed) +
          " games tried), not played by hand.\n";
  const Timing& t = result.timing;
  if (t.decisions > 0 && t.leastTicks >= 0) {
    const std::string least = std::to_string(t.leastTicks);
    text += "# Timing: each of its " + std::to_string(t.decisions) + " presses and releases, alone, still wins up to " +
            least + (t.leastTicks == 1 ? " tick (" : " ticks (") + std::to_string(t.leastTicks * 10) +
            " ms) early or late; " + std::to_string(t.easy) + " of them 3 ticks or more; ";
    if (t.exact == 0)
      text += "none needs one exact tick.\n";
    else
      text += std::to_string(t.exact) + (t.exact == 1 ? " needs" : " need") + " one exact tick:";
    for (std::size_t i = 0; i < t.exactOnes.size(); ++i)
      text += (i > 0 ? ", " : " ") + t.exactOnes[i] + (i + 1 < t.exactOnes.size() ? "" : ".\n");
  }
  text += "# Held arrow keys repeat every 3 ticks, as a keyboard repeats them; a jump holds space 4 ticks.\n";
  text += "# Check: vorn-tape-search --level " + levelName + " --verify THIS_TAPE\n";
  text += "seed " + std::to_string(options.seed) + "\n";
  for (const TapeEvent& e : result.events) text += TapeLine(e) + "\n";
  return text;
}

}  // namespace vorn::tapesearch
