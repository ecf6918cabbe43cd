#include "output_file.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "registry/schema.h"
#include "store/file_layer.h"
#include "store/table_io.h"
#include "verbs.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

// One file by two names: the same file when both are there (through any
// link), else the same path once links and dots are resolved.
bool samePlace(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  std::error_code ea, eb;
  const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}

// "FILE.<16 hex digits>.export-tmp", a new name at each call.
std::string temporaryName(const std::string& file) {
  static std::mt19937_64 random{std::random_device{}()};
  static const char kDigits[] = "0123456789abcdef";
  std::uint64_t bits = random();
  std::string tag;
  for (int i = 0; i < 16; ++i, bits >>= 4) tag += kDigits[bits & 0xF];
  return file + "." + tag + ".export-tmp";
}

// A FIFO or a device takes the text as a stream. Opened to append, so that
// a regular file put in its place meanwhile is never emptied.
int writeStream(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) return failure(file, "cannot be written");
  return kOk;
}

int replaceWhole(const std::string& file, const std::string& text) {
  store::FileLayer& files = store::fileLayer();
  std::string temporary;
  store::io::File out;
  store::Status made;
  // A name already there (planted or not) is never reused: another is drawn.
  for (int attempt = 0; attempt < 8 && !out.isOpen(); ++attempt) {
    temporary = temporaryName(file);
    made = out.open(temporary, store::OpenMode::kCreateNew);
    if (!made && made.code() != store::Code::kAlreadyThere) break;
  }
  if (!out.isOpen()) return failure(file, "cannot be written: " + made.reason());
  store::io::Sink sink(out.id());
  store::Status written = sink.put(text.data(), text.size());
  if (written) written = sink.flush();
  if (written) written = files.sync(out.id());
  if (written) written = files.copyPermissions(store::kNoFile, out.id());
  const store::Status closed = out.close();
  if (written) written = closed;
  if (written) written = files.rename(temporary, file);
  if (written) return kOk;
  static_cast<void>(files.remove(temporary));  // the failure told is the write's
  return failure(file, "cannot be written: " + written.reason());
}

}  // namespace

bool isRegistryFile(const std::string& file, const std::string& dir) {
  for (const registry::TableSchema* schema : {&registry::districtsTable(), &registry::stationsTable(),
                                              &registry::modelsTable(), &registry::carsTable()}) {
    const std::string table = schema->pathIn(dir);
    const store::io::SidePaths side = store::io::sidePaths(table);
    for (const std::string& path : {table, side.lock, side.journal})
      if (samePlace(file, path)) return true;
  }
  return false;
}

int writeOutputFile(const std::string& file, const std::string& text) {
  std::error_code ec;
  // Through links: -o /dev/stdout writes to the pipe or terminal behind it.
  const fs::file_status status = fs::status(file, ec);
  switch (status.type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular:
      return replaceWhole(file, text);
    case fs::file_type::directory:
      return failure(file, "is a folder");
    case fs::file_type::fifo:
    case fs::file_type::character:
      return writeStream(file, text);
    default:
      if (ec) return failure(file, "cannot be written: " + ec.message());
      return failure(file, "is no regular file, FIFO or character device");
  }
}

}  // namespace tool
