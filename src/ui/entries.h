#pragma once
// The entries of a combo or list box, up to the format's 65,535 and more:
// kept in blocks of a few hundred, so a sorted insert moves a block's
// entries, not all of them, and a fill of n entries costs n log n. A
// block holds its entries' texts one after another, so an entry costs its
// bytes and an offset, not a string of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Entries {
 public:
  // Inserts the text at the end, or for a sorted control at its collation
  // place after the entries equal to it; returns its index.
  int insert(std::string_view text, bool sorted);
  // 0 <= index < size().
  void erase(int index);
  void clear();
  int size() const { return size_; }
  // 0 <= index < size(). Valid until the entries change.
  std::string_view at(int index) const;
  // The first entry from the top that begins with `prefix`, letters folded
  // as the sort order folds them; -1 when none does.
  int firstStartingWith(std::string_view prefix) const;
  // Changes with every insert, erase and clear: a view compares it with
  // the one it shows instead of every entry.
  unsigned revision() const { return revision_; }

 private:
  class Block {
   public:
    std::size_t size() const { return ends_.size(); }
    std::string_view at(std::size_t i) const;
    std::string_view last() const { return at(size() - 1); }
    void insert(std::size_t i, std::string_view text);
    void erase(std::size_t i);
    // Moves the entries from `i` on into a block of their own.
    Block split(std::size_t i);

   private:
    std::size_t begin(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }
    std::string texts_;
    std::vector<std::uint32_t> ends_;  // where each entry's text ends in texts_
  };
  struct Place {
    std::size_t block;
    std::size_t offset;
  };
  Place locate(int index) const;
  void recount();

  std::vector<Block> blocks_;
  std::vector<int> starts_;  // the index of each block's first entry
  int size_ = 0;
  unsigned revision_ = 0;
};

}  // namespace ui
