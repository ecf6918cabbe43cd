#pragma once
// What the districts, models and stations lists share: the duplicate test,
// the selection after a delete and the selection by prefix after an add or
// a change.

#include <string>

namespace ui {
class CDialog;
class ListBox;
}  // namespace ui

namespace reference_list {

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
