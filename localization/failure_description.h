#pragma once
// How a caught failure is written into a log line: its kind (the exception's type, demangled)
// and its message, as "localization::KeyNotFound: the given key is not in the text table".
#include <exception>
#include <string>

namespace localization {

std::string describeFailure(const std::exception& e);
// For the failure currently being handled (inside a catch block); "unknown failure" for one
// that is not a std::exception.
std::string describeCurrentFailure();

}  // namespace localization
