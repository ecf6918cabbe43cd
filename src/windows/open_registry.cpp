/*
 * Opens the registry at a location and installs it as the current one only on success, so a failed
 * attempt leaves the one in use as it was.
 */
#include "windows/open_registry.h"

#include <memory>
#include <utility>

#include "registry/registry.h"
#include "text/cp1251.h"
#include "ui/dialog.h"

bool openRegistry(const std::string& location, ui::CDialog& owner) {
  registry::Result<std::unique_ptr<registry::Registry>> opened = registry::open(location);
  if (!opened) {
    owner.MessageBox(text::cp1251("Не удалось открыть базу") + "\n" + opened.status().reason(),
                     text::cp1251("Attention"));
    return false;
  }
  registry::use(std::move(*opened));
  return true;
}
