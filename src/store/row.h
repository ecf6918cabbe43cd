#pragma once
// A record in memory: an ordered list of named text values.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace store {

struct Cell {
  std::string name;
  std::string value;  // numbers as decimal text
};

class Row {
 public:
  // Completes the cell that add() opened.
  class NewCell {
   public:
    void setValue(const std::string& value) { row_.cells_.push_back(Cell{std::move(name_), value}); }

   private:
    friend class Row;
    NewCell(Row& row, std::string name) : row_(row), name_(std::move(name)) {}
    Row& row_;
    std::string name_;
  };

  Row() = default;
  // A row of these cells: how a scan hands out a record.
  explicit Row(std::vector<Cell> cells) : cells_(std::move(cells)) {}

  // A cell, written as one expression: row.add(name, width).setValue(value).
  // The width is the field's, for the reader of the call; the store takes
  // widths from the table's fields.
  NewCell add(const std::string& name, int32_t /*width*/) { return NewCell(*this, name); }
  // The first cell of that name, or "Empty". The reference lasts as long as
  // the row is not changed.
  const std::string& get(const std::string& name) const;
  const std::string& get(const char* name) const;
  const std::vector<Cell>& cells() const { return cells_; }

 private:
  std::vector<Cell> cells_;
};

using RowList = std::vector<Row>;

}  // namespace store
