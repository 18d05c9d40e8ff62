/*
 * Makes the files that are missing or older than a reference time, sharing the work among threads.
 * Folders come first, then the stale jobs are gathered, and workers take them by index until none
 * are left or one fails. Each output is written under a temporary name, renamed, and only then are
 * the files it replaces removed.
 */
#include "tools/gen_content/runner.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace gen {
namespace fs = std::filesystem;

void writeFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // The process id keeps two runs from sharing a temporary file.
  fs::path temp = path.parent_path() / ("." + path.filename().string() + "." + std::to_string(getpid()) + ".part");
  // Takes the error code as a value because the removal may change errno.
  auto fail = [&](const char* what, int err) {
    std::remove(temp.c_str());
    throw std::runtime_error("cannot " + std::string(what) + " " + path.string() + ": " + std::strerror(err));
  };
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) fail("write", errno);
  size_t done = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  int err = done == bytes.size() ? 0 : (errno ? errno : EIO);
  // Closing flushes buffered bytes, so a full disk may show up only here; an earlier error is
  // kept.
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
  if (err) fail("write", err);
  if (std::rename(temp.c_str(), path.c_str()) != 0) fail("rename into", errno);
}

namespace {

// Counts finished jobs per group and prints a line at every quarter of a large group and at
// the end of every group.
class Progress {
 public:
  Progress(std::ostream* out, const std::vector<const Job*>& pending) : out_(out) {
    for (const Job* j : pending) ++totals_[j->group];
  }
  void finished(const std::string& group) {
    std::lock_guard lock(mutex_);
    int done = ++done_[group];
    int total = totals_[group];
    // Rounds the quarter up: 1000 jobs report at every 250, 101 at 26, 52, 78 and the end.
    bool quarter = total >= 100 && done % ((total + 3) / 4) == 0;
    if (out_ && (done == total || quarter)) {
      *out_ << "gen: " << group << " " << done << "/" << total << "\n";
      out_->flush();
    }
  }

 private:
  std::ostream* out_;
  std::mutex mutex_;
  std::map<std::string, int> totals_, done_;
};

bool upToDate(const fs::path& path, fs::file_time_type reference) {
  // A missing file sets ec and so counts as stale.
  std::error_code ec;
  auto when = fs::last_write_time(path, ec);
  return !ec && when >= reference;
}

}  // namespace

RunResult runJobs(const std::vector<Job>& jobs, const RunOptions& options) {
  RunResult result;
  std::set<fs::path> folders;
  for (const Job& j : jobs) folders.insert(j.path.parent_path());
  for (const fs::path& folder : folders) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
      result.error = "cannot create folder " + folder.string() + ": " + (ec ? ec.message() : "not a folder");
      return result;
    }
  }

  std::vector<const Job*> pending;
  for (const Job& j : jobs) {
    if (upToDate(j.path, options.reference))
      ++result.upToDate;
    else
      pending.push_back(&j);
  }

  // What an output replaces goes once the output is there (a run cut short keeps the old file).
  auto removeReplaced = [](const Job& job) {
    for (const fs::path& old : job.replaces) {
      std::error_code ec;
      fs::remove(old, ec);
    }
  };
  // A run stopped between rename and removal leaves the old file behind, and its job is no longer
  // pending, so it is cleared here.
  for (const Job& j : jobs)
    if (upToDate(j.path, options.reference)) removeReplaced(j);

  Progress progress(options.progress, pending);
  std::atomic<size_t> next{0};
  std::atomic<int> written{0};
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  auto work = [&] {
    // A failure stops new jobs; those under way still finish.
    while (!failed) {
      size_t i = next++;
      if (i >= pending.size()) break;
      const Job& job = *pending[i];
      try {
        writeFileAtomically(job.path, job.make());
        removeReplaced(job);
        ++written;
        progress.finished(job.group);
      } catch (const std::exception& e) {
        std::lock_guard lock(errorMutex);
        // Only the first failure is reported.
        if (!failed.exchange(true)) {
          std::string what = e.what();
          result.error = what.find(job.path.string()) != std::string::npos
                             ? what
                             : "cannot make " + job.path.string() + ": " + what;
        }
      }
    }
  };
  // Never zero, and never more than the jobs when there are some: 8 workers with 3 jobs give 3,
  // the calling thread being one.
  unsigned workers = std::max(1u, std::min<unsigned>(options.workers, static_cast<unsigned>(pending.size())));
  std::vector<std::thread> pool;
  for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work);
  work();
  // Threads use this function's locals, so all must end before it returns.
  for (auto& t : pool) t.join();
  result.written = written;
  return result;
}

}  // namespace gen
