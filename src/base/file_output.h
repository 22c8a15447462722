// The one way the program writes a file: whole or not at all. The bytes go to
// a temporary file beside the target, every write and the close are checked,
// the data reach the disk (fsync), and only then does the temporary file take
// the target's name; on any failure the old target is left as it was and the
// temporary file is removed. A target that is a symbolic link is written
// through (the link stays), a file that is replaced keeps its permissions, and
// what is no regular file (a device, a FIFO, a folder) is never replaced.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// Writes `bytes` to `path` as above, creating its folder when `makeFolder`.
// Throws EVornError naming the file and the reason ("impossible d'écrire
// FILE : No space left on device"), with no temporary file left behind.
void WriteFileAtomically(const std::string& path, std::string_view bytes, bool makeFolder = false);

// A file written bit by bit as a run goes, by the same rules. Until Publish or
// Commit it is a temporary file beside the target, and the old target stays as
// it was: a run that stops early (an error, an exception) leaves no trace.
// Every failure throws EVornError worded as WriteFileAtomically's.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path, bool makeFolder = false);
  ~AtomicFile();  // neither published nor committed: the temporary file goes
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends `bytes` whole. Once published, a write that fails part-way is
  // taken back, so that the file always ends where the last good write did.
  void Write(std::string_view bytes);
  // Gives the target its new content now (what was written so far, on disk)
  // and keeps the file open: later writes reach the target at once, so that
  // they survive the process being killed (a recording).
  void Publish();
  // Everything on disk under the target's name, the file closed. Once only.
  void Commit();

  const std::string& Path() const { return path_; }  // as the caller named it
  std::uint64_t Size() const { return size_; }

 private:
  void Fail(int error);  // closes, removes the temporary file (unless published), throws

  std::string path_;
  std::string target_;  // where the bytes go: the path, or what its link points to
  std::string temporary_;
  int fd_ = -1;
  bool published_ = false;
  std::uint64_t size_ = 0;
};

// The system calls behind the writer. Tests put another in for a while: a
// full disk or a read-only folder is hard to come by on a build machine.
class FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, std::size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
};

// Installs `calls` for every output until it goes out of scope.
class ScopedFileSystemCalls {
 public:
  explicit ScopedFileSystemCalls(FileSystemCalls& calls);
  ~ScopedFileSystemCalls();
  ScopedFileSystemCalls(const ScopedFileSystemCalls&) = delete;
  ScopedFileSystemCalls& operator=(const ScopedFileSystemCalls&) = delete;

 private:
  FileSystemCalls* previous_;
};

}  // namespace vorn
