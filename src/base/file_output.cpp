// Atomic file writes: temporary file, checked writes, fsync, rename.
#include "base/file_output.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "base/errors.h"

namespace vorn {

namespace {

EVornError WriteFailure(const std::string& path, int error) {
  return EVornError("impossible d'écrire " + path + " : " + std::strerror(error));
}

// Writes all of `bytes`, carrying on after a signal or a short write.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes, bool makeFolder) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  if (makeFolder && target.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw WriteFailure(path, ec.value());
  }
  // Beside the target, so that the rename stays on one file system; made
  // afresh (O_EXCL) with the usual permissions, as any new file.
  static std::atomic<unsigned> serial{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw WriteFailure(path, errno);
  int error = 0;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    throw WriteFailure(path, error);
  }
}

}  // namespace vorn
