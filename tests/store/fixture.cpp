#include "fixture.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "registry/schema.h"
#include "store/error.h"
#include "store/write_scope.h"

namespace fs = std::filesystem;

namespace storetest {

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
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::vector<Record> records(const store::RowList& rows) {
  std::vector<Record> out;
  for (const store::Row& r : rows) {
    Record rec;
    for (const store::Cell& c : r.cells()) rec.push_back(c.value);
    out.push_back(rec);
  }
  return out;
}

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
  dir_ =
      (fs::temp_directory_path() / ("carbook-store-" + std::to_string(rd()) + std::to_string(rd()))).string();
  fs::create_directories(fs::path(dir_) / "datas");
}

void StoreTest::TearDown() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string StoreTest::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void StoreTest::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void StoreTest::corruptByte(const std::string& name, std::size_t offset, unsigned char value) const {
  std::string bytes = read(name);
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
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(path(sub))) names.insert(e.path().filename().string());
  return std::vector<std::string>(names.begin(), names.end());
}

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
  faults.onCall([&](const std::string& name, int k) {
    if (name == "sync" && ++syncs == 2) faults.stopAt(k);  // the journal's is the first
  });
  store::ScopedFileLayer scope(faults);
  static_cast<void>(store::Table(path).update(row, field, value));  // stopped: it fails
  EXPECT_EQ(faults.failed(), "sync");
}

std::string StoreTest::makeCars(const std::vector<store::Row>& rows) const {
  const std::string p = path("datas/cars.bas");
  store::Table t(p);
  EXPECT_TRUE(t.create(registry::carsTable().fields));
  for (const store::Row& r : rows) EXPECT_TRUE(store::Table(p).append(r));
  return p;
}

ScopedLockWait::ScopedLockWait(std::chrono::milliseconds wait) : previous_(store::setLockWait(wait)) {}

ScopedLockWait::~ScopedLockWait() {
  store::setLockWait(previous_);
}

// FaultFiles

bool FaultFiles::pass(const char* name, const std::string& path) {
  ++calls_;
  if (hook_) hook_(name, calls_);
#ifdef SIGKILL  // the kill tests fork, so they run where POSIX signals are
  if (killAt_ && calls_ == killAt_) std::raise(SIGKILL);
#endif
  const bool fail = calls_ == failAt_ || (stopAt_ && calls_ >= stopAt_);
  if (fail && failed_.empty()) {
    failed_ = name;
    failedPath_ = path;
  }
  if (fail) store::setLastError(std::string("injected failure of ") + name);
  return !fail;
}

store::FileId FaultFiles::open(const std::string& path, store::OpenMode mode, store::OpenError* error) {
  const bool refused =
      refuseWrites_ && (mode == store::OpenMode::readWrite || mode == store::OpenMode::createNew ||
                        mode == store::OpenMode::readWriteSide);
  if (!pass("open", path) || refused) {
    if (error) *error = store::OpenError::failed;
    return store::kNoFile;
  }
  const store::FileId file = inner_.open(path, mode, error);
  if (file != store::kNoFile) paths_[file] = path;
  return file;
}

const std::string& FaultFiles::pathOf(store::FileId file) const {
  static const std::string unknown;
  const auto it = paths_.find(file);
  return it == paths_.end() ? unknown : it->second;
}

// A refused close still frees the file, as on Linux.
bool FaultFiles::close(store::FileId file) {
  const bool ok = pass("close", pathOf(file));
  paths_.erase(file);
  return inner_.close(file) && ok;
}

long long FaultFiles::readAt(store::FileId file, std::int64_t offset, void* buffer, std::size_t size) {
  return pass("readAt", pathOf(file)) ? inner_.readAt(file, offset, buffer, size) : -1;
}

bool FaultFiles::writeAt(store::FileId file, std::int64_t offset, const void* buffer, std::size_t size) {
  return pass("writeAt", pathOf(file)) && inner_.writeAt(file, offset, buffer, size);
}

bool FaultFiles::size(store::FileId file, std::int64_t& out) {
  return pass("size", pathOf(file)) && inner_.size(file, out);
}

bool FaultFiles::truncate(store::FileId file, std::int64_t size) {
  return pass("truncate", pathOf(file)) && inner_.truncate(file, size);
}

bool FaultFiles::sync(store::FileId file) {
  return pass("sync", pathOf(file)) && inner_.sync(file);
}

bool FaultFiles::syncDirectory(const std::string& dir) {
  return pass("syncDirectory", dir) && inner_.syncDirectory(dir);
}

bool FaultFiles::rename(const std::string& from, const std::string& to) {
  return pass("rename", from) && inner_.rename(from, to);
}

bool FaultFiles::remove(const std::string& path) {
  return pass("remove", path) && inner_.remove(path);
}

bool FaultFiles::listFolder(const std::string& dir, std::vector<std::string>& names) {
  return pass("listFolder", dir) && inner_.listFolder(dir, names);
}

bool FaultFiles::copyPermissions(store::FileId from, store::FileId to) {
  return pass("copyPermissions", pathOf(to)) && inner_.copyPermissions(from, to);
}

bool FaultFiles::ownership(store::FileId file, store::FileOwnership& out) {
  return pass("ownership", pathOf(file)) && inner_.ownership(file, out);
}

store::LockResult FaultFiles::tryLock(store::FileId file, store::LockKind kind) {
  return pass("lock", pathOf(file)) ? inner_.tryLock(file, kind) : store::LockResult::failed;
}

// MemoryFiles

namespace {

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

void MemoryFiles::put(const std::string& path, const std::string& bytes) {
  auto inode = std::make_shared<Inode>();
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
  open_.clear();
  names_ = durableNames_;
  for (auto& entry : names_) entry.second->data = entry.second->durable;
}

std::shared_ptr<MemoryFiles::Inode> MemoryFiles::inodeOf(store::FileId file) const {
  auto it = open_.find(file);
  return it == open_.end() ? nullptr : it->second;
}

store::FileId MemoryFiles::open(const std::string& path, store::OpenMode mode, store::OpenError* error) {
  auto failWith = [&](store::OpenError e) {
    if (error) *error = e;
    return store::kNoFile;
  };
  if (dirs_.count(path)) return failWith(store::OpenError::failed);
  auto it = names_.find(path);
  std::shared_ptr<Inode> inode;
  if (it != names_.end()) {
    if (mode == store::OpenMode::createNew) return failWith(store::OpenError::exists);
    inode = it->second;
  } else {
    if (mode == store::OpenMode::read || mode == store::OpenMode::readWrite ||
        mode == store::OpenMode::lockExisting || mode == store::OpenMode::readSide ||
        mode == store::OpenMode::readWriteSide || !dirs_.count(parentOf(path)))
      return failWith(store::OpenError::notFound);
    inode = std::make_shared<Inode>();
    names_[path] = inode;
  }
  if (error) *error = store::OpenError::none;
  open_[next_] = inode;
  return next_++;
}

bool MemoryFiles::close(store::FileId file) {
  return open_.erase(file) == 1;
}

long long MemoryFiles::readAt(store::FileId file, std::int64_t offset, void* buffer, std::size_t size) {
  auto inode = inodeOf(file);
  if (!inode) return -1;
  const auto at = static_cast<std::size_t>(offset);
  if (at >= inode->data.size()) return 0;
  const std::size_t n = std::min(size, inode->data.size() - at);
  std::memcpy(buffer, inode->data.data() + at, n);
  return static_cast<long long>(n);
}

bool MemoryFiles::writeAt(store::FileId file, std::int64_t offset, const void* buffer, std::size_t size) {
  auto inode = inodeOf(file);
  if (!inode) return false;
  const auto at = static_cast<std::size_t>(offset);
  if (inode->data.size() < at + size) inode->data.resize(at + size, '\0');
  std::memcpy(&inode->data[at], buffer, size);
  return true;
}

bool MemoryFiles::size(store::FileId file, std::int64_t& out) {
  auto inode = inodeOf(file);
  if (!inode) return false;
  out = static_cast<std::int64_t>(inode->data.size());
  return true;
}

bool MemoryFiles::truncate(store::FileId file, std::int64_t size) {
  auto inode = inodeOf(file);
  if (!inode) return false;
  inode->data.resize(static_cast<std::size_t>(size), '\0');
  return true;
}

bool MemoryFiles::sync(store::FileId file) {
  auto inode = inodeOf(file);
  if (!inode) return false;
  inode->durable = inode->data;
  return true;
}

bool MemoryFiles::syncDirectory(const std::string& dir) {
  if (!dirs_.count(dir)) return false;
  for (auto it = durableNames_.begin(); it != durableNames_.end();)
    it = parentOf(it->first) == dir && !names_.count(it->first) ? durableNames_.erase(it) : std::next(it);
  for (const auto& entry : names_)
    if (parentOf(entry.first) == dir) durableNames_[entry.first] = entry.second;
  return true;
}

bool MemoryFiles::rename(const std::string& from, const std::string& to) {
  auto it = names_.find(from);
  if (it == names_.end() || dirs_.count(to) || !dirs_.count(parentOf(to))) return false;
  auto inode = it->second;
  names_.erase(it);
  names_[to] = inode;
  return true;
}

bool MemoryFiles::listFolder(const std::string& dir, std::vector<std::string>& names) {
  if (!dirs_.count(dir)) return false;
  for (const auto& entry : names_)
    if (parentOf(entry.first) == dir) names.push_back(entry.first.substr(dir.size() + 1));
  return true;
}

bool MemoryFiles::remove(const std::string& path) {
  names_.erase(path);
  return true;
}

}  // namespace storetest
