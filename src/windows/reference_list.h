#pragma once
// What the districts, models and stations lists share: the duplicate test,
// the selection after a delete, the selection by prefix after an add or a
// change, and reading a list from its table.

#include <initializer_list>
#include <string>
#include <utility>

#include "registry/schema.h"
#include "store/row.h"
#include "store/table.h"

namespace ui {
class CDialog;
class ListBox;
}  // namespace ui

namespace reference_list {

// The width of a field of the table; 0 when it has no field of that name.
int fieldWidth(const registry::TableSchema& schema, const std::string& field);

// A row for append or update, one cell per value, widths from the table.
store::Row makeRow(const registry::TableSchema& schema,
                   std::initializer_list<std::pair<const char*, std::string>> values);

// The table exists, or was created now with its fields. false: it could not
// be created.
bool ensure(store::Table& table, const registry::TableSchema& schema);

// Every record in file order; none when the table is missing.
store::RowList readAll(const store::Table& table);

// Empties the list and adds the name field of every row (the list sorts).
void fill(ui::ListBox& list, const store::RowList& rows, const std::string& nameField);

// The id of the first row whose name field is exactly `name`, or -1.
int idByName(const store::RowList& rows, const std::string& nameField, const std::string& name);

// The duplicate test of the lists: against the entries, not the file, with
// only Latin A-Z folded.
bool isListed(const ui::ListBox& list, const std::string& name);

// Adds the name in its sorted place and selects the first entry, from the
// top, that begins with it (no notification).
void addAndSelect(ui::ListBox& list, const std::string& name);

// After the entry at `position` was deleted: selects the entry now there,
// else the one before it. Returns the selected text, "" for an empty list.
std::string selectAfterDelete(ui::ListBox& list, int position);

// "База не существует", caption "Attention".
void reportMissingTable(ui::CDialog& dialog);

}  // namespace reference_list
