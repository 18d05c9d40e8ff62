/*
 * Turns an exception into log text: its demangled type name, a colon and its message.
 */
#include "localization/failure_description.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace localization {
namespace {

std::string demangled(const char* name) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

std::string describeFailure(const std::exception& e) { return demangled(typeid(e).name()) + ": " + e.what(); }

std::string describeCurrentFailure() {
  try {
    // Rethrows the exception being handled; with none active, this calls std::terminate.
    throw;
  } catch (const std::exception& e) {
    return describeFailure(e);
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace localization
