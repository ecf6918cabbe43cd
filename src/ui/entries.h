#pragma once
// The entries of a combo or list box, up to the format's 65,535 and more:
// kept in blocks of a few hundred, so a sorted insert moves a block's
// entries, not all of them, and a fill of n entries costs n log n.

#include <string>
#include <vector>

namespace ui {

class Entries {
 public:
  // Inserts the text at the end, or for a sorted control at its collation
  // place after the entries equal to it; returns its index.
  int insert(const std::string& text, bool sorted);
  // 0 <= index < size().
  void erase(int index);
  void clear();
  int size() const { return size_; }
  // 0 <= index < size().
  const std::string& at(int index) const;
  // The first entry from the top that begins with `prefix`, letters folded
  // as the sort order folds them; -1 when none does.
  int firstStartingWith(const std::string& prefix) const;
  // Changes with every insert, erase and clear: a view compares it with
  // the one it shows instead of every entry.
  unsigned revision() const { return revision_; }

 private:
  struct Place {
    std::size_t block;
    std::size_t offset;
  };
  Place locate(int index) const;
  void recount();

  std::vector<std::vector<std::string>> blocks_;
  std::vector<int> starts_;  // the index of each block's first entry
  int size_ = 0;
  unsigned revision_ = 0;
};

}  // namespace ui
