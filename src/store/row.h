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
  int32_t width = 0;
};

class Row {
 public:
  Row() = default;
  // A row of these cells, nothing pending: how a scan hands out a record.
  explicit Row(std::vector<Cell> cells) : cells_(std::move(cells)) {}

  // Opens a cell; the following setValue() completes it.
  Row& add(const std::string& name, int32_t width);
  void setValue(const std::string& value);
  // The first cell of that name, or "Empty". The reference lasts as long as
  // the row is not changed.
  const std::string& get(const std::string& name) const;
  const std::string& get(const char* name) const;
  // Removes every cell; a pending add() stays pending.
  void clearCells();
  const std::vector<Cell>& cells() const { return cells_; }

 private:
  std::vector<Cell> cells_;
  bool hasPending_ = false;
  std::string pendingName_;
  int32_t pendingWidth_ = 0;
};

using RowList = std::vector<Row>;

}  // namespace store
