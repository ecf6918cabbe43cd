/*
 * Turns the result of opening a registry into a pointer that callers can test. Both open functions
 * pass their Result through one helper, which either hands over the registry or reports the
 * failure through registryFailure() and returns null.
 */
#include "open_registry.h"

#include <iostream>

#include "registry/location.h"
#include "verbs.h"

namespace tool {

int registryFailure(const registry::Status& failure, const std::string& after) {
  std::cerr << "carbook-tool: " << failure.reason()
            << (failure.code() == registry::Code::kNotATable ? " (carbook-tool check tells what is wrong)"
                                                             : "")
            << after << "\n";
  return kFailed;
}

namespace {

std::unique_ptr<registry::Registry> opened(registry::Result<std::unique_ptr<registry::Registry>> registry,
                                           const std::string& after) {
  // A unique_ptr cannot be copied, so ownership is moved out of the Result.
  if (registry) return std::move(*registry);
  registryFailure(registry.status(), after);
  return nullptr;
}

}  // namespace

std::unique_ptr<registry::Registry> openRegistry(const std::string& location, const std::string& after) {
  return opened(registry::open(location), after);
}

std::unique_ptr<registry::Registry> openNewRegistry(const std::string& location) {
  return opened(registry::openForCreate(location), "");
}

}  // namespace tool
