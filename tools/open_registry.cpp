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

std::unique_ptr<registry::Registry> openRegistry(const std::string& location, const std::string& after) {
  registry::Result<std::unique_ptr<registry::Registry>> opened = registry::open(location);
  if (opened) return std::move(*opened);
  registryFailure(opened.status(), after);
  return nullptr;
}

}  // namespace tool
