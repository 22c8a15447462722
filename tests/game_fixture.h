// A throw-away game folder (levels/, sprites/, img/) with pictures made on the
// spot, and a form started in it on the virtual clock.
#pragma once
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "form/game_form.h"
#include "form/player_strips.h"
#include "platform/pictures.h"

namespace vorn::testing {

namespace fs = std::filesystem;

// A picture of `frames` frames of w x h, each frame a flat colour of its own.
inline Bitmap Strip(int frames, int w, int h) {
  Bitmap b(frames * w, h);
  for (int f = 0; f < frames; ++f)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.Set(f * w + x, y, 0xFF000000u | (0x203040u * (f + 1)));
  return b;
}

// The smallest level the reader takes; fields can be overridden before Start().
struct LevelText {
  std::string width = "100";
  std::string tileSize = "16";
  std::string gravite = "0.5";
  std::string playerStartPosX = "20";
  std::string playerStartPosY = "100";
  std::string scrollings = "[]";
  std::string plateformElement = R"([{"image":"0","style":2,"animation":""}])";
  std::string plateformes;
  std::string bonus;
  std::string ennemis;
  std::string ennemiElement =
      R"([{"image1":"ennemi.png","image2":"ennemi-gauche.png","count":2,"duration":0.5,"deplacement":""}])";

  std::string Json() const {
    return R"({"height":14,"width":)" + width + R"(,"tileSize":)" + tileSize + R"(,"nom":"Essai","scrollings":)" +
           scrollings + R"(,"decorElement":[],"plateformElement":)" + plateformElement +
           R"(,"bonusElement":[{"image":"cerise.png","count":2,"duration":0.5},{"image":"pierre.png","count":2,"duration":0.5}])" +
           R"(,"ennemiElement":)" + ennemiElement + R"(,"tileImage":"tuiles.png","nbTilePerLine":4,"gravite":)" +
           gravite + R"(,"playerStartPosX":)" + playerStartPosX + R"(,"playerStartPosY":)" + playerStartPosY +
           R"(,"niveau":{"decor":"","plateformes":")" + plateformes + R"(","bonus":")" + bonus + R"(","ennemis":")" +
           ennemis + R"("}})";
  }
};

// A rectangle placed in a level container (a platform, bonus or enemy by its tag).
inline Rectangle* AddTo(Rectangle* container, float x, float y, float w, float h, int tag) {
  auto* r = container->Make<Rectangle>();
  r->Position = {x, y};
  r->Width = w;
  r->Height = h;
  r->Tag = tag;
  return r;
}

// A whole file's bytes ("" when there is none).
inline std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The program run as a process, with what it printed (standard error and output).
struct Outcome {
  int status = -1;
  std::string output;
};

inline Outcome RunGame(const std::string& arguments) {
  Outcome o;
  const std::string command = std::string(VORN_BINARY) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return o;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) o.output += buffer.data();
  const int raw = pclose(pipe);
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return o;
}

class GameFolder {
 public:
  explicit GameFolder(const LevelText& level = {}) {
    root_ = fs::temp_directory_path() / ("vorn-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "levels");
    fs::create_directories(root_ / "sprites");
    fs::create_directories(root_ / "img");
    for (const PlayerStripFacts& strip : kPlayerStrips)
      Save(Strip(strip.frames, 32, 32), "sprites/" + std::string(strip.file));
    Save(Strip(2, 12, 12), "sprites/cerise.png");
    Save(Strip(2, 12, 12), "sprites/pierre.png");
    Save(Strip(2, 32, 24), "sprites/ennemi.png");
    Save(Strip(2, 32, 24), "sprites/ennemi-gauche.png");
    Save(Strip(16, 16, 16), "img/tuiles.png");
    Save(Strip(1, 64, 32), "img/bande.png");
    WriteLevel(level.Json());
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  ~GameFolder() {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  void Save(const Bitmap& b, const std::string& relative) {
    ASSERT_NO_THROW(SaveBitmapToPng(b, (root_ / relative).string()));
  }
  void WriteLevel(const std::string& json) { std::ofstream(root_ / "levels/niveau-foret.json") << json; }
  const fs::path& Root() const { return root_; }

 private:
  static inline int counter_ = 0;
  fs::path root_;
  fs::path previous_;
};

// A started game on the virtual clock: Tick() is one clock event of 10 ms.
class Game {
 public:
  // `parkFar` false: every animation runs at every clock event.
  explicit Game(const LevelText& level = {}, GameEventListener* listener = nullptr, bool parkFar = true)
      : folder_(level) {
    FormEnvironment environment{[this] { return nowMs; }, 1u};
    environment.listener = listener;
    environment.parkFarAnimations = parkFar;
    form = TForm1::Create(std::move(environment));
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      nowMs += 10;
      AnimationClock::Instance().Tick();
    }
  }
  TForm1& operator*() { return *form; }
  TForm1* operator->() { return form.get(); }

  std::int64_t nowMs = 0;

 private:
  GameFolder folder_;

 public:
  std::unique_ptr<TForm1> form;
};

}  // namespace vorn::testing
