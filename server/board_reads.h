// Leaderboard reads, combined: a read that finds a reading connection free runs at once; reads
// that come while every reading connection is busy wait in a queue, and the next connection that
// frees up answers all of them in one statement (one round trip, one plan, each leaderboard's top
// read once). Under load that trades a little waiting for many fewer round trips to PostgreSQL;
// with one read at a time it is the single statement it was. Nothing is kept between batches, so
// the server stays stateless and every answer is as fresh as the statement that made it.
#pragma once
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "server/db.h"
#include "server/store.h"

namespace pqs {

class BoardReads {
 public:
  // At most `connections` batches at once (each holds one of `pool`'s connections), each of at
  // most `maxBatch` reads.
  BoardReads(Pool& pool, int connections, int maxBatch);

  // The board as readBoards answers it; nothing when the token's hash is unknown. Throws what
  // the database threw (DatabaseDown, DatabaseError) for the batch it was in.
  std::optional<Board> read(BoardQuery query);

 private:
  struct Pending {
    explicit Pending(BoardQuery q) : query(std::move(q)) {}
    BoardQuery query;
    std::optional<Board> result;
    std::exception_ptr error;
    bool done = false;
    std::condition_variable wake;
  };
  void run(const std::vector<Pending*>& batch);

  Pool& pool_;
  const int connections_;
  const std::size_t maxBatch_;
  std::mutex m_;
  std::deque<Pending*> queue_;
  int running_ = 0;
};

}  // namespace pqs
