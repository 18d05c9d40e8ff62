// The queue of reads and who runs them: no thread of its own; the request threads themselves
// take turns at running a batch, each leaving with its own answer.
#include "server/board_reads.h"

#include <algorithm>

namespace pqs {

BoardReads::BoardReads(Pool& pool, int connections, int maxBatch)
    : pool_(pool), connections_(std::max(1, connections)), maxBatch_(static_cast<std::size_t>(std::max(1, maxBatch))) {}

std::optional<Board> BoardReads::read(BoardQuery query) {
  Pending me(std::move(query));
  std::unique_lock lock(m_);
  queue_.push_back(&me);
  while (!me.done) {
    if (running_ < connections_ && !queue_.empty()) {
      // A connection is free: this thread runs the oldest reads waiting (its own among them,
      // or in a later turn).
      ++running_;
      std::vector<Pending*> batch;
      while (!queue_.empty() && batch.size() < maxBatch_) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
      lock.unlock();
      run(batch);
      lock.lock();
      --running_;
      for (Pending* p : batch) {
        p->done = true;
        if (p != &me) p->wake.notify_one();  // under the lock: a waiter leaves only after it
      }
      if (!queue_.empty()) queue_.front()->wake.notify_one();  // the next batch's runner
      continue;
    }
    me.wake.wait(lock);
  }
  if (me.error) std::rethrow_exception(me.error);
  return std::move(me.result);
}

void BoardReads::run(const std::vector<Pending*>& batch) {
  try {
    std::vector<BoardQuery> queries;
    queries.reserve(batch.size());
    for (const Pending* p : batch) queries.push_back(p->query);
    auto c = pool_.take();
    auto answers = readBoards(*c, queries);
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i]->result = std::move(answers[i]);
  } catch (...) {
    for (Pending* p : batch) p->error = std::current_exception();
  }
}

}  // namespace pqs
