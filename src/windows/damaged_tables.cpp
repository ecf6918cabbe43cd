/*
 * Asks the current registry which table files are damaged and shows their paths in one box over
 * the caller's dialog; with no such path it returns without a box.
 */
#include "windows/damaged_tables.h"

#include <string>
#include <vector>

#include "registry/registry.h"
#include "text/cp1251.h"
#include "ui/dialog.h"

void reportDamagedTables(ui::CDialog& dialog) {
  const std::vector<std::string> paths = registry::current().damagedTables();
  if (paths.empty()) return;
  // The paths are the program's own ASCII names.
  std::string text =
      text::cp1251(paths.size() == 1 ? "Файл повреждён, программа не читает и не изменяет его:"
                                     : "Файлы повреждены, программа не читает и не изменяет их:");
  // Two paths give the plural heading and two lines below it.
  for (const std::string& path : paths) text += "\n" + path;
  dialog.MessageBox(text, text::cp1251("Attention"));
}
