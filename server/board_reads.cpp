/*
 * Answers board queries on worker threads: read() queues a query with its callback, and a worker
 * takes a batch under m_, then reads its boards in one call and runs the callbacks with the lock
 * released.
 */
#include "server/board_reads.h"

#include <algorithm>

namespace pqs {

// Counts below 1 become 1; with a batch limit of 0 a worker would spin, taking nothing.
BoardReads::BoardReads(Pool& pool, int threads, int maxBatch)
    : pool_(pool), maxBatch_(static_cast<std::size_t>(std::max(1, maxBatch))) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { work(); });
}

// Queries still queued are answered first, since workers leave only on an empty queue.
BoardReads::~BoardReads() {
  {
    std::lock_guard lock(m_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void BoardReads::read(BoardQuery query, Done done) {
  {
    std::lock_guard lock(m_);
    queue_.push_back({std::move(query), std::move(done)});
  }
  wake_.notify_one();
}

void BoardReads::work() {
  for (;;) {
    std::vector<Pending> batch;
    {
      std::unique_lock lock(m_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing waits
      while (!queue_.empty() && batch.size() < maxBatch_) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    std::vector<std::optional<Board>> answers;
    std::exception_ptr error;
    try {
      std::vector<BoardQuery> queries;
      queries.reserve(batch.size());
      for (const Pending& p : batch) queries.push_back(p.query);
      auto c = pool_.take();
      answers = readBoards(*c, queries);
    } catch (...) {
      // One failure fails the whole batch: each callback gets nullopt and this same exception.
      error = std::current_exception();
    }
    for (std::size_t i = 0; i < batch.size(); ++i)
      batch[i].done(error ? std::nullopt : std::move(answers[i]), error);
  }
}

}  // namespace pqs
