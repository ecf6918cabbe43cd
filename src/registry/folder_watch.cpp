#include "registry/folder_watch.h"

#include "store/table_io.h"

namespace registry {

FolderWatch::FolderWatch(std::string dir)
    : schemas_{&districtsTable(), &stationsTable(), &modelsTable(), &carsTable()} {
  for (std::size_t i = 0; i < kTables; ++i) {
    tablePaths_[i] = schemas_[i]->pathIn(dir);
    journalPaths_[i] = store::io::sidePaths(tablePaths_[i]).journal;
  }
}

Result<FolderWatch::TableLook> FolderWatch::look(std::size_t table) const {
  store::FileLayer& files = store::fileLayer();
  const Result<store::FileStamp> stamp = files.stamp(tablePaths_[table]);
  if (!stamp) return stamp.status().about(tablePaths_[table]);
  const Result<store::FileStamp> journal = files.stamp(journalPaths_[table]);
  if (!journal) return journal.status().about(journalPaths_[table]);
  return TableLook{*stamp, *journal};
}

std::size_t FolderWatch::indexOf(const TableSchema* table) const {
  std::size_t i = 0;
  while (i + 1 < kTables && schemas_[i] != table) ++i;
  return i;
}

Result<bool> FolderWatch::changed() {
  std::array<TableLook, kTables> now;
  for (std::size_t i = 0; i < kTables; ++i) {
    const Result<TableLook> seen = look(i);
    if (!seen) return seen.status();
    now[i] = *seen;
  }
  const bool differs = watching_ && now != seen_;
  seen_ = now;
  watching_ = true;
  return differs;
}

FolderWatch::OwnWrite::OwnWrite(FolderWatch& watch, std::initializer_list<const TableSchema*> tables)
    : watch_(watch) {
  if (!watch_.watching_) return;
  std::vector<std::string> paths;
  std::string names;
  for (const TableSchema* table : tables) {
    tables_.push_back(watch_.indexOf(table));
    paths.push_back(watch_.tablePaths_[tables_.back()]);
    names += (names.empty() ? "" : ", ") + paths.back();
  }
  scope_.emplace(paths);
  if (!*scope_) {
    // Another program kept a lock past the wait: the write would wait as
    // long again and fail alike. Any other reason (no folder, a lock file
    // that cannot be made) is the write's own to meet and tell, as it
    // would without the watch; what it changes then shows as another's.
    if (scope_->status().code() == Code::kInUse) status_ = scope_->status().about(names);
    scope_.reset();
    return;
  }
  for (std::size_t table : tables_) {
    const Result<TableLook> before = watch_.look(table);
    unchangedBefore_.push_back(before.ok() && *before == watch_.seen_[table]);
  }
}

// The look after is taken while the locks are still held: the scope goes
// after this body.
FolderWatch::OwnWrite::~OwnWrite() {
  if (!scope_) return;
  for (std::size_t k = 0; k < tables_.size(); ++k) {
    if (!unchangedBefore_[k]) continue;
    const Result<TableLook> after = watch_.look(tables_[k]);
    if (after) watch_.seen_[tables_[k]] = *after;
  }
}

}  // namespace registry
