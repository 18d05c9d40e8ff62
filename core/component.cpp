#include "core/component.h"

#include <algorithm>

#include "core/platform.h"

namespace core {

void Component::startSequence(Sequence seq) {
  if (!seq.valid()) return;
  seq.begin(clock().now());
  if (seq.done()) return;
  // While resumeSequences walks sequences_ the vector must not move under it: a sequence started
  // from one of its steps waits in starting_ until the walk ends.
  (resuming_ ? starting_ : sequences_).push_back(std::move(seq));
}

bool Component::hasSequences() const { return !sequences_.empty() || !starting_.empty(); }

std::optional<Micros> Component::nextSequenceDue() const {
  std::optional<Micros> due;
  for (const auto* list : {&sequences_, &starting_})
    for (const Sequence& s : *list)
      if (!s.done() && (!due || s.due() < *due)) due = s.due();
  return due;
}

void Component::resumeSequences(Micros now) {
  if (resuming_) return;
  resuming_ = true;
  auto runDue = [&](Sequence& s) {
    while (s.dueBy(now) && !object_->destroyed()) s.resume();
  };
  // Joins the newcomers and drops the finished, even when a step throws.
  struct Finish {
    Component& c;
    ~Finish() {
      for (Sequence& s : c.starting_) c.sequences_.push_back(std::move(s));
      c.starting_.clear();
      std::erase_if(c.sequences_, [](const Sequence& s) { return s.done(); });
      c.resuming_ = false;
    }
  } finish{*this};
  for (Sequence& s : sequences_) runDue(s);
  // Sequences started by those steps already ran their first step; their next may be due too
  // (a wait of 0), in this same frame.
  while (!starting_.empty() && !object_->destroyed()) {
    std::vector<Sequence> batch = std::move(starting_);
    starting_.clear();
    for (Sequence& s : batch) runDue(s);
    for (Sequence& s : batch) sequences_.push_back(std::move(s));
  }
}

}  // namespace core
