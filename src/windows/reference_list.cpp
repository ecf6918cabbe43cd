/*
 * Helpers that work on the list box alone and never ask the registry, so their answers are only as
 * fresh as the entries shown.
 */
#include "windows/reference_list.h"

#include <algorithm>

#include "text/compare.h"
#include "text/cp1251.h"
#include "ui/dialog.h"

namespace reference_list {

bool isListed(const ui::ListBox& list, const std::string& name) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (text::equalLatinFold(list.GetText(i), name)) return true;
  return false;
}

void addAndSelect(ui::ListBox& list, const std::string& name) {
  list.AddString(name);
  // Starting at -1 searches from the first entry.
  list.SelectString(-1, name);
}

std::string selectAfterDelete(ui::ListBox& list, int position) {
  int count = list.GetCount();
  if (count == 0) return {};
  // Deleting position 4 of 5 leaves 4 entries, so min(4, 3) selects the new last one.
  int index = std::min(position, count - 1);
  list.SetCurSel(index);
  return list.GetText(index);
}

void reportMissingTable(ui::CDialog& dialog) {
  dialog.MessageBox(text::cp1251("База не существует"), text::cp1251("Attention"));
}

}  // namespace reference_list
