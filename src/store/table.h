#pragma once
// A short-lived handle on one table file. Every operation opens the file by
// path, works and closes it, and throws nothing. Rows come through the
// caller's list or visitor; every operation that touches the file says
// whether it could, and why not, in the Status or Result it returns.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/layout.h"
#include "store/row.h"
#include "store/status.h"

namespace store {

struct FieldDef {
  FieldDef(std::string fieldName, int32_t fieldWidth, bool isKey = false)
      : name(std::move(fieldName)), width(fieldWidth), key(isKey) {}
  // A field of the number width holds an unsigned 16-bit number; any other
  // width holds text.
  bool isNumber() const { return width == layout::kNumberWidth; }
  // A number key holds the id the store hands out on append and never
  // rewrites; a text key is written like any other field.
  bool holdsId() const { return key && isNumber(); }
  std::string name;
  int32_t width;
  bool key;
};

class Table {
 public:
  // Reads the header once; never fails: a missing or damaged file gives a
  // handle without fields, and headerStatus() says why.
  explicit Table(std::string path);

  // Why the handle has no fields: done when the header was read (a header
  // may declare none), else notFound, notRegular, notATable, or another
  // code when the file could not be read. Every operation but create and
  // exists fails with it on such a handle: a header that could not be read
  // never passes for a table without records.
  const Status& headerStatus() const { return header_; }

  // Done when the file opens for reading and begins with "AB"; else
  // notFound when no file is there, notRegular or notATable when it holds
  // no table, another code when it could not be read.
  Status exists() const;
  // When the handle was made, a file was in the table's place but held no
  // table: it is no regular file, or does not begin with "AB", or its header
  // is damaged. A file that could not be read (in use, no permission, a
  // read error) is not known to be damaged.
  bool damaged() const { return header_.code() == Code::kNotRegular || header_.code() == Code::kNotATable; }
  // When the handle was made, no file was in the table's place. A file that
  // could not be read is not known to be missing.
  bool missing() const { return header_.code() == Code::kNotFound; }
  // Sum of the field widths; 0 without fields.
  int recordWidth() const;
  // Whole records in the file now; 0 when the header declares no fields of
  // any width.
  Result<long> recordCount() const;

  // Append the matching rows to `rows`, in file order. A failure (the file
  // missing, locked by another program, a read error, a journal that cannot
  // be read) leaves in `rows` what was read before it.
  Status select(RowList& rows, const std::string& field, const std::string& value) const;
  Status selectContaining(RowList& rows, const std::string& field, const std::string& text) const;
  // Whether select would find a record: reads up to the first one, and makes
  // no row. A file that cannot be read is a failure, never a "no".
  Result<bool> contains(const std::string& field, const std::string& value) const;

  // The matching rows one at a time, in file order, each gone when `visit`
  // returns. The matching records are read first, under the lock, in
  // batches of at most 16 MB (a registry's table is read in one), and
  // visited after the lock is let go, so a visitor that waits keeps no
  // writer out. The scan stops when `visit` returns false. A failure when
  // the file could not be read (missing, locked by another program, a read
  // error, a journal that cannot be read).
  using RowVisitor = std::function<bool(const Row&)>;
  Status select(const std::string& field, const std::string& value, const RowVisitor& visit) const;
  Status selectContaining(const std::string& field, const std::string& text, const RowVisitor& visit) const;

  // The same, with each matching record read in place and no row made: for
  // callers that turn records into their own types and take only the
  // fields they need. The records are visited as they are read, under the
  // shared lock, with no copy of them held: a Values visitor runs under the
  // shared lock and must not wait (on output, on a user) nor write to the
  // table; a visitor that may wait takes rows.
  class Values {
   public:
    // The value of the field at `index` (in field order) as a row's cell
    // holds it: a text up to its first zero byte, a number in decimal.
    std::string text(std::size_t index) const;
    // A number field's value, without making its text; 0 for a text field.
    int number(std::size_t index) const;

   private:
    friend class Table;
    Values(const std::vector<FieldDef>& fields, const std::vector<std::size_t>& offsets)
        : fields_(fields), offsets_(offsets) {}
    const std::vector<FieldDef>& fields_;
    const std::vector<std::size_t>& offsets_;
    const unsigned char* record_ = nullptr;
  };
  using ValuesVisitor = std::function<bool(const Values&)>;
  Status selectValues(const std::string& field, const std::string& value, const ValuesVisitor& visit) const;
  Status selectContainingValues(const std::string& field, const std::string& text,
                                const ValuesVisitor& visit) const;

  Status create(const std::vector<FieldDef>& fields);
  // The same, only where no file of that name is there: an existing file,
  // whatever it holds, is left as it is (alreadyThere). Decided under the
  // lock.
  Status createNew(const std::vector<FieldDef>& fields);
  // A new table of these fields holding `rows` in their order, each with
  // the id its row gives for the key, and `counter` as the id the next
  // append hands out: a table carried over from elsewhere, written whole as
  // create writes one, so a crash leaves no file or an empty table, or the
  // whole new one. Only where no file is, or where a table of these fields
  // holds nothing but its header: a table with records or of other fields is
  // left as it is (alreadyThere), a file that is no table too (notATable). A
  // key that is not an id's decimal text ("7", never "07"), an id two rows
  // give, or a value that cannot be written fails the call before anything
  // is written.
  Status createFilled(const std::vector<FieldDef>& fields, const std::vector<Row>& rows,
                      std::uint16_t counter);
  Status append(const Row& row);
  // Appends the rows in their order under one hold of the lock (the
  // caller's WriteScope, or its own): the file ends as appending them one
  // at a time would leave it, byte for byte. A row that cannot be written
  // (a number outside 0 to 65535, no free id) fails the call before any
  // byte is written. Done for no rows.
  Status appendMany(const std::vector<Row>& rows);
  // Writes `counter` as the id the next append hands out, synced: for putting
  // back the counter of appends whose records were removed again. A counter
  // at or below an id a record holds is a damaged one (append still hands
  // out only free ids).
  Status restoreIdCounter(std::uint16_t counter);
  // Rewrites the first record whose field holds the value, keeping its id;
  // noMatch when no record does.
  Status update(const Row& row, const std::string& field, const std::string& value);
  // Removes every record whose field holds the value; done also when none does.
  Status remove(const std::string& field, const std::string& value);
  // Removes, in one pass over the file, every record whose field holds any of
  // the values. The bytes left are those that removing the values one at a
  // time would leave; a pass that fails removes none.
  Status removeAny(const std::string& field, const std::vector<std::string>& values);

  // When the handle was made, a journal was beside the table that no
  // operation plays in (another user's, a hard link, or not written for the
  // table as it is): its path and why. Empty otherwise.
  const std::string& refusedJournal() const { return refusedJournal_; }

  const std::string& path() const { return path_; }
  const std::vector<FieldDef>& fields() const { return fields_; }
  int64_t dataOffset() const { return dataOffset_; }
  int32_t idCounter() const { return idCounter_; }

 private:
  // What a new table may take the place of.
  enum class Replacing { kAnything, kNothing, kAnEmptyTable };
  Status make(const std::vector<FieldDef>& fields, Replacing replacing, std::uint16_t counter,
              const std::vector<unsigned char>& records);
  template <typename Test, typename Visit>
  Status scanRows(const Test& test, const Visit& visit) const;
  template <typename Test>
  Status scanValues(const Test& test, const ValuesVisitor& visit) const;

  std::string path_;
  std::vector<FieldDef> fields_;
  int64_t dataOffset_ = 0;
  int32_t idCounter_ = 0;
  Status header_;
  std::string refusedJournal_;
};

}  // namespace store
