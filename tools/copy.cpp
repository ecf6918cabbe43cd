/*
 * Copies one registry into another by way of two bulk changes. Both locations are opened first;
 * the source is then held, checked and read whole, and only after that does the target's change
 * begin, with a load and a commit. The source's change stays open until the copy has ended, and
 * each failure on the way returns a failing status.
 */
#include "copy.h"

#include <iostream>
#include <memory>
#include <string>

#include "check.h"
#include "open_registry.h"
#include "registry/location.h"
#include "registry_folder.h"
#include "verbs.h"

namespace tool {
namespace {

constexpr char kNothingCopied[] = "; nothing copied";

// A folder named as a registry: there, and not the folder above one.
bool folderFits(const std::string& location) {
  // Only folders are looked at on disk; a server's location passes straight away.
  return registry::namesServer(location) ||
         !(noSuchFolder(location, kNothingCopied) || namesTheFolderAboveDatas(location));
}

// The registry held for the copy, and read whole once check found it clean:
// a folder's files and records, a server's records.
registry::Result<registry::Contents> readClean(registry::BulkChange& bulk, const std::string& location,
                                               const std::string& shown) {
  const bool folder = !registry::namesServer(location);
  Report findings;
  if (folder) findings = checkFolder(location);  // under the hold: what it sees is what is read
  registry::Result<registry::Contents> contents = bulk.read();
  // A server is checked on the contents just read. If the read failed there is nothing to check:
  // the findings stay empty and the failed result is returned below.
  if (contents && !folder) findings = checkContents(*contents);
  if (findings.faultless()) return contents;
  std::cerr << findings.text();
  return registry::Status::failure(shown + ": check finds the faults above in it");
}

int copy(const std::string& from, const std::string& to) {
  if (!folderFits(from) || !folderFits(to)) return kFailed;
  const std::unique_ptr<registry::Registry> source = openRegistry(from, kNothingCopied);
  if (!source) return kFailed;
  const std::unique_ptr<registry::Registry> target = openRegistry(to, kNothingCopied);
  if (!target) return kFailed;

  registry::Result<std::unique_ptr<registry::BulkChange>> reading = source->beginBulk();
  if (!reading) return registryFailure(reading.status(), kNothingCopied);
  const registry::Result<registry::Contents> contents = readClean(**reading, from, source->location());
  if (!contents) return registryFailure(contents.status(), kNothingCopied);

  // Begun this late so that a source with faults is turned down before a change of the target is
  // opened.
  registry::Result<std::unique_ptr<registry::BulkChange>> writing = target->beginBulk();
  if (!writing) return registryFailure(writing.status(), kNothingCopied);
  registry::Status written = (*writing)->load(*contents);
  // Commit only follows a load that succeeded; otherwise `written` keeps the load's failure for
  // the message.
  if (written) written = (*writing)->commit();
  if (!written) {
    // With an unknown outcome the message must not claim that nothing was copied, so it sends the
    // user to check instead.
    const bool undone = written.code() != registry::Code::kUnknownOutcome;
    return registryFailure(written,
                           undone ? std::string(kNothingCopied)
                                  : "; what was written could not all be taken back: carbook-tool check " +
                                        target->location() + " tells what is there");
  }
  std::cout << "copied " << contents->districts.size() << " districts, " << contents->stations.size()
            << " stations, " << contents->models.size() << " models, " << contents->cars.size()
            << " cars from " << source->location() << " to " << target->location() << "\n";
  return kOk;
}

}  // namespace

// Operand 0 is the verb. Both locations are read without a test, so the count of operands must be
// settled before this call.
int runCopy(const Args& args) {
  return copy(args.operands[1], args.operands[2]);
}

}  // namespace tool
