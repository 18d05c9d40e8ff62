#pragma once
// The analytics service: named custom events, with or without parameters, and events for the end
// of something the game may not live to tell of (a session, a question on screen).
#include <map>
#include <string>

namespace core {

using EventParams = std::map<std::string, std::string>;

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void customEvent(const std::string& name) = 0;
  virtual void customEvent(const std::string& name, const EventParams& params) = 0;

  // Keeps `name` with `params` under `key` (replacing what the key held) to be sent at the next
  // start of the game if this run ends before cancelIfLost(key): the process killed, crashed, the
  // page closed, the power gone. A game that ends of its own accord sends its own event instead
  // and cancels this one. The event is then dated the last moment this run was heard of (the later
  // of this call and its last event); with `elapsed` named, that parameter says how many seconds
  // that was after this call.
  virtual void sendIfLost(const std::string& key, const std::string& name, const EventParams& params,
                          const std::string& elapsed = {}) = 0;
  virtual void cancelIfLost(const std::string& key) = 0;
};

}  // namespace core
