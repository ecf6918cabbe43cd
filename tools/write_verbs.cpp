// append, update, remove: the verbs that change the records of a table.

#include <optional>
#include <string>
#include <vector>

#include "store/write_scope.h"
#include "verbs.h"

namespace tool {

int runAppend(const Args& args) {
  const std::string& file = args.operands[1];
  auto opened = openTable(file);
  if (!opened) return kFailed;
  store::Table& table = *opened;
  std::vector<Assignment> values;
  if (!parseAssignments(table, file, {args.operands.begin() + 2, args.operands.end()}, values)) return kUsage;
  // Fields not given are written as the store writes them: "Empty" or 0.
  store::Row row;
  for (const Assignment& a : values) row.add(a.field->name, a.field->width).setValue(a.value);
  const store::Status appended = table.append(row);
  if (!appended) return failure(file, "cannot append the record: " + appended.reason());
  return kOk;
}

int runUpdate(const Args& args) {
  const std::string& file = args.operands[1];
  auto opened = openTable(file);
  if (!opened) return kFailed;
  std::string whereField, whereValue;
  if (!parseWhere(*opened, file, args, whereField, whereValue)) return kUsage;
  std::vector<Assignment> values;
  if (!parseAssignments(*opened, file, {args.operands.begin() + 2, args.operands.end()}, values))
    return kUsage;

  // The record is read and rewritten under one hold of the lock, so a change
  // another program makes to it in between cannot be lost.
  // (A header changed since the table was opened makes the update fail.)
  store::WriteScope scope(*opened);
  if (!scope) return failure(file, scope.status().reason());
  store::Table& table = *opened;

  // The store rewrites every field of the record and writes "Empty" or 0 for
  // a field the row lacks; the fields not given keep their values, so the
  // row starts from the record the store will rewrite: the first match. (Its
  // number key is in the row too; the store never writes it.)
  // A read that fails says why: it is not taken for "no such record".
  std::optional<store::Row> current;
  const store::Status read = table.select(whereField, whereValue, [&current](const store::Row& match) {
    current = match;
    return false;  // the first match is the one the store rewrites
  });
  if (!read) return failure(file, "cannot read the record: " + read.reason());
  if (!current) return failure(file, "no record where " + *args.where);
  store::Row row;
  for (const auto& f : table.fields()) {
    std::string value = current->get(f.name);
    for (const Assignment& a : values) {
      if (a.field == &f) value = a.value;
    }
    row.add(f.name, f.width).setValue(value);
  }
  const store::Status updated = table.update(row, whereField, whereValue);
  if (!updated) return failure(file, "cannot update the record: " + updated.reason());
  return kOk;
}

int runRemove(const Args& args) {
  const std::string& file = args.operands[1];
  auto opened = openTable(file);
  if (!opened) return kFailed;
  store::Table& table = *opened;
  std::string whereField, whereValue;
  if (!parseWhere(table, file, args, whereField, whereValue)) return kUsage;
  const store::Status removed = table.remove(whereField, whereValue);
  if (!removed) return failure(file, "cannot remove the records: " + removed.reason());
  return kOk;
}

}  // namespace tool
