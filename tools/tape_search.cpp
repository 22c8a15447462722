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

#include "app/session.h"
#include "base/errors.h"
#include "base/runtime.h"
#include "form/game_form.h"

namespace vorn::tapesearch {

namespace {

constexpr std::uint16_t kLeftKey = 37, kRightKey = 39;
constexpr std::int64_t kRepeatTicks = 3;    // a held key's auto-repeat, as in the committed tapes
constexpr std::int64_t kJumpHoldTicks = 4;  // the space bar is held this long
constexpr double kFieldBottom = 224;        // a player whose top is below the play field is gone
constexpr double kPatch = 8;                // the beam keeps one game per patch of 8 x 8 pixels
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
  return options.levelPath.empty() ? std::string(kNiveauParDefaut) : options.levelPath;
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
        const char done = 1;
        [[maybe_unused]] const auto written = write(wake_[1], &done, 1);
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
    for (;;) {
      for (std::size_t i = 0; i < running.size(); ++i) {
        int status = 0;
        if (waitpid(running[i], &status, WNOHANG) == running[i]) {
          running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
          return;
        }
      }
      // A child says it is done on the pipe; a crashed one says nothing, hence the time-out.
      pollfd p{wake_[0], POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buffer[64];
        [[maybe_unused]] const auto got = read(wake_[0], buffer, sizeof buffer);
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

}  // namespace

std::vector<TapeEvent> EventsOf(const std::vector<Move>& moves, int moveTicks) {
  KeyWriter writer(moveTicks);
  std::vector<TapeEvent> events;
  for (const Move& m : moves) writer.Write(m, events);
  return events;
}

Outcome Replay(const std::string& levelPath, std::uint32_t seed, const std::vector<TapeEvent>& tape,
               std::int64_t maxTicks) {
  Game game(levelPath.empty() ? std::string(kNiveauParDefaut) : levelPath, seed);
  std::size_t next = 0;
  game.PlayTo(tape, next, maxTicks);
  return game.Observe();
}

Result Search(const Options& options) {
  if (options.moveTicks <= kJumpHoldTicks) throw EVornError("tape search: a move lasts at least 5 clock events");
  if (options.beamWidth < 1) throw EVornError("tape search: the beam holds at least one game");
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
      options.onProgress(p);
    }
    if (!result.found && (result.moves.empty() || Score(beam.front().outcome) > Score(result.outcome))) {
      result.moves = beam.front().moves;
      result.outcome = beam.front().outcome;
    }
  }

  if (winner) {
    result.found = true;
    result.moves = winner->moves;
    result.outcome = winner->outcome;
    result.events = EventsOf(result.moves, options.moveTicks);
    const std::int64_t end = winner->outcome.endedAtTick;
    std::erase_if(result.events, [end](const TapeEvent& e) { return e.tick >= end; });
    // The tape alone, on a fresh game, must win the same way.
    const Outcome again = Replay(options.levelPath, options.seed, result.events, end + 1);
    if (!again.won || again.endedAtTick != end || again.gems != winner->outcome.gems ||
        again.lives != winner->outcome.lives)
      throw EVornError("tape search: the tape found does not replay to the same win (tick " + std::to_string(end) +
                       ", replayed: " + (again.won ? "won at " + std::to_string(again.endedAtTick) : "not won") + ")");
  } else {
    result.events = EventsOf(result.moves, options.moveTicks);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

std::string TapeText(const Result& result, const Options& options, const std::string& levelName) {
  const Outcome& o = result.outcome;
  const std::int64_t won = o.endedAtTick;
  std::string text;
  text += "# A won game of " + levelName + ": " + std::to_string(o.gems) + "/" + std::to_string(o.gemsMax) + " gems, " +
          std::to_string(o.lives) + " lives left, won at tick " + std::to_string(won) + " (" +
          FormatMinutesSeconds(won * kClockPeriodUs / 1000) + ").\n";
  text += "# Machine-found by vorn-tape-search (beam " + std::to_string(options.beamWidth) + ", moves of " +
          std::to_string(options.moveTicks) + " ticks, " + std::to_string(result.gamesPlayed) +
          " games tried), not played by hand.\n";
  text += "# Held arrow keys repeat every 3 ticks, as a keyboard repeats them; a jump holds space 4 ticks.\n";
  text += "# Check: vorn-tape-search --level " + levelName + " --verify THIS_TAPE\n";
  text += "seed " + std::to_string(options.seed) + "\n";
  for (const TapeEvent& e : result.events) text += TapeLine(e) + "\n";
  return text;
}

}  // namespace vorn::tapesearch
