#pragma once
// One data directory is played by one copy of the game at a time. The copy that plays it holds
// an advisory lock (flock) on DIR/lock for its whole life; the kernel lets go of it when the
// process ends in any way, so a copy that was killed never keeps the next one out. A second copy
// finds the lock taken and must leave the directory's files alone. The directory itself is
// locked as well, so a lock file removed while a copy plays lets no second copy in.
#include <optional>
#include <string>

namespace app {

class DataDirLock {
 public:
  enum class Outcome {
    held,      // ours until this object goes (by the folder's lock alone when why() says why)
    taken,     // another copy plays this directory
    unlocked,  // no lock can be had here (a folder that cannot be written): played without one
  };

  // Tries once, never waits. `other` gets what the holder wrote in the file (its process id)
  // when the lock is taken.
  static DataDirLock take(const std::string& dataDir);

  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

  // The folder was made again after it was removed: the lock is taken anew in it, so a copy
  // started there meanwhile is kept out as well. True when it is held again (or still held: the
  // lock file at the path is the one this object locks).
  bool retake(const std::string& dataDir);

  Outcome outcome() const { return outcome_; }
  // The holder's process id as it wrote it, when the lock is taken ("" when unknown).
  const std::string& holder() const { return holder_; }
  // Why there is no lock, for `unlocked`; for `held`, why the lock file could not be used and
  // the folder's lock alone keeps other copies out ("" when the file is locked too).
  const std::string& why() const { return why_; }

 private:
  DataDirLock() = default;
  int fd_ = -1;
  int dirFd_ = -1;  // the folder, locked as well: a removed lock file keeps no one out otherwise
  Outcome outcome_ = Outcome::unlocked;
  std::string holder_, why_;
};

// The file name of the lock inside the data directory.
inline constexpr const char* kLockFileName = "lock";

}  // namespace app
