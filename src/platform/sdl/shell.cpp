// The SDL window: creation, keyboard and pad events mapped for the game,
// presenting the composited frame, timing and the error box.
#include "platform/window.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "base/errors.h"
#include "base/messages.h"
#include "base/runtime.h"
#include "platform/keys.h"
#include "platform/pad_mappings.h"

namespace vorn::shell {

namespace {

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  bool vsync = false;
  // What each held key delivered when it went down, so its key-up says the same.
  std::unordered_map<int, GameKey> held;
  std::unordered_map<SDL_JoystickID, SDL_GameController*> pads;
  // Tests drive a virtual pad by appending lines to a file ($VORN_VIRTUAL_PAD).
  SDL_Joystick* virtualPad = nullptr;
  int virtualPadIndex = 0;
  std::string virtualPadScript;
  std::streamoff virtualPadRead = 0;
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

NamedKey ToNamedKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_ESCAPE: return NamedKey::Escape;
    case SDLK_PAUSE: return NamedKey::Pause;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return NamedKey::Return;
    case SDLK_F5: return NamedKey::F5;
    case SDLK_F11: return NamedKey::F11;
    case SDLK_F12: return NamedKey::F12;
    default: return NamedKey::None;
  }
}

void HandleKey(const SDL_KeyboardEvent& event, std::vector<WindowEvent>& events) {
  const int scancode = event.keysym.scancode;
  WindowEvent e;
  e.kind = WindowEvent::Kind::Key;
  e.down = event.type == SDL_KEYDOWN;
  e.repeat = event.repeat != 0;
  e.named = ToNamedKey(event.keysym.sym);
  e.ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
  e.alt = (event.keysym.mod & KMOD_ALT) != 0;
  if (e.down) {
    // Auto-repeat counts as a fresh press; the release reports what the first
    // press gave, even if a modifier changed what the repeats give.
    e.game = MapKey(ToRawKey(event.keysym));
    g_window.held.try_emplace(scancode, e.game);
  } else if (auto it = g_window.held.find(scancode); it != g_window.held.end()) {
    e.game = it->second;
    g_window.held.erase(it);
  } else {
    // Pressed before the window had the focus: map the release on its own.
    e.game = MapKey(ToRawKey(event.keysym));
  }
  events.push_back(e);
}

PadButton ToPadButton(std::uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    default: return PadButton::Other;
  }
}

PadAxis ToPadAxis(std::uint8_t axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
    default: return PadAxis::Other;
  }
}

void AttachVirtualPad() {
  const char* script = std::getenv("VORN_VIRTUAL_PAD");
  if (!script || !*script) return;
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) return;
  g_window.virtualPad = SDL_JoystickOpen(index);
  g_window.virtualPadIndex = index;
  g_window.virtualPadScript = script;
  g_window.virtualPadRead = 0;
}

// Lines "button NAME down|up" and "axis NAME VALUE" (SDL's names: a, start,
// dpleft, leftx...) appended to the script since the last turn.
void DriveVirtualPad() {
  if (!g_window.virtualPad) return;
  // Read as any run-time input: a FIFO or a device named here never holds the loop.
  constexpr std::uint64_t kMaxScriptBytes = 1024 * 1024;
  std::string script;
  try {
    script = ReadRegularFile(g_window.virtualPadScript, kMaxScriptBytes);
  } catch (const FileError&) {
    return;
  }
  while (true) {
    const std::size_t from = static_cast<std::size_t>(g_window.virtualPadRead);
    const std::size_t end = from < script.size() ? script.find('\n', from) : std::string::npos;
    if (end == std::string::npos) break;  // a line still being written
    g_window.virtualPadRead = static_cast<std::streamoff>(end + 1);
    std::istringstream words(script.substr(from, end - from));
    std::string kind, name, value;
    words >> kind >> name >> value;
    if (kind == "button") {
      const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
      if (b != SDL_CONTROLLER_BUTTON_INVALID) SDL_JoystickSetVirtualButton(g_window.virtualPad, b, value == "down");
    } else if (kind == "axis") {
      const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
      if (a != SDL_CONTROLLER_AXIS_INVALID)
        SDL_JoystickSetVirtualAxis(g_window.virtualPad, a, static_cast<Sint16>(std::atoi(value.c_str())));
    }
  }
}

}  // namespace

void RequireDisplay() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  // An explicit video driver is the player's choice (offscreen, kmsdrm...).
  if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER")) return;
  throw EVornError(
      "aucun écran disponible (ni DISPLAY ni WAYLAND_DISPLAY n'est défini) ; "
      "lancez le jeu depuis un bureau, ou utilisez --headless");
}

// A busy display may refuse a connection for a moment (its queue full: "try
// again"), and SDL then falls back on a driver that draws nowhere, which would
// leave an invisible game running: so video is started again a few times,
// then refused. A driver named in SDL_VIDEODRIVER is the player's choice.
namespace {

// SDL turns SIGTERM and SIGINT into a quit; a closed terminal or a logout
// (SIGHUP) deserves the same clean end (tape complete, state written) rather
// than death. Re-raised as SIGTERM, it takes that very road. A player who
// asked to ignore it (nohup) keeps it ignored.
void RaiseTerm(int) { ::kill(::getpid(), SIGTERM); }

void TreatHangUpAsTerm() {
  struct sigaction old {};
  if (::sigaction(SIGHUP, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction hangUp {};
  hangUp.sa_handler = RaiseTerm;
  sigemptyset(&hangUp.sa_mask);
  hangUp.sa_flags = SA_RESTART;
  ::sigaction(SIGHUP, &hangUp, nullptr);
}

}  // namespace

void StartVideo() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool chosen = asked && *asked;
  constexpr int kAttempts = 6;
  for (int attempt = 1;; ++attempt) {
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool nowhere = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (started && (chosen || !nowhere)) return TreatHangUpAsTerm();
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (attempt == kAttempts) {
      throw EVornError(started ? "l'écran ne répond pas ; lancez le jeu depuis un bureau, ou utilisez --headless"
                               : SDL_GetError());
    }
    SDL_Delay(static_cast<Uint32>(10 << attempt));  // 20 ms, then twice as long each time
  }
}

void StopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

int FittingScale(int wanted, int width, int height) {
  // The window opens centred on the first screen.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return std::max(1, wanted);
  return LargestScaleWithin(wanted, width, height, usable.w, usable.h);
}

void OpenWindow(const WindowOptions& wanted) {
  CloseWindow();
  StartVideo();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Never larger than the screen can show: a window past its edges cannot be seen whole, nor moved back.
  const int scale = FittingScale(wanted.scale, wanted.clientWidth, wanted.clientHeight);
  // Not resizable: window managers then offer only minimise and close.
  // Shown only once the renderer is there: making one may replace the window
  // (an OpenGL one), and nobody should see, or find, the first.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (wanted.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  g_window.window = SDL_CreateWindow(wanted.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     wanted.clientWidth * scale, wanted.clientHeight * scale, flags);
  if (g_window.window) {
    g_window.renderer = SDL_CreateRenderer(g_window.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!g_window.renderer) g_window.renderer = SDL_CreateRenderer(g_window.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (g_window.renderer) {
    SDL_RendererInfo info;
    g_window.vsync = SDL_GetRendererInfo(g_window.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    // Whole factors only, centred on black: crisp pixels on any screen, HiDPI included.
    SDL_RenderSetLogicalSize(g_window.renderer, wanted.clientWidth, wanted.clientHeight);
    SDL_RenderSetIntegerScale(g_window.renderer, SDL_TRUE);
    SDL_SetRenderDrawColor(g_window.renderer, 0, 0, 0, 255);
    // Frames are opaque: a texture without alpha is copied, where one with
    // alpha would be blended over the black pixel by pixel.
    g_window.texture = SDL_CreateTexture(g_window.renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         wanted.clientWidth, wanted.clientHeight);
  }
  if (!g_window.texture) {
    const EVornError failure(SDL_GetError());
    CloseWindow();
    throw failure;
  }
  if (wanted.icon && !wanted.icon->IsEmpty()) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Pixel*>(wanted.icon->Data()), wanted.icon->Width(), wanted.icon->Height(), 32,
        wanted.icon->Width() * static_cast<int>(sizeof(Pixel)), SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
      SDL_SetWindowIcon(g_window.window, icon);
      SDL_FreeSurface(icon);
    }
  }
  g_window.width = wanted.clientWidth;
  g_window.height = wanted.clientHeight;
  // Letters come as key events only; no input method should swallow them.
  SDL_StopTextInput();
}

void ShowWindow(const std::string& caption) {
  if (!g_window.window) return;
  SDL_SetWindowTitle(g_window.window, caption.c_str());
  SDL_ShowWindow(g_window.window);
}

void OpenPads(const std::string& padMappings) {
  if (!g_window.window || SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  if (!padMappings.empty()) {
    // Read by the game within bounds, then handed on a line at a time: SDL's
    // own reader would wait on a FIFO and read a device for ever.
    const Warned<PadMappings> read = ReadPadMappings(padMappings, SDL_GetPlatform());
    if (!read.warning.empty()) Warn(read.warning);
    std::size_t refused = 0;
    for (const std::string& line : read.value.lines)
      if (SDL_GameControllerAddMapping(line.c_str()) < 0) ++refused;
    if (refused > 0)
      Warn("correspondances des manettes : " + std::to_string(refused) + " ligne(s) de " +
           QuoteForMessage(padMappings) + " refusée(s) par SDL");
  }
  AttachVirtualPad();
}

void CloseWindow() {
  for (auto& [id, pad] : g_window.pads) SDL_GameControllerClose(pad);
  if (g_window.virtualPad) {
    SDL_JoystickClose(g_window.virtualPad);
    SDL_JoystickDetachVirtual(g_window.virtualPadIndex);
  }
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (g_window.texture) SDL_DestroyTexture(g_window.texture);
  if (g_window.renderer) SDL_DestroyRenderer(g_window.renderer);
  if (g_window.window) {
    SDL_DestroyWindow(g_window.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  g_window = Window{};
}

void PollEvents(std::vector<WindowEvent>& events) {
  using Kind = WindowEvent::Kind;
  DriveVirtualPad();
  auto push = [&events](Kind kind) {
    WindowEvent e;
    e.kind = kind;
    events.push_back(e);
  };
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: push(Kind::Close); break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: push(Kind::Close); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: push(Kind::FocusLost); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: push(Kind::FocusGained); break;
          case SDL_WINDOWEVENT_MINIMIZED: push(Kind::Minimized); break;
          case SDL_WINDOWEVENT_RESTORED: push(Kind::Restored); break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: push(Kind::Exposed); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: HandleKey(event.key, events); break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
          g_window.pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
          push(Kind::PadAdded);
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = g_window.pads.find(event.cdevice.which); it != g_window.pads.end()) {
          SDL_GameControllerClose(it->second);
          g_window.pads.erase(it);
          push(Kind::PadRemoved);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        WindowEvent e;
        e.kind = event.type == SDL_CONTROLLERBUTTONDOWN ? Kind::PadButtonDown : Kind::PadButtonUp;
        e.button = ToPadButton(event.cbutton.button);
        events.push_back(e);
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        WindowEvent e;
        e.kind = Kind::PadAxisMotion;
        e.axis = ToPadAxis(event.caxis.axis);
        e.value = event.caxis.value;
        events.push_back(e);
        break;
      }
      // The renderer's logical size turns the window's pixels into the client area's.
      case SDL_MOUSEMOTION: {
        WindowEvent e;
        e.kind = Kind::MouseMotion;
        e.x = event.motion.x;
        e.y = event.motion.y;
        events.push_back(e);
        break;
      }
      case SDL_MOUSEWHEEL: {
        WindowEvent e;
        e.kind = Kind::MouseWheel;
        e.value = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (e.value != 0) events.push_back(e);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        WindowEvent e;
        e.kind = event.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseButtonDown : Kind::MouseButtonUp;
        e.x = event.button.x;
        e.y = event.button.y;
        e.primary = event.button.button == SDL_BUTTON_LEFT;
        events.push_back(e);
        break;
      }
      default: break;
    }
  }
}

void Present(const Bitmap& frame) {
  if (!g_window.texture || frame.Width() != g_window.width || frame.Height() != g_window.height) return;
  SDL_UpdateTexture(g_window.texture, nullptr, frame.Data(), frame.Width() * static_cast<int>(sizeof(Pixel)));
  SDL_RenderClear(g_window.renderer);
  SDL_RenderCopy(g_window.renderer, g_window.texture, nullptr, nullptr);
  SDL_RenderPresent(g_window.renderer);
  // tools/bench.sh counts the frames shown and times the first one.
  static const bool tell = std::getenv("VORN_BENCH_FRAMES") != nullptr;
  if (tell) std::fprintf(stderr, "frame %lld\n", static_cast<long long>(NowUs()));
}

void SetFullscreen(bool on) {
  if (g_window.window) SDL_SetWindowFullscreen(g_window.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool IsFullscreen() { return g_window.window && (SDL_GetWindowFlags(g_window.window) & SDL_WINDOW_FULLSCREEN) != 0; }

int SetWindowScale(int scale) {
  if (!g_window.window) return scale;
  // No larger than the desktop's usable area: the largest whole factor that fits.
  SDL_Rect usable;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(g_window.window));
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    while (scale > 1 && (g_window.width * scale > usable.w || g_window.height * scale > usable.h)) --scale;
  }
  scale = std::max(1, scale);
  SDL_SetWindowSize(g_window.window, g_window.width * scale, g_window.height * scale);
  SDL_SetWindowPosition(g_window.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  return scale;
}

void WaitForEvent(std::int64_t us) {
  if (us <= 0) return;
  if (!g_window.window || us < 1000) return std::this_thread::sleep_for(std::chrono::microseconds(us));
  SDL_WaitEventTimeout(nullptr, static_cast<int>((us + 999) / 1000));
}

std::int64_t FramePeriodUs() {
  if (g_window.vsync) return 0;
  SDL_DisplayMode mode;
  const int display = g_window.window ? SDL_GetWindowDisplayIndex(g_window.window) : 0;
  const int rate =
      SDL_GetCurrentDisplayMode(std::max(0, display), &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  return 1'000'000 / rate;
}

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ShowErrorBox(const std::string& title, const std::string& message) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), g_window.window);
}

}  // namespace vorn::shell
