// Leaderboard reads, combined: reads wait in one queue, and each of a few reading threads takes
// all that wait (up to a batch) and answers them in one statement: one round trip, one plan, each
// leaderboard's top read once. A read that comes while a reading thread is free goes at once, as
// the single statement it would be; under load the batches grow by themselves. Nothing is kept
// between batches, so the server stays stateless and each answer is as fresh as its statement.
#pragma once
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/db.h"
#include "server/store.h"

namespace pqs {

class BoardReads {
 public:
  // The board as readBoards answers it (nothing: the token's hash is unknown), or what the
  // database threw for the batch (DatabaseDown, DatabaseError).
  using Done = std::function<void(std::optional<Board>, std::exception_ptr)>;

  // `threads` reading threads, each holding one of `pool`'s connections while it runs a batch
  // of at most `maxBatch` reads.
  BoardReads(Pool& pool, int threads, int maxBatch);
  ~BoardReads();  // answers what waits, then the threads end
  BoardReads(const BoardReads&) = delete;
  BoardReads& operator=(const BoardReads&) = delete;

  // `done` is called once, on a reading thread.
  void read(BoardQuery query, Done done);

 private:
  struct Pending {
    BoardQuery query;
    Done done;
  };
  void work();

  Pool& pool_;
  const std::size_t maxBatch_;
  std::mutex m_;
  std::condition_variable wake_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace pqs
