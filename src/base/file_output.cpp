// Atomic file writes: temporary file, checked writes, fsync, rename.
#include "base/file_output.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "base/errors.h"
#include "base/messages.h"

namespace vorn {

namespace {

FileSystemCalls& PosixCalls() {
  static FileSystemCalls calls;
  return calls;
}

FileSystemCalls* g_calls = nullptr;

FileSystemCalls& Calls() { return g_calls ? *g_calls : PosixCalls(); }

EVornError WriteFailure(const std::string& path, int error) {
  return EVornError("impossible d'écrire " + QuoteForMessage(path) + " : " + std::strerror(error));
}

// A link is written through: the file it points to gets the new bytes and
// the link stays a link (a settings file kept with the user's dotfiles).
std::string Resolve(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : target.string();
}

// The folder's own entry reaches the disk too, so that the rename survives a
// power cut; a file system that cannot say so is no failure of ours.
void SyncFolder(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int FileSystemCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileSystemCalls::Write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int FileSystemCalls::Fsync(int fd) { return ::fsync(fd); }
int FileSystemCalls::Close(int fd) { return ::close(fd); }
int FileSystemCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }

ScopedFileSystemCalls::ScopedFileSystemCalls(FileSystemCalls& calls) : previous_(g_calls) { g_calls = &calls; }
ScopedFileSystemCalls::~ScopedFileSystemCalls() { g_calls = previous_; }

AtomicFile::AtomicFile(std::string path, bool makeFolder) : path_(std::move(path)) {
  namespace fs = std::filesystem;
  target_ = Resolve(path_);
  // A device, a FIFO or a folder is never replaced by a file (as root, "--state
  // /dev/null" would otherwise take /dev/null away from every program).
  struct stat there {};
  if (::stat(target_.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
    throw EVornError("impossible d'écrire " + QuoteForMessage(path_) + " : ce n'est pas un fichier ordinaire");
  const fs::path target(target_);
  if (makeFolder && target.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw WriteFailure(path_, ec.value());
  }
  // Beside the target, so that the rename stays on one file system; made
  // afresh (O_EXCL) with the usual permissions, as any new file.
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    temporary_ = target_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd_ = Calls().Open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) throw WriteFailure(path_, errno);
  // A file replaced keeps who may read it (a private settings file stays private).
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
}

AtomicFile::~AtomicFile() {
  if (fd_ < 0) return;
  Calls().Close(fd_);
  if (!published_) ::unlink(temporary_.c_str());
}

void AtomicFile::Fail(int error) {
  if (fd_ >= 0) Calls().Close(fd_);
  fd_ = -1;
  if (!published_) ::unlink(temporary_.c_str());
  throw WriteFailure(path_, error);
}

void AtomicFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw WriteFailure(path_, EBADF);
  const std::uint64_t before = size_;
  while (!bytes.empty()) {
    const ssize_t n = Calls().Write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      // A published file ends where the last whole write did: never half a line.
      if (published_ && ::ftruncate(fd_, static_cast<off_t>(before)) == 0) size_ = before;
      Fail(error);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    size_ += static_cast<std::uint64_t>(n);
  }
}

void AtomicFile::Publish() {
  if (fd_ < 0) throw WriteFailure(path_, EBADF);
  if (published_) return;
  if (Calls().Fsync(fd_) != 0) Fail(errno);
  if (Calls().Rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  published_ = true;
  SyncFolder(target_);
}

void AtomicFile::Commit() {
  if (fd_ < 0) throw WriteFailure(path_, EBADF);
  if (Calls().Fsync(fd_) != 0) Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (Calls().Close(fd) != 0) {
    const int error = errno;
    if (!published_) ::unlink(temporary_.c_str());
    throw WriteFailure(path_, error);
  }
  if (published_) return;
  if (Calls().Rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    throw WriteFailure(path_, error);
  }
  published_ = true;
  SyncFolder(target_);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, bool makeFolder) {
  AtomicFile file(path, makeFolder);
  file.Write(bytes);
  file.Commit();
}

}  // namespace vorn
