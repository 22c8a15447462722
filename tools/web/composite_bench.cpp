// Compositing along the won tape, timed without a benchmark library so that
// the very same program runs natively and as WebAssembly under node:
//   vorn-composite-bench [DATA_DIR TAPE]   (the browser build has both packed in)
// Prints "composite_us BEST": microseconds a frame in the fastest round, the one
// a busy machine disturbed least (both builds are measured alike).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/session.h"
#include "app/tape.h"
#include "base/runtime.h"
#include "engine/render/render.h"
#include "platform/fonts.h"

namespace {

constexpr std::int64_t kWonTapePlay = 2800;  // the last tick before its ending screen
constexpr int kTicksBetweenFrames = 7;       // as the native bench's
constexpr int kRounds = 7;

double NowUs() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) / 1e3;
}

// One playing of the tape, a frame every few ticks: the mean cost of a frame.
double OneRound(const vorn::Tape& tape, vorn::TextRasterizer& text) {
  vorn::GameSession games({nullptr, tape.seed});
  vorn::Bitmap frame;
  std::size_t next = 0;
  double spent = 0;
  int frames = 0;
  for (std::int64_t t = 1; t <= kWonTapePlay; ++t) {
    games.ClockEvent();
    for (; next < tape.events.size() && tape.events[next].tick <= t; ++next) games.Deliver(tape.events[next]);
    if (t % kTicksBetweenFrames != 0) continue;
    const double start = NowUs();
    vorn::RenderScene(games.Form(), frame, text);
    spent += NowUs() - start;
    ++frames;
  }
  return spent / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string data = argc > 1 ? argv[1] : "/data";
  const std::string tapePath = argc > 2 ? argv[2] : "/tapes/victoire.tape";
  try {
    vorn::SetDataFolder(data);
    const vorn::Tape tape = vorn::ReadTapeFile(tapePath);
    auto text = vorn::CreateTextRasterizer();
    OneRound(tape, *text);  // fonts opened, labels drawn once
    double best = OneRound(tape, *text);
    for (int i = 1; i < kRounds; ++i) best = std::min(best, OneRound(tape, *text));
    std::printf("composite_us %.1f\n", best);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorn-composite-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
