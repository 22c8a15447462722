// Every file the program writes, on a full disk, in a read-only folder and
// under a path that runs through a file: the run says which output and which
// file failed and why, ends with a non-zero status, leaves the old file as it
// was and no temporary file beside it. A full disk and a read-only folder are
// stood in for by the writer's system calls (no tmpfs without mounting one);
// a path under a file is the real thing. tests/full_disk.sh runs the program on
// a real small tmpfs, full and then read-only, where mounting one is allowed.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include "app/level_tools.h"
#include "app/runner.h"
#include "app/settings.h"
#include "app/tape.h"
#include "app/tape_recorder.h"
#include "base/file_output.h"
#include "game_fixture.h"
#include "platform/keys.h"

namespace vorn::testing {
namespace {

std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The disk fills after `room` bytes: a write that reaches it is cut short,
// the next one fails, as a real full disk does.
class FullDisk : public FileSystemCalls {
 public:
  explicit FullDisk(std::size_t room) : room_(room) {}
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    if (room_ == 0) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t n = std::min(size, room_);
    room_ -= n;
    return FileSystemCalls::Write(fd, data, n);
  }

 private:
  std::size_t room_;
};

// Nothing can be made in the folder.
class ReadOnlyFolder : public FileSystemCalls {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    if (flags & O_CREAT) {
      errno = EROFS;
      return -1;
    }
    return FileSystemCalls::Open(path, flags, mode);
  }
  int Rename(const char*, const char*) override {
    errno = EROFS;
    return -1;
  }
};

struct RunResult {
  int status = 0;
  std::string said;  // standard error
};

// Runs `run` with standard error captured.
RunResult Capture(const std::function<int()>& run) {
  ::testing::internal::CaptureStderr();
  RunResult r;
  r.status = run();
  r.said = ::testing::internal::GetCapturedStderr();
  return r;
}

RunOptions Headless() {
  RunOptions o;
  o.ticks = 5;
  o.seed = 1;
  return o;
}

// One output of the program, written to `path`; the status of its run (0 for
// what has no status of its own: the message is then its whole report).
struct Output {
  const char* name;
  const char* says;  // which output the message names
  std::function<int(const std::string& path)> run;
};

const std::vector<Output>& Outputs() {
  static const std::vector<Output> outputs = {
      {"state", "état (--state)",
       [](const std::string& path) {
         RunOptions o = Headless();
         o.statePath = path;
         return RunHeadless(o);
       }},
      {"screenshot", "capture (--screenshot)",
       [](const std::string& path) {
         RunOptions o = Headless();
         o.screenshotPath = path;
         return RunHeadless(o);
       }},
      {"events", "événements (--events)",
       [](const std::string& path) {
         RunOptions o = Headless();
         o.eventsPath = path;
         return RunHeadless(o);
       }},
      {"map", "carte (--map)", [](const std::string& path) { return RunMap(kDefaultLevel, path, 1); }},
      {"settings", "",
       [](const std::string& path) {
         try {
           SaveSettings(Settings{}, path);
         } catch (const EVornError& e) {
           std::cerr << e.what() << "\n";
           return 1;
         }
         return 0;
       }},
      {"tape", "",
       [](const std::string& path) {
         try {
           TapeRecorder tape(path);
           tape.Start(7);
           tape.Record({3, true, kKeyRight, 0});
           tape.Record({9, false, kKeyRight, 0});
           return tape.Finish() ? 0 : 1;
         } catch (const EVornError& e) {
           std::cerr << e.what() << "\n";
           return 1;
         }
       }},
  };
  return outputs;
}

TEST(Outputs, EveryOutputFailsCleanlyOnAFullDiskAReadOnlyFolderAndAPathUnderAFile) {
  struct Fault {
    const char* name;
    std::function<std::unique_ptr<FileSystemCalls>()> calls;  // null: the real system
    bool underAFile;
    const char* why;
  };
  const Fault faults[] = {
      {"full disk", [] { return std::make_unique<FullDisk>(5); }, false, "No space left on device"},
      {"read-only folder", [] { return std::make_unique<ReadOnlyFolder>(); }, false, "Read-only file system"},
      {"path under a file", [] { return nullptr; }, true, "Not a directory"},
  };
  const std::string oldBytes = "the old file, byte for byte\n";
  for (const Output& output : Outputs()) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(output.name) + " on a " + fault.name);
      GameFolder folder;
      const fs::path out = folder.Root() / "out";
      fs::create_directories(out);
      std::ofstream(out / "blocker", std::ios::binary) << oldBytes;
      const fs::path target = fault.underAFile ? out / "blocker" / "file" : out / "file";
      if (!fault.underAFile) std::ofstream(target, std::ios::binary) << oldBytes;
      const std::set<std::string> before = Listing(out);

      std::unique_ptr<FileSystemCalls> calls = fault.calls();
      std::optional<ScopedFileSystemCalls> scoped;
      if (calls) scoped.emplace(*calls);
      const RunResult r = Capture([&] { return output.run(target.string()); });
      scoped.reset();

      EXPECT_NE(r.status, 0) << r.said;
      EXPECT_NE(r.said.find(target.string()), std::string::npos) << "the message names the file: " << r.said;
      EXPECT_NE(r.said.find(fault.why), std::string::npos) << "the message says why: " << r.said;
      EXPECT_NE(r.said.find(output.says), std::string::npos) << "the message names the output: " << r.said;
      EXPECT_EQ(FileBytes(out / "blocker"), oldBytes);
      if (!fault.underAFile) {
        EXPECT_EQ(FileBytes(target), oldBytes) << "the old file is untouched";
      }
      EXPECT_EQ(Listing(out), before) << "no temporary file is left";
    }
  }
}

TEST(Outputs, EveryOutputWritesWholeWhenItCan) {
  for (const Output& output : Outputs()) {
    SCOPED_TRACE(output.name);
    GameFolder folder;
    const fs::path target = folder.Root() / "file";
    std::ofstream(target) << "old";
    const RunResult r = Capture([&] { return output.run(target.string()); });
    EXPECT_EQ(r.status, 0) << r.said;
    EXPECT_EQ(r.said, "");
    EXPECT_NE(FileBytes(target), "old");
    EXPECT_EQ(Listing(folder.Root()).count("file"), 1u);
    for (const std::string& name : Listing(folder.Root())) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  }
}

// A run that fails before it has anything for its outputs leaves them as they were.
TEST(Outputs, ARunThatFailsToStartLeavesTheOldFiles) {
  GameFolder folder;
  const std::string old = "old\n";
  for (const char* name : {"s.json", "s.png", "e.events"}) std::ofstream(folder.Root() / name) << old;
  const std::set<std::string> before = Listing(folder.Root());
  RunOptions o = Headless();
  o.levelPath = (folder.Root() / "nowhere.json").string();
  o.statePath = "s.json";
  o.screenshotPath = "s.png";
  o.eventsPath = "e.events";
  const RunResult r = Capture([&] { return RunHeadless(o); });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.said.find("nowhere.json"), std::string::npos) << r.said;
  for (const char* name : {"s.json", "s.png", "e.events"}) EXPECT_EQ(FileBytes(folder.Root() / name), old) << name;
  EXPECT_EQ(Listing(folder.Root()), before);

  // The same for a tape made ready but never started (the window did not open).
  { TapeRecorder never((folder.Root() / "s.json").string()); }
  EXPECT_EQ(FileBytes(folder.Root() / "s.json"), old);
  EXPECT_EQ(Listing(folder.Root()), before);
}

TEST(AtomicFile, ALinkIsWrittenThroughAndAReplacedFileKeepsItsPermissions) {
  GameFolder folder;
  const fs::path real = folder.Root() / "real.ini";
  const fs::path link = folder.Root() / "link.ini";
  std::ofstream(real) << "old";
  ::chmod(real.c_str(), 0600);
  fs::create_symlink(real, link);
  WriteFileAtomically(link.string(), "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(FileBytes(real), "new");
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A device, a FIFO or a folder where the file should go: refused at once
// (never waited on, never replaced), for every output.
TEST(Outputs, WhatIsNoRegularFileIsNeverReplaced) {
  for (const Output& output : Outputs()) {
    SCOPED_TRACE(output.name);
    GameFolder folder;
    ASSERT_EQ(::mkfifo((folder.Root() / "fifo").c_str(), 0600), 0);
    fs::create_directory(folder.Root() / "folder");
    fs::create_symlink("/dev/null", folder.Root() / "null");
    for (const char* name : {"fifo", "folder", "null"}) {
      const fs::path target = folder.Root() / name;
      const RunResult r = Capture([&] { return output.run(target.string()); });
      EXPECT_NE(r.status, 0) << name;
      EXPECT_NE(r.said.find(target.string()), std::string::npos) << r.said;
      EXPECT_NE(r.said.find("n'est pas un fichier ordinaire"), std::string::npos) << r.said;
    }
    EXPECT_TRUE(fs::is_fifo(folder.Root() / "fifo"));
    EXPECT_TRUE(fs::is_directory(folder.Root() / "folder"));
    EXPECT_TRUE(fs::is_symlink(folder.Root() / "null"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
}

// A published file (a recording) always ends with the last whole write: a
// reader, or the file left by a killed process, never holds half a line.
TEST(AtomicFile, APublishedFileEndsWithItsLastWholeWriteAfterADiskFills) {
  GameFolder folder;
  const fs::path path = folder.Root() / "live.tape";
  std::ofstream(path) << "old tape\n";
  FullDisk disk(40);
  ScopedFileSystemCalls scoped(disk);
  TapeRecorder tape(path.string());
  EXPECT_EQ(FileBytes(path), "old tape\n") << "made ready, not yet started";
  tape.Start(3);
  EXPECT_EQ(FileBytes(path), "seed 3\n") << "on disk as soon as the game starts";
  ::testing::internal::CaptureStderr();
  for (std::int64_t t = 1; t <= 10; ++t) {
    tape.Record({t, true, kKeyRight, 0});
    const std::string now = FileBytes(path);
    ASSERT_EQ(now.back(), '\n') << now;
    EXPECT_NO_THROW(ParseTape(now)) << now;
  }
  EXPECT_FALSE(tape.Finish());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(path.string()), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "told once: " << said;
  EXPECT_EQ(FileBytes(path), "seed 3\n1 down right\n2 down right\n");
  EXPECT_EQ(Listing(folder.Root()).count("live.tape"), 1u);
}

}  // namespace
}  // namespace vorn::testing
