#include "app/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace app {

DataDirLock DataDirLock::take(const std::string& dataDir) {
  DataDirLock lock;
  const std::string path = dataDir + "/" + kLockFileName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A folder the game may only read: an existing lock file can still be locked for reading,
  // which is all flock needs.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    lock.why_ = path + ": " + std::strerror(errno);
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      lock.outcome_ = Outcome::taken;
      char buf[32] = {};
      const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
      for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) lock.holder_ += buf[i];
      ::close(fd);
      return lock;
    }
    lock.why_ = path + ": " + std::strerror(err);
    ::close(fd);
    fd = -1;
  }
  // The folder itself is locked too, whatever became of the file: a lock file removed while a
  // copy plays (taken for a stale one), or a folder put in its place, would otherwise let the
  // next copy play the same folder. Where a folder cannot be locked (some network file systems)
  // the file's lock stands alone.
  const int dirFd = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0 && ::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(dirFd);
    if (err == EWOULDBLOCK) {
      // Its holder's note went with the removed file: the message names no process.
      lock.outcome_ = Outcome::taken;
      lock.why_.clear();
      if (fd >= 0) ::close(fd);
      return lock;
    }
  } else if (dirFd >= 0) {
    lock.dirFd_ = dirFd;
  }
  if (fd < 0 && lock.dirFd_ < 0) return lock;  // unlocked: neither the file nor the folder
  lock.fd_ = fd;
  lock.outcome_ = Outcome::held;
  if (fd < 0) return lock;  // the folder's lock alone; why() says what became of the file
  lock.why_.clear();
  // Who holds it, for the other copy's message; a file that cannot take it is still a lock.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // Nothing to do: the lock holds without the note.
  }
  return lock;
}

bool DataDirLock::retake(const std::string& dataDir) {
  // Each of the game's files that finds the folder gone asks; the first one's lock stands.
  struct stat held{}, there{};
  const std::string path = dataDir + "/" + kLockFileName;
  // Held by the folder's lock alone: still held when the folder there is the one locked.
  if (fd_ < 0 && dirFd_ >= 0 && ::fstat(dirFd_, &held) == 0 && ::stat(dataDir.c_str(), &there) == 0 &&
      held.st_dev == there.st_dev && held.st_ino == there.st_ino)
    return true;
  if (fd_ >= 0 && ::fstat(fd_, &held) == 0 && held.st_nlink > 0 && ::stat(path.c_str(), &there) == 0 &&
      held.st_dev == there.st_dev && held.st_ino == there.st_ino)
    return true;
  DataDirLock fresh = take(dataDir);
  if (fresh.outcome() != Outcome::held) return false;
  *this = std::move(fresh);
  return true;
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      dirFd_(std::exchange(other.dirFd_, -1)),
      outcome_(other.outcome_),
      holder_(std::move(other.holder_)),
      why_(std::move(other.why_)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    if (dirFd_ >= 0) ::close(dirFd_);
    fd_ = std::exchange(other.fd_, -1);
    dirFd_ = std::exchange(other.dirFd_, -1);
    outcome_ = other.outcome_;
    holder_ = std::move(other.holder_);
    why_ = std::move(other.why_);
  }
  return *this;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets go of the lock
  if (dirFd_ >= 0) ::close(dirFd_);
}

}  // namespace app
