/*
 * Support code for the store tests: it builds rows, tables and raw bytes in a temporary folder and
 * supplies two file layers that a test puts in force with ScopedFileLayer. FaultFiles sends its
 * calls through pass(), which counts them and may fail or kill there, and otherwise forwards to an
 * inner layer. MemoryFiles keeps a current and a durable copy of both file contents and folder
 * names; sync() and syncDirectory() carry the one into the other, and crash() goes back to the
 * durable one. Stacking FaultFiles on MemoryFiles lets a test stop an operation at a chosen call
 * and then cut the power.
 */
#include "fixture.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "registry/schema.h"
#include "store/write_scope.h"

namespace fs = std::filesystem;

namespace storetest {

// Digits are paired after blanks and newlines are skipped, so "41 42" and "4142" both give "AB". A
// lone digit at the end is dropped, and a pair that does not start as a number makes std::stoi
// throw.
std::string hex(const std::string& digits) {
  std::string out, pair;
  for (char c : digits) {
    if (c == ' ' || c == '\n') continue;
    pair += c;
    if (pair.size() == 2) {
      out += static_cast<char>(std::stoi(pair, nullptr, 16));
      pair.clear();
    }
  }
  return out;
}

std::string toHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Unsigned, because a negative char would make c >> 4 a negative index; 0xff gives 15 and 15, so
  // "ff".
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Keeps the values alone, in cell order, so that results can be compared with == whatever the
// fields are called.
std::vector<Record> records(const store::RowList& rows) {
  std::vector<Record> out;
  for (const store::Row& r : rows) {
    Record rec;
    for (const store::Cell& c : r.cells()) rec.push_back(c.value);
    out.push_back(rec);
  }
  return out;
}

// Asks for the records whose first field contains the empty text, which stands for all of them. A
// table with no readable fields gives an empty list, as does one with no records, so a test that
// must tell them apart has to check exists() or fields() too.
std::vector<Record> readAll(const std::string& path) {
  store::Table t(path);
  store::RowList rows;
  // What could be read: a test that fails the reads compares it with what it expects.
  if (!t.fields().empty()) static_cast<void>(t.selectContaining(rows, t.fields().front().name, ""));
  return records(rows);
}

store::Row row(const std::vector<std::pair<std::string, std::string>>& cells) {
  store::Row r;
  for (const auto& [name, value] : cells) r.add(name, 50).setValue(value);
  return r;
}

store::Row car(const std::string& number, const std::string& owner, const std::string& cid,
               const std::string& did, const std::string& model) {
  return row({{"model", model}, {"number", number}, {"owner", owner}, {"cid", cid}, {"did", did}});
}

void StoreTest::SetUp() {
  std::random_device rd;
  // Two random draws in the name keep tests that run at the same time out of each other's folders.
  dir_ =
      (fs::temp_directory_path() / ("carbook-store-" + std::to_string(rd()) + std::to_string(rd()))).string();
  fs::create_directories(fs::path(dir_) / "datas");
}

void StoreTest::TearDown() {
  // With an error code remove_all reports a failure instead of throwing, so cleaning up cannot
  // fail a test.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

// A file that cannot be opened reads as an empty string, the same as an empty file; use exists()
// to tell them apart.
std::string StoreTest::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites the file in place and does not go through the file layer, so these bytes are neither
// counted nor failed by FaultFiles.
void StoreTest::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void StoreTest::corruptByte(const std::string& name, std::size_t offset, unsigned char value) const {
  std::string bytes = read(name);
  // A failed ASSERT returns from this helper only; the calling test goes on with the file
  // unchanged.
  ASSERT_LT(offset, bytes.size());
  bytes[offset] = static_cast<char>(value);
  write(name, bytes);
}

void StoreTest::truncate(const std::string& name, std::size_t size) const {
  fs::resize_file(path(name), size);
}

bool StoreTest::exists(const std::string& name) const {
  return fs::exists(path(name));
}

std::vector<std::string> StoreTest::list(const std::string& sub) const {
  // The set sorts the names, since directory_iterator gives them in no fixed order and tests
  // compare whole lists.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(path(sub))) names.insert(e.path().filename().string());
  return std::vector<std::string>(names.begin(), names.end());
}

// Counts names that start with a dot and end in ".tmp", so a journal such as ".cars.bas.journal"
// is not a leftover.
std::vector<std::string> StoreTest::leftovers() const {
  std::vector<std::string> out;
  for (const std::string& name : list())
    if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0)
      out.push_back(name);
  return out;
}

void updateStoppedBeforeTableSync(const std::string& path, const store::Row& row, const std::string& field,
                                  const std::string& value) {
  FaultFiles faults(store::systemFileLayer());
  int syncs = 0;
  // pass() calls the hook before it decides whether to fail, so stopAt(k) set here already fails
  // this very sync and whatever follows. The journal entry is then synced, while the table's own
  // sync never reaches the inner layer.
  faults.onCall([&](const std::string& name, int k) {
    if (name == "sync" && ++syncs == 2) faults.stopAt(k);  // the journal's is the first
  });
  store::ScopedFileLayer scope(faults);
  static_cast<void>(store::Table(path).update(row, field, value));  // stopped: it fails
  // failed() keeps the first failure, so this also proves that the update got as far as a second
  // sync; with only one it would be empty.
  EXPECT_EQ(faults.failed(), "sync");
}

std::string StoreTest::makeCars(const std::vector<store::Row>& rows) const {
  const std::string p = path("datas/cars.bas");
  store::Table t(p);
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
  EXPECT_TRUE(t.create(registry::carsTable().fields));
  for (const store::Row& r : rows) EXPECT_TRUE(store::Table(p).append(r));
  return p;
}

// setLockWait hands back the wait it replaces; the destructor restores it, so nested scopes unwind
// correctly.
ScopedLockWait::ScopedLockWait(std::chrono::milliseconds wait) : previous_(store::setLockWait(wait)) {}

ScopedLockWait::~ScopedLockWait() {
  store::setLockWait(previous_);
}

// FaultFiles

store::Status FaultFiles::pass(const char* name, const std::string& path) {
  // The count goes up first, so calls are numbered from 1 and a hook sees the number of the call
  // being made. Tests find the end of an operation by calls() staying below the number they asked
  // for, so each forwarded method must pass here exactly once.
  ++calls_;
  if (hook_) hook_(name, calls_);
#ifdef SIGKILL  // the kill tests fork, so they run where POSIX signals are
  if (killAt_ && calls_ == killAt_) std::raise(SIGKILL);
#endif
  // failAt_ hits one call, stopAt_ that call and all later ones: with 3, the first fails call 3
  // only, the second 3, 4, 5 and on, as if the process had ended there. A zero stopAt_ turns
  // stopping off.
  const bool fail = calls_ == failAt_ || (stopAt_ && calls_ >= stopAt_);
  if (!fail) return store::Status();
  // Only the first failure is kept; after a stop, cleanup calls fail as well and would otherwise
  // hide where it began.
  if (failed_.empty()) {
    failed_ = name;
    failedPath_ = path;
  }
  return store::Status::failure(std::string("injected failure of ") + name);
}

store::Result<store::FileId> FaultFiles::open(const std::string& path, store::OpenMode mode) {
  const bool refused =
      refuseWrites_ && (mode == store::OpenMode::kReadWrite || mode == store::OpenMode::kCreateNew ||
                        mode == store::OpenMode::kReadWriteSide);
  // Counted before the read-only refusal, so a refused open still takes a call number and an
  // injected failure wins over it.
  if (const store::Status passed = pass("open", path); !passed) return passed;
  if (refused) return store::Status::failure("Read-only file system");
  store::Result<store::FileId> file = inner_.open(path, mode);
  // Later calls carry only the id; this map lets failedPath() name the file they failed on.
  if (file) paths_[*file] = path;
  return file;
}

const std::string& FaultFiles::pathOf(store::FileId file) const {
  // Static, so the reference returned for an unknown id stays valid.
  static const std::string unknown;
  const auto it = paths_.find(file);
  return it == paths_.end() ? unknown : it->second;
}

// A refused close still frees the file, as on Linux.
store::Status FaultFiles::close(store::FileId file) {
  // The path must be looked up before the id is erased. The inner close runs even when the call is
  // failed, and the injected failure is then the one reported.
  const store::Status passed = pass("close", pathOf(file));
  paths_.erase(file);
  const store::Status closed = inner_.close(file);
  return passed ? closed : passed;
}

store::Result<std::size_t> FaultFiles::readAt(store::FileId file, std::int64_t offset, void* buffer,
                                              std::size_t size) {
  if (const store::Status passed = pass("readAt", pathOf(file)); !passed) return passed;
  return inner_.readAt(file, offset, buffer, size);
}

store::Status FaultFiles::writeAt(store::FileId file, std::int64_t offset, const void* buffer,
                                  std::size_t size) {
  // An injected failure returns before the inner layer is touched, so a failed write leaves no
  // partial bytes.
  if (const store::Status passed = pass("writeAt", pathOf(file)); !passed) return passed;
  return inner_.writeAt(file, offset, buffer, size);
}

store::Result<std::int64_t> FaultFiles::size(store::FileId file) {
  if (const store::Status passed = pass("size", pathOf(file)); !passed) return passed;
  return inner_.size(file);
}

store::Status FaultFiles::truncate(store::FileId file, std::int64_t size) {
  if (const store::Status passed = pass("truncate", pathOf(file)); !passed) return passed;
  return inner_.truncate(file, size);
}

store::Status FaultFiles::sync(store::FileId file) {
  if (const store::Status passed = pass("sync", pathOf(file)); !passed) return passed;
  return inner_.sync(file);
}

store::Status FaultFiles::syncDirectory(const std::string& dir) {
  if (const store::Status passed = pass("syncDirectory", dir); !passed) return passed;
  return inner_.syncDirectory(dir);
}

store::Status FaultFiles::rename(const std::string& from, const std::string& to) {
  // A failed rename is recorded under its source path, not its target.
  if (const store::Status passed = pass("rename", from); !passed) return passed;
  return inner_.rename(from, to);
}

store::Status FaultFiles::remove(const std::string& path) {
  if (const store::Status passed = pass("remove", path); !passed) return passed;
  return inner_.remove(path);
}

store::Result<std::vector<std::string>> FaultFiles::listFolder(const std::string& dir) {
  if (const store::Status passed = pass("listFolder", dir); !passed) return passed;
  return inner_.listFolder(dir);
}

store::Status FaultFiles::copyPermissions(store::FileId from, store::FileId to) {
  if (const store::Status passed = pass("copyPermissions", pathOf(to)); !passed) return passed;
  return inner_.copyPermissions(from, to);
}

store::Result<store::FileOwnership> FaultFiles::ownership(store::FileId file) {
  if (const store::Status passed = pass("ownership", pathOf(file)); !passed) return passed;
  return inner_.ownership(file);
}

store::Result<store::FileStamp> FaultFiles::stamp(const std::string& path) {
  if (const store::Status passed = pass("stamp", path); !passed) return passed;
  return inner_.stamp(path);
}

store::Status FaultFiles::tryLock(store::FileId file, store::LockKind kind) {
  // Recorded as "lock", not by the method's name; tests that compare failed() must use that word.
  if (const store::Status passed = pass("lock", pathOf(file)); !passed) return passed;
  return inner_.tryLock(file, kind);
}

// MemoryFiles

namespace {

// "datas/cars.bas" gives "datas", and a name without a slash gives ".". Folders are matched by
// this exact text.
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Why a call on a file id the layer does not know fails.
store::Status notOpen() {
  return store::Status::failure("Bad file descriptor");
}

}  // namespace

void MemoryFiles::put(const std::string& path, const std::string& bytes) {
  auto inode = std::make_shared<Inode>();
  // Contents and name are both made durable at once, so a file put here survives crash() without
  // any sync.
  inode->data = inode->durable = bytes;
  names_[path] = durableNames_[path] = inode;
}

std::string MemoryFiles::bytes(const std::string& path) const {
  auto it = names_.find(path);
  return it == names_.end() ? std::string() : it->second->data;
}

std::vector<std::string> MemoryFiles::names() const {
  std::vector<std::string> out;
  for (const auto& entry : names_) out.push_back(entry.first);
  return out;
}

void MemoryFiles::crash() {
  // Ids opened before the crash stop working. Names go back first, then contents: a file whose
  // folder was synced but not its data comes back empty, and a rename without a folder sync is
  // undone.
  open_.clear();
  names_ = durableNames_;
  for (auto& entry : names_) entry.second->data = entry.second->durable;
}

// The shared pointer keeps an open file's contents alive after its name is removed or replaced, as
// on POSIX systems.
std::shared_ptr<MemoryFiles::Inode> MemoryFiles::inodeOf(store::FileId file) const {
  auto it = open_.find(file);
  return it == open_.end() ? nullptr : it->second;
}

store::Result<store::FileId> MemoryFiles::open(const std::string& path, store::OpenMode mode) {
  if (dirs_.count(path)) return store::Status::failure(store::reason::kNotRegular, store::Code::kNotRegular);
  auto it = names_.find(path);
  std::shared_ptr<Inode> inode;
  if (it != names_.end()) {
    if (mode == store::OpenMode::kCreateNew)
      return store::Status::failure("File exists", store::Code::kAlreadyThere);
    inode = it->second;
  } else {
    // These modes need an existing file; the others create one, provided the parent folder is
    // known. The new name goes into names_ only, so it is lost in a crash until syncDirectory().
    if (mode == store::OpenMode::kRead || mode == store::OpenMode::kReadWrite ||
        mode == store::OpenMode::kLockExisting || mode == store::OpenMode::kReadSide ||
        mode == store::OpenMode::kReadWriteSide || !dirs_.count(parentOf(path)))
      return store::Status::failure("No such file or directory", store::Code::kNotFound);
    inode = std::make_shared<Inode>();
    names_[path] = inode;
  }
  open_[next_] = inode;
  // Ids are not reused, so one that was closed cannot reach a file opened later.
  return next_++;
}

store::Status MemoryFiles::close(store::FileId file) {
  return open_.erase(file) == 1 ? store::Status() : notOpen();
}

store::Result<std::size_t> MemoryFiles::readAt(store::FileId file, std::int64_t offset, void* buffer,
                                               std::size_t size) {
  auto inode = inodeOf(file);
  if (!inode) return notOpen();
  const auto at = static_cast<std::size_t>(offset);
  // Reading at or past the end gives 0 bytes, and this check keeps the subtraction below from
  // wrapping. With 10 bytes, asking for 5 at offset 8 gives 2.
  if (at >= inode->data.size()) return std::size_t{0};
  const std::size_t n = std::min(size, inode->data.size() - at);
  std::memcpy(buffer, inode->data.data() + at, n);
  return n;
}

store::Status MemoryFiles::writeAt(store::FileId file, std::int64_t offset, const void* buffer,
                                   std::size_t size) {
  auto inode = inodeOf(file);
  if (!inode) return notOpen();
  const auto at = static_cast<std::size_t>(offset);
  // A gap is filled with zeros: 2 bytes written at offset 6 of a 4-byte file make it 8 long, with
  // bytes 4 and 5 zero.
  if (inode->data.size() < at + size) inode->data.resize(at + size, '\0');
  std::memcpy(&inode->data[at], buffer, size);
  // stamp() reports this count as the file's times, so a rewrite of the same size still shows as a
  // change.
  ++inode->writes;
  return store::Status();
}

store::Result<std::int64_t> MemoryFiles::size(store::FileId file) {
  auto inode = inodeOf(file);
  if (!inode) return notOpen();
  return static_cast<std::int64_t>(inode->data.size());
}

store::Status MemoryFiles::truncate(store::FileId file, std::int64_t size) {
  auto inode = inodeOf(file);
  if (!inode) return notOpen();
  inode->data.resize(static_cast<std::size_t>(size), '\0');
  ++inode->writes;
  return store::Status();
}

store::Result<store::FileStamp> MemoryFiles::stamp(const std::string& path) {
  store::FileStamp out;
  auto it = names_.find(path);
  // A missing file is a successful answer, not a failure.
  if (it == names_.end()) return out;
  out.present = true;
  // The inode's address serves as its number, so a file renamed over the path shows as a different
  // one.
  out.inode = reinterpret_cast<std::uintptr_t>(it->second.get());
  out.size = static_cast<std::int64_t>(it->second->data.size());
  out.modified = out.changed = it->second->writes;
  return out;
}

store::Status MemoryFiles::sync(store::FileId file) {
  auto inode = inodeOf(file);
  if (!inode) return notOpen();
  // Saves the contents only; a new file's name also needs syncDirectory() to survive.
  inode->durable = inode->data;
  return store::Status();
}

store::Status MemoryFiles::syncDirectory(const std::string& dir) {
  if (!dirs_.count(dir)) return store::Status::failure("No such file or directory", store::Code::kNotFound);
  // Names gone from this folder are dropped, then the present ones copied. Without the first pass
  // a removed or renamed file would come back after a crash. erase() returns the next entry, so
  // the loop must not advance again.
  for (auto it = durableNames_.begin(); it != durableNames_.end();)
    it = parentOf(it->first) == dir && !names_.count(it->first) ? durableNames_.erase(it) : std::next(it);
  for (const auto& entry : names_)
    if (parentOf(entry.first) == dir) durableNames_[entry.first] = entry.second;
  return store::Status();
}

store::Status MemoryFiles::rename(const std::string& from, const std::string& to) {
  auto it = names_.find(from);
  if (it == names_.end() || dirs_.count(to) || !dirs_.count(parentOf(to)))
    return store::Status::failure("No such file or directory", store::Code::kNotFound);
  // The inode is taken out before the entry is erased, as erasing ends the iterator. Any file at
  // the target is replaced, and the durable names do not change yet.
  auto inode = it->second;
  names_.erase(it);
  names_[to] = inode;
  return store::Status();
}

store::Result<std::vector<std::string>> MemoryFiles::listFolder(const std::string& dir) {
  if (!dirs_.count(dir)) return store::Status::failure("No such file or directory", store::Code::kNotFound);
  std::vector<std::string> names;
  for (const auto& entry : names_)
    if (parentOf(entry.first) == dir) names.push_back(entry.first.substr(dir.size() + 1));
  return names;
}

store::Status MemoryFiles::remove(const std::string& path) {
  // Removing a missing name succeeds too. The durable name stays, so a crash before
  // syncDirectory() brings the file back.
  names_.erase(path);
  return store::Status();
}

}  // namespace storetest
