#include "core/component.h"

#include "core/platform.h"

namespace core {

void Component::startSequence(Sequence seq) {
  if (!seq.valid()) return;
  seq.begin(clock().now());
  if (!seq.done()) sequences_.push_back(std::move(seq));
}

void Component::resumeSequences(Micros now) {
  // A step may start another sequence on this component: index, don't iterate, and let the
  // newcomers (whose first step already ran) take their turn in this same pass.
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    Sequence seq = std::move(sequences_[i]);
    seq.resumeUntil(now);
    sequences_[i] = std::move(seq);
  }
  std::erase_if(sequences_, [](const Sequence& s) { return s.done(); });
}

}  // namespace core
