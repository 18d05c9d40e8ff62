#pragma once
// The per-device progress store: integers and texts by key, kept across launches.
#include <string>
#include <string_view>

namespace core {

class Store {
 public:
  virtual ~Store() = default;
  virtual int getInt(std::string_view key, int defaultValue) = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  virtual std::string getText(std::string_view key, std::string_view defaultValue) = 0;
  virtual void setText(std::string_view key, std::string_view value) = 0;
  // Makes every write so far durable. Stores that commit each write at once may do nothing here.
  virtual void save() = 0;
};

}  // namespace core
