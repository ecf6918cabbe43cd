#include "registry/registry.h"

#include <utility>

#include "registry/folder_registry.h"
#include "registry/location.h"

namespace registry {

namespace {

std::unique_ptr<Registry>& held() {
  static std::unique_ptr<Registry> registry;
  return registry;
}

}  // namespace

Registry& current() {
  std::unique_ptr<Registry>& registry = held();
  if (!registry) registry = std::make_unique<FolderRegistry>(kDefaultLocation);
  return *registry;
}

void use(std::unique_ptr<Registry> registry) {
  held() = std::move(registry);
}

}  // namespace registry
