#include "windows/reference_list.h"

#include <algorithm>
#include <cstdlib>

#include "text/compare.h"
#include "text/cp1251.h"
#include "ui/dialog.h"

namespace reference_list {

int fieldWidth(const registry::TableSchema& schema, const std::string& field) {
  for (const store::FieldDef& def : schema.fields)
    if (def.name == field) return def.width;
  return 0;
}

store::Row makeRow(const registry::TableSchema& schema,
                   std::initializer_list<std::pair<const char*, std::string>> values) {
  store::Row row;
  for (const auto& [field, value] : values) row.add(field, fieldWidth(schema, field)).setValue(value);
  return row;
}

bool ensure(store::Table& table, const registry::TableSchema& schema) {
  return table.exists() || table.create(schema.fields);
}

store::RowList readAll(const store::Table& table) {
  store::RowList rows;
  table.selectContaining(rows, "id", "");
  return rows;
}

void fill(ui::ListBox& list, const store::RowList& rows, const std::string& nameField) {
  list.ResetContent();
  for (const store::Row& row : rows) list.AddString(row.get(nameField));
}

int idByName(const store::RowList& rows, const std::string& nameField, const std::string& name) {
  for (const store::Row& row : rows)
    if (row.get(nameField) == name) return std::atoi(row.get("id").c_str());
  return -1;
}

bool isListed(const ui::ListBox& list, const std::string& name) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (text::equalLatinFold(list.GetText(i), name)) return true;
  return false;
}

void addAndSelect(ui::ListBox& list, const std::string& name) {
  list.AddString(name);
  list.SelectString(-1, name);
}

std::string selectAfterDelete(ui::ListBox& list, int position) {
  int count = list.GetCount();
  if (count == 0) return {};
  int index = std::min(position, count - 1);
  list.SetCurSel(index);
  return list.GetText(index);
}

void reportMissingTable(ui::CDialog& dialog) {
  dialog.MessageBox(text::cp1251("База не существует"), text::cp1251("Attention"));
}

}  // namespace reference_list
