// The reference the speed table compares the game with: a bare SDL program
// with the game's window, renderer and 800 x 448 streaming texture, presenting
// a frame at a given rate and doing nothing else; or, for memory, only
// starting the libraries the game starts headless.
//   vorn-bare-sdl present FPS   (0: as fast as presenting goes; until closed)
//   vorn-bare-sdl memory
// With VORN_BENCH_FRAMES set, every present writes "frame <monotonic us>" on
// standard error, as the game does (tools/bench.sh counts them).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/play_field.h"  // constants only: nothing of the game is linked

namespace {

constexpr int kWidth = vorn::kWindowWidth;
constexpr int kHeight = vorn::kWindowHeight;

long long MonotonicUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int Memory() {
  if (SDL_Init(0) != 0 || TTF_Init() != 0) return 1;
  IMG_Init(IMG_INIT_PNG);
  FcConfig* config = FcInitLoadConfigAndFonts();
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
  std::printf("%u\n", frame[frame.size() / 2]);
  if (config) FcConfigDestroy(config);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return 0;
}

int Present(int fps) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_Window* window = SDL_CreateWindow("Vorn bare SDL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                        kHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 1;
  SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!texture) return 1;
  const bool tell = std::getenv("VORN_BENCH_FRAMES") != nullptr;
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight, 0xFF203040u);
  const long long period = fps > 0 ? 1'000'000 / fps : 0;
  long long next = MonotonicUs();
  for (std::uint32_t n = 0;; ++n) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) {
        SDL_Quit();
        return 0;
      }
    }
    frame[n % frame.size()] = 0xFF000000u | n;  // a new frame each time
    SDL_UpdateTexture(texture, nullptr, frame.data(), kWidth * 4);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    if (tell) std::fprintf(stderr, "frame %lld\n", MonotonicUs());
    if (period > 0) {
      next += period;
      const long long wait = next - MonotonicUs();
      if (wait > 0)
        SDL_Delay(static_cast<Uint32>(wait / 1000));
      else
        next = MonotonicUs();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "memory") return Memory();
  if (mode == "present") return Present(argc > 2 ? std::atoi(argv[2]) : 60);
  std::fprintf(stderr, "usage: vorn-bare-sdl present FPS | memory\n");
  return 2;
}
