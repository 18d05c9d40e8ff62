#pragma once
// The analytics service: named custom events, with or without parameters.
#include <map>
#include <string>

namespace core {

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void customEvent(const std::string& name) = 0;
  virtual void customEvent(const std::string& name, const std::map<std::string, std::string>& params) = 0;
};

}  // namespace core
