// The committed pictures match their text-art sources, and faulty sources are refused clearly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "art/pixel_art.h"

namespace vorn::testing {

namespace fs = std::filesystem;
using vorn::art::ArtError;
using vorn::art::CompileArtFile;

namespace {

// Serves both as the folder whose art/ subfolder is compiled and as the base against which the
// outputs' relative paths are checked.
const std::string kRoot = VORN_SOURCE_DIR;

// This process's scratch folder: other checkouts' runs share the machine's.
std::string Dir() { return (fs::temp_directory_path() / ("vorn-art-test-" + std::to_string(::getpid()))).string(); }

// Writes a source into the scratch folder and returns its path.
std::string Source(const std::string& name, const std::string& text) {
  // Creating a folder that already exists is not an error, so each call can repeat this step.
  const fs::path dir = Dir();
  fs::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the path goes to the compiler. A second source with the same name replaces the first.
  std::ofstream(dir / name) << text;
  return (dir / name).string();
}

}  // namespace

// CheckArt returns the paths that do not match, so an empty list means that all agree, and a
// failure prints the pictures at fault.
TEST(Art, CommittedPicturesMatchTheirSources) {
  const auto outputs = vorn::art::CompileArtDir(kRoot + "/art");
  // Without this guard, a folder that yields no outputs would also give an empty list below and
  // pass.
  ASSERT_FALSE(outputs.empty());
  EXPECT_EQ(vorn::art::CheckArt(outputs, kRoot), std::vector<std::string>{});
}

// Only the dimensions are compared here, each being that of the whole strip rather than of one
// frame.
TEST(Art, StripsHaveTheFrameSizesTheGameExpects) {
  struct Case {
    const char* path;
    int width, height;
  };
  const Case cases[] = {
      {"data/sprites/player-idle.png", 128, 32},  {"data/sprites/player-idle-gauche.png", 128, 32},
      {"data/sprites/player-run.png", 192, 32},   {"data/sprites/player-run-gauche.png", 192, 32},
      {"data/sprites/player-crouch.png", 64, 32}, {"data/sprites/player-crouch-gauche.png", 64, 32},
      {"data/sprites/sauter.png", 32, 32},        {"data/sprites/sauter-gauche.png", 32, 32},
      {"data/sprites/player-hurt.png", 64, 32},   {"art/embedded/player-standing.png", 132, 32},
      {"art/embedded/icon-vie.png", 14, 14},      {"art/embedded/icon-cerise.png", 21, 21},
      {"art/embedded/icon-pierre.png", 15, 13},   {"data/img/tiles.png", 160, 80},
      {"data/sprites/cherry.png", 80, 16},        {"data/sprites/gem.png", 80, 16},
  };
  std::map<std::string, vorn::Bitmap> byPath;
  for (auto& o : vorn::art::CompileArtDir(kRoot + "/art")) byPath[o.path] = o.bitmap;
  for (const Case& c : cases) {
    // Must come before the lookups: operator[] on an absent path would insert an empty bitmap and
    // report a wrong size instead of a missing picture.
    ASSERT_TRUE(byPath.count(c.path)) << c.path;
    EXPECT_EQ(byPath[c.path].Width(), c.width) << c.path;
    EXPECT_EQ(byPath[c.path].Height(), c.height) << c.path;
  }
}

TEST(Art, CopiesPatchesPartsAndMirrors) {
  const auto outputs =
      CompileArtFile(Source("ok.art",
                            "# two frames, the second a patched copy, and a mirrored strip\n"
                            "out a/b.png\nmirror-to a/b-gauche.png\npad-to a/pad.png 4\nsize 3 2\nframes 2\n"
                            "color . transparent\ncolor , erase\ncolor r #ff0000\ncolor g #00ff0080\n"
                            "part dot\ng\nend\n"
                            "frame\nr..\n.r.\n"
                            "frame\ncopy 0\nat 0 1\n,\nstamp dot 2 0\n"),
                     Dir());
  // One source gives three pictures, in the order strip, mirror, padded strip; the indexes below
  // rely on it.
  ASSERT_EQ(outputs.size(), 3u);
  const vorn::Bitmap& strip = outputs[0].bitmap;
  // Two frames of 3 columns: column x of frame f lies at 3 * f + x, so the stamp at column 2 of
  // frame 1 is read at 5.
  ASSERT_EQ(strip.Width(), 6);
  EXPECT_EQ(strip.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(strip.At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(strip.At(3, 0), 0xFFFF0000u);  // copied
  EXPECT_EQ(strip.At(3, 1), 0u);           // erased by the patch
  EXPECT_EQ(strip.At(5, 0), 0x8000FF00u);  // stamped, alpha from #rrggbbaa
  // Mirroring sends column x of a 3-wide frame to 2 - x. The stamp, column 2 of frame 1, lands on
  // its column 0, strip column 3; flipping the whole strip would have put it at 0.
  const vorn::Bitmap& mirror = outputs[1].bitmap;
  EXPECT_EQ(mirror.At(2, 0), 0xFFFF0000u);  // each frame mirrored in place, order kept
  EXPECT_EQ(mirror.At(3, 0), 0x8000FF00u);
  // Each 3-wide frame sits at the left of a 4-wide cell: 2 * 4 = 8, and frame 1 starts at 4.
  EXPECT_EQ(outputs[2].bitmap.Width(), 8);
  EXPECT_EQ(outputs[2].bitmap.At(4, 0), 0xFFFF0000u);
  EXPECT_EQ(outputs[2].bitmap.At(3, 0), 0u);  // the padding column
}

// Lines count from 1. Faults known only once the source has been read, such as too few frames or
// no output path, are matched without a line number.
TEST(Art, FaultySourcesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The pad-to case is faulty only because of the size on the line after it (a cell of 1 for a
  // frame of 2), yet the line named is that of pad-to itself.
  const Case cases[] = {
      {"out x.png\nsize 2 1\ncolor r #f00\nframe\nrr\n", ":3: bad colour"},
      {"out x.png\nsize 2 1\nframe\nzz\n", ":4: key 'z' is not in the palette"},
      {"out x.png\nsize 2 1\ncolor r #ff0000\nframe\nrrr\n", ":5: row falls outside"},
      {"out ../x.png\n", ":1: output \"../x.png\" must be a relative"},
      {"out /tmp/x.png\n", ":1: output"},
      {"out x.png\nsize 1 1\nframes 2\ncolor r #ff0000\nframe\nr\n", "declares 2 frames but draws 1"},
      {"out x.png\nsize 1 1\nframe\ncopy 0\n", ":4: expected a whole number"},
      {"out x.png\nsize 1 1\nframe\nstamp nothing 0 0\n", ":4: no part named"},
      {"out x.png\nsize 1 1\nframe\npaint nothing\n", ":4: no painter named"},
      {"out x.png\nsize 4 4\nframe\npaint sky\n", ":4: paint sky: argument 1 must be a palette key"},
      {"size 1 1\ncolor r #ff0000\nframe\nr\n", "no \"out\" path"},
      {"out x.png\npad-to y.png 1\nsize 2 1\ncolor r #ff0000\nframe\nrr\n", ":2: \"pad-to\" cells must be"},
      {"out x.png\nsize 1 1\ninclude missing.parts\n", ":3: \"missing.parts\" cannot be read"},
      {"out x.png\nsize 1 1\npart p\nr\n", "part \"p\" has no end"},
  };
  for (const Case& c : cases) {
    try {
      CompileArtFile(Source("bad.art", c.text), Dir());
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ArtError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("bad.art"), std::string::npos) << e.what();
    }
  }
}

// Frames are 5 wide, so they start at columns 0, 5 and 10. Each draws one row of its two, which
// the compiler accepts.
TEST(Art, ShiftRecolorAndSqueezeReshapeAFrame) {
  const auto outputs =
      CompileArtFile(Source("moves.art",
                            "out m.png\nsize 5 2\nframes 3\n"
                            "color . transparent\ncolor r #ff0000\ncolor b #0000ff\n"
                            "frame\nrr.bb\n"
                            "frame\ncopy 0\nshift 1 1 0 0 2 1\nrecolor b r\n"  // only the left pair moves
                            "frame\nrrrrr\nsqueeze 3\n"),
                     Dir());
  const vorn::Bitmap& m = outputs[0].bitmap;
  EXPECT_EQ(m.At(5, 0), 0u);
  // The shift moves the 2 x 1 block at (0, 0) by one right and one down, to columns 1 and 2 of row
  // 1: strip columns 6 and 7.
  EXPECT_EQ(m.At(6, 1), 0xFFFF0000u);
  EXPECT_EQ(m.At(7, 1), 0xFFFF0000u);
  EXPECT_EQ(m.At(8, 0), 0xFFFF0000u);  // blue became red
  EXPECT_EQ(m.At(10, 0), 0u);          // squeezed to the middle three columns
  EXPECT_EQ(m.At(11, 0), 0xFFFF0000u);
  EXPECT_EQ(m.At(13, 0), 0xFFFF0000u);
  EXPECT_EQ(m.At(14, 0), 0u);
}

TEST(Art, CheckNamesMissingAndAlteredPictures) {
  const auto outputs =
      CompileArtFile(Source("pic.art", "out p/one.png\nsize 2 2\ncolor r #ff0000\nframe\nrr\nrr\n"), Dir());
  const std::string root = Dir() + "/root";
  // The first check needs a folder without the picture, and a process that reuses an earlier id
  // could find one left there.
  fs::remove_all(root);
  EXPECT_EQ(vorn::art::CheckArt(outputs, root), std::vector<std::string>{"p/one.png"});
  // Fatal on failure, since the checks below compare with the files written here.
  ASSERT_EQ(vorn::art::WriteArt(outputs, root), std::vector<std::string>{});
  EXPECT_EQ(vorn::art::CheckArt(outputs, root), std::vector<std::string>{});
  auto altered = outputs;
  // One pixel of four differs and the size stays the same, so the mismatch can only come from
  // comparing pixels. The file on disk is left as written.
  altered[0].bitmap.Set(1, 1, 0xFF00FF00u);
  EXPECT_EQ(vorn::art::CheckArt(altered, root), std::vector<std::string>{"p/one.png"});
}

}  // namespace vorn::testing
