// The SDL window: creation, keyboard events mapped for the game, presenting
// the composited frame, timing and the error box.
#include "platform/sdl/shell.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unordered_map>

#include "platform/keys.h"

namespace vorn::shell {

namespace {

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  bool closed = false;
  // What each held key delivered when it went down, so its key-up says the same.
  std::unordered_map<int, GameKey> held;
};

Window g_window;

RawKey ToRawKey(const SDL_Keysym& keysym) {
  RawKey raw;
  switch (keysym.sym) {
    case SDLK_LEFT: raw.arrow = kKeyLeft; break;
    case SDLK_UP: raw.arrow = kKeyUp; break;
    case SDLK_RIGHT: raw.arrow = kKeyRight; break;
    case SDLK_DOWN: raw.arrow = kKeyDown; break;
    default: break;
  }
  // Printable keys have their character as keycode; others carry the scancode mask.
  if ((keysym.sym & SDLK_SCANCODE_MASK) == 0 && keysym.sym > 0) raw.sym = static_cast<char32_t>(keysym.sym);
  if (keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z) {
    raw.scancodeLetter = static_cast<char>('a' + (keysym.scancode - SDL_SCANCODE_A));
  }
  raw.shift = (keysym.mod & KMOD_SHIFT) != 0;
  raw.capsLock = (keysym.mod & KMOD_CAPS) != 0;
  raw.ctrl = (keysym.mod & KMOD_CTRL) != 0;
  raw.alt = (keysym.mod & KMOD_ALT) != 0;
  return raw;
}

void HandleKey(const SDL_KeyboardEvent& event, std::vector<KeyEvent>& events) {
  const int scancode = event.keysym.scancode;
  if (event.type == SDL_KEYDOWN) {
    // Auto-repeat counts as a fresh press; the release reports what the first
    // press gave, even if a modifier changed what the repeats give.
    const GameKey mapped = MapKey(ToRawKey(event.keysym));
    g_window.held.try_emplace(scancode, mapped);
    events.push_back({true, mapped.key, mapped.keyChar});
    return;
  }
  auto it = g_window.held.find(scancode);
  if (it != g_window.held.end()) {
    events.push_back({false, it->second.key, it->second.keyChar});
    g_window.held.erase(it);
    return;
  }
  // Pressed before the window had the focus: map the release on its own.
  const GameKey mapped = MapKey(ToRawKey(event.keysym));
  events.push_back({false, mapped.key, mapped.keyChar});
}

}  // namespace

bool OpenWindow(const std::string& caption, int clientWidth, int clientHeight, std::string& error) {
  CloseWindow();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // Not resizable: window managers then offer only minimise and close.
  g_window.window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                     clientHeight, SDL_WINDOW_SHOWN);
  if (g_window.window) {
    g_window.renderer = SDL_CreateRenderer(g_window.window, -1, SDL_RENDERER_ACCELERATED);
    if (!g_window.renderer) g_window.renderer = SDL_CreateRenderer(g_window.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (g_window.renderer) {
    SDL_RenderSetLogicalSize(g_window.renderer, clientWidth, clientHeight);
    g_window.texture = SDL_CreateTexture(g_window.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         clientWidth, clientHeight);
  }
  if (!g_window.texture) {
    error = SDL_GetError();
    CloseWindow();
    return false;
  }
  g_window.width = clientWidth;
  g_window.height = clientHeight;
  g_window.closed = false;
  // Letters come as key events only; no input method should swallow them.
  SDL_StopTextInput();
  SDL_SetRenderDrawColor(g_window.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_window.renderer);
  SDL_RenderPresent(g_window.renderer);
  return true;
}

void CloseWindow() {
  if (g_window.texture) SDL_DestroyTexture(g_window.texture);
  if (g_window.renderer) SDL_DestroyRenderer(g_window.renderer);
  if (g_window.window) {
    SDL_DestroyWindow(g_window.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  g_window = Window{};
}

bool PollInput(std::vector<KeyEvent>& events) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: g_window.closed = true; break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) g_window.closed = true;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: HandleKey(event.key, events); break;
      default: break;
    }
  }
  return !g_window.closed;
}

void Present(const Bitmap& frame) {
  if (!g_window.texture || frame.Width() != g_window.width || frame.Height() != g_window.height) return;
  SDL_UpdateTexture(g_window.texture, nullptr, frame.Data(), frame.Width() * static_cast<int>(sizeof(Pixel)));
  SDL_RenderClear(g_window.renderer);
  SDL_RenderCopy(g_window.renderer, g_window.texture, nullptr, nullptr);
  SDL_RenderPresent(g_window.renderer);
}

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepUs(std::int64_t us) {
  if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void ShowErrorBox(const std::string& title, const std::string& message) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), g_window.window);
}

}  // namespace vorn::shell
