#pragma once
// A small vocabulary for the store's tests: a fresh folder with files of
// given bytes (write, read, corruptByte, truncate), rows and records, and file
// layers that fail the k-th call (failCall), stop everything from the k-th
// call on (stopAt), kill the process there (killAt), or keep files in memory
// and lose what was not synced (MemoryFiles::crash).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/results.h"
#include "store/file_layer.h"
#include "store/row.h"
#include "store/table.h"

namespace storetest {

// Bytes from hex digits, spaces ignored: "41 42 02".
std::string hex(const std::string& digits);
// "41 42 02" from bytes.
std::string toHex(const std::string& bytes);

// A record as text values in field order, the way a scan gives it back.
using Record = std::vector<std::string>;
std::vector<Record> records(const store::RowList& rows);
// Every record of the table at `path`, read through the layer in force.
std::vector<Record> readAll(const std::string& path);
// A row of (name, value) cells; widths are only carried along.
store::Row row(const std::vector<std::pair<std::string, std::string>>& cells);

// A car row for the registry's cars table.
store::Row car(const std::string& number, const std::string& owner = "owner", const std::string& cid = "1",
               const std::string& did = "2", const std::string& model = "Volga");

// An update of the table at `path` that a crash stops after it wrote the
// record, before the table's sync: every file-layer call from there on
// fails, so its journal stays beside the table, as a crash inside the
// update leaves it.
void updateStoppedBeforeTableSync(const std::string& path, const store::Row& row, const std::string& field,
                                  const std::string& value);

// A fresh folder with a "datas" inside, removed afterwards.
class StoreTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string read(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;
  void corruptByte(const std::string& name, std::size_t offset, unsigned char value) const;
  void truncate(const std::string& name, std::size_t size) const;
  bool exists(const std::string& name) const;
  // Names in the folder `sub` of the test's folder, sorted.
  std::vector<std::string> list(const std::string& sub = "datas") const;
  // Temporary files in "datas" (".NAME....tmp"): what an operation must not leave.
  std::vector<std::string> leftovers() const;

  // datas/cars.bas with these car rows appended to a new table.
  std::string makeCars(const std::vector<store::Row>& rows) const;

 private:
  std::string dir_;
};

// Another process holding `lockPath` flock'ed (exclusively unless told) for
// this object's lifetime: the holder is ready when the constructor returns.
// It and OtherProcess fork (other_processes.cpp), so only the POSIX build
// has them.
class LockHolder {
 public:
  explicit LockHolder(const std::string& lockPath, bool exclusive = true);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  int release_ = -1;  // closing it lets the holder go
  int pid_ = -1;
};

// Another process, started now, that runs `job` each time run() asks and
// reports its result: a second program, with no lock of this one inherited
// from a later fork. Its lock wait is 100 ms.
class OtherProcess {
 public:
  explicit OtherProcess(std::function<store::Status()> job);
  ~OtherProcess();
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;
  bool run();

 private:
  int command_ = -1, result_ = -1;
  int pid_ = -1;
};

// The lock wait of the store set for a test's lifetime.
class ScopedLockWait {
 public:
  explicit ScopedLockWait(std::chrono::milliseconds wait);
  ~ScopedLockWait();

 private:
  std::chrono::milliseconds previous_;
};

// Passes every call to another layer: the base of test layers that change
// only a call or two.
class ForwardingFiles : public store::FileLayer {
 public:
  explicit ForwardingFiles(store::FileLayer& inner) : inner_(inner) {}

  store::Result<store::FileId> open(const std::string& path, store::OpenMode mode) override {
    return inner_.open(path, mode);
  }
  store::Status close(store::FileId file) override { return inner_.close(file); }
  store::Result<std::size_t> readAt(store::FileId file, std::int64_t offset, void* buffer,
                                    std::size_t size) override {
    return inner_.readAt(file, offset, buffer, size);
  }
  store::Status writeAt(store::FileId file, std::int64_t offset, const void* buffer,
                        std::size_t size) override {
    return inner_.writeAt(file, offset, buffer, size);
  }
  store::Result<std::int64_t> size(store::FileId file) override { return inner_.size(file); }
  store::Status truncate(store::FileId file, std::int64_t size) override {
    return inner_.truncate(file, size);
  }
  store::Status sync(store::FileId file) override { return inner_.sync(file); }
  store::Status syncData(store::FileId file) override { return inner_.syncData(file); }
  store::Status syncDirectory(const std::string& dir) override { return inner_.syncDirectory(dir); }
  store::Status rename(const std::string& from, const std::string& to) override {
    return inner_.rename(from, to);
  }
  store::Status remove(const std::string& path) override { return inner_.remove(path); }
  store::Result<std::vector<std::string>> listFolder(const std::string& dir) override {
    return inner_.listFolder(dir);
  }
  store::Status copyPermissions(store::FileId from, store::FileId to) override {
    return inner_.copyPermissions(from, to);
  }
  store::Result<store::FileOwnership> ownership(store::FileId file) override {
    return inner_.ownership(file);
  }
  store::Result<store::FileStamp> stamp(const std::string& path) override { return inner_.stamp(path); }
  store::Status tryLock(store::FileId file, store::LockKind kind) override {
    return inner_.tryLock(file, kind);
  }

 protected:
  store::FileLayer& inner_;
};

// Wraps another layer and counts its calls; can fail one of them, stop every
// call from one on, kill the process at one, or run a hook before each.
class FaultFiles final : public store::FileLayer {
 public:
  explicit FaultFiles(store::FileLayer& inner) : inner_(inner) {}

  void failCall(int k) { failAt_ = k; }
  void stopAt(int k) { stopAt_ = k; }
  void killAt(int k) { killAt_ = k; }
  // Called before every call with its name and number.
  void onCall(std::function<void(const std::string&, int)> hook) { hook_ = std::move(hook); }
  // Open modes refused as if the file were read-only (read and lock still work).
  void refuseWrites() { refuseWrites_ = true; }

  int calls() const { return calls_; }
  // The name of the call that was failed, or "", and the path of the file
  // it was on ("" when that file was opened before this layer came in).
  const std::string& failed() const { return failed_; }
  const std::string& failedPath() const { return failedPath_; }

  store::Result<store::FileId> open(const std::string& path, store::OpenMode mode) override;
  store::Status close(store::FileId file) override;
  store::Result<std::size_t> readAt(store::FileId file, std::int64_t offset, void* buffer,
                                    std::size_t size) override;
  store::Status writeAt(store::FileId file, std::int64_t offset, const void* buffer,
                        std::size_t size) override;
  store::Result<std::int64_t> size(store::FileId file) override;
  store::Status truncate(store::FileId file, std::int64_t size) override;
  store::Status sync(store::FileId file) override;
  store::Status syncDirectory(const std::string& dir) override;
  store::Status rename(const std::string& from, const std::string& to) override;
  store::Status remove(const std::string& path) override;
  store::Result<std::vector<std::string>> listFolder(const std::string& dir) override;
  store::Status copyPermissions(store::FileId from, store::FileId to) override;
  store::Result<store::FileOwnership> ownership(store::FileId file) override;
  store::Result<store::FileStamp> stamp(const std::string& path) override;
  store::Status tryLock(store::FileId file, store::LockKind kind) override;

 private:
  // Done, or, when this call is to fail, the failure "injected failure of
  // NAME".
  store::Status pass(const char* name, const std::string& path);
  const std::string& pathOf(store::FileId file) const;

  store::FileLayer& inner_;
  int calls_ = 0, failAt_ = 0, stopAt_ = 0, killAt_ = 0;
  bool refuseWrites_ = false;
  std::string failed_, failedPath_;
  std::map<store::FileId, std::string> paths_;  // the files opened through this layer
  std::function<void(const std::string&, int)> hook_;
};

// Files in memory, with what a power cut would keep: a file's synced bytes,
// and the names that a folder sync has made durable.
class MemoryFiles final : public store::FileLayer {
 public:
  void addFolder(const std::string& dir) { dirs_.insert(dir); }
  // A file whose bytes and name are already on stable storage.
  void put(const std::string& path, const std::string& bytes);
  bool has(const std::string& path) const { return names_.count(path) != 0; }
  std::string bytes(const std::string& path) const;
  std::vector<std::string> names() const;
  // A power cut: every unsynced byte and every unsynced name is lost, and
  // every open file is gone.
  void crash();

  store::Result<store::FileId> open(const std::string& path, store::OpenMode mode) override;
  store::Status close(store::FileId file) override;
  store::Result<std::size_t> readAt(store::FileId file, std::int64_t offset, void* buffer,
                                    std::size_t size) override;
  store::Status writeAt(store::FileId file, std::int64_t offset, const void* buffer,
                        std::size_t size) override;
  store::Result<std::int64_t> size(store::FileId file) override;
  store::Status truncate(store::FileId file, std::int64_t size) override;
  store::Status sync(store::FileId file) override;
  store::Status syncDirectory(const std::string& dir) override;
  store::Status rename(const std::string& from, const std::string& to) override;
  store::Status remove(const std::string& path) override;
  store::Result<std::vector<std::string>> listFolder(const std::string& dir) override;
  store::Status copyPermissions(store::FileId, store::FileId) override { return store::Status(); }
  store::Result<store::FileOwnership> ownership(store::FileId) override {
    store::FileOwnership out;
    out.mode = 0666;
    return out;
  }
  // The inode's address is its number; each write or truncation is a tick
  // of its times.
  store::Result<store::FileStamp> stamp(const std::string& path) override;
  store::Status tryLock(store::FileId, store::LockKind) override { return store::Status(); }

 private:
  struct Inode {
    std::string data, durable;
    std::int64_t writes = 0;
  };
  using Names = std::map<std::string, std::shared_ptr<Inode>>;
  std::shared_ptr<Inode> inodeOf(store::FileId file) const;

  std::set<std::string> dirs_;
  Names names_, durableNames_;
  std::map<store::FileId, std::shared_ptr<Inode>> open_;
  store::FileId next_ = 3;
};

}  // namespace storetest
