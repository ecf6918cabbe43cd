/*
 * Adds, finds and removes entries by a list-wide index over blocks that each hold a stretch of the
 * list in order. starts_ runs parallel to blocks_ and turns an index into a block and an offset,
 * so a change to the blocks must bring it up to date before the next lookup. A block that outgrows
 * the limit is split, and one that becomes empty is removed.
 */
#include "ui/entries.h"

#include <algorithm>

#include "text/compare.h"

namespace ui {

namespace {

// A block splits in two past this many entries.
constexpr std::size_t kBlockLimit = 512;

}  // namespace

std::string_view Entries::Block::at(std::size_t i) const {
  return std::string_view(texts_).substr(begin(i), ends_[i] - begin(i));
}

void Entries::Block::insert(std::size_t i, std::string_view text) {
  const std::size_t at = begin(i);
  texts_.insert(at, text);
  const auto length = static_cast<std::uint32_t>(text.size());
  // The new end starts out as the entry's beginning, and the loop then adds the length to it and
  // to those after it: ends {3, 5} with "xy" put in at 1 become {3, 3, 5}, then {3, 5, 7}.
  ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(i), static_cast<std::uint32_t>(at));
  for (std::size_t j = i; j < ends_.size(); ++j) ends_[j] += length;
}

void Entries::Block::erase(std::size_t i) {
  const std::size_t at = begin(i);
  const std::uint32_t length = ends_[i] - static_cast<std::uint32_t>(at);
  texts_.erase(at, length);
  ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(i));
  for (std::size_t j = i; j < ends_.size(); ++j) ends_[j] -= length;
}

Entries::Block Entries::Block::split(std::size_t i) {
  Block upper;
  const std::size_t from = begin(i);
  upper.texts_.assign(texts_, from);
  for (std::size_t j = i; j < ends_.size(); ++j)
    upper.ends_.push_back(ends_[j] - static_cast<std::uint32_t>(from));
  texts_.resize(from);
  texts_.shrink_to_fit();
  ends_.resize(i);
  ends_.shrink_to_fit();
  return upper;
}

int Entries::insert(std::string_view text, bool sorted) {
  ++revision_;
  if (blocks_.empty()) {
    blocks_.emplace_back();
    starts_.push_back(0);
  }
  // An unsorted insert goes to the end of the last block; a sorted one falls back to this block
  // when no block's last entry sorts after the text.
  std::size_t block = blocks_.size() - 1;
  std::size_t offset = blocks_[block].size();
  if (sorted) {
    // The first block whose last entry sorts after the text; within it, the
    // place after the entries equal to it.
    auto found = std::upper_bound(
        blocks_.begin(), blocks_.end(), text,
        [](std::string_view t, const Block& b) { return b.size() > 0 && text::collate(t, b.last()) < 0; });
    if (found != blocks_.end()) block = static_cast<std::size_t>(found - blocks_.begin());
    const Block& entries = blocks_[block];
    std::size_t low = 0, high = entries.size();
    while (low < high) {
      const std::size_t middle = (low + high) / 2;
      if (text::collate(text, entries.at(middle)) < 0)
        high = middle;
      else
        low = middle + 1;
    }
    offset = low;
  }
  Block& entries = blocks_[block];
  entries.insert(offset, text);
  // Taken before a possible split, which moves entries between blocks but changes no index.
  const int index = starts_[block] + static_cast<int>(offset);
  ++size_;
  if (entries.size() > kBlockLimit) {
    Block upper = entries.split(kBlockLimit / 2);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
    // The 0 just keeps starts_ as long as blocks_; recount() fills in the real value. A block of
    // 513 entries splits into 256 and 257.
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(block) + 1, 0);
    recount();
  } else {
    for (std::size_t b = block + 1; b < starts_.size(); ++b) ++starts_[b];
  }
  return index;
}

void Entries::erase(int index) {
  ++revision_;
  const Place at = locate(index);
  Block& entries = blocks_[at.block];
  entries.erase(at.offset);
  if (entries.size() == 0) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(at.block));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(at.block));
  }
  --size_;
  recount();
}

void Entries::clear() {
  ++revision_;
  blocks_.clear();
  starts_.clear();
  size_ = 0;
}

std::string_view Entries::at(int index) const {
  const Place p = locate(index);
  return blocks_[p.block].at(p.offset);
}

int Entries::firstStartingWith(std::string_view prefix) const {
  int index = 0;
  for (const Block& entries : blocks_) {
    for (std::size_t i = 0; i < entries.size(); ++i, ++index)
      if (text::startsWithFolded(entries.at(i), prefix)) return index;
  }
  return -1;
}

// Starts {0, 256} and index 300 give block 1, offset 44. A negative index would step before the
// first block, so callers must keep to 0 <= index < size().
Entries::Place Entries::locate(int index) const {
  // The last block that starts at or before the index.
  const auto found = std::upper_bound(starts_.begin(), starts_.end(), index) - 1;
  const auto block = static_cast<std::size_t>(found - starts_.begin());
  return {block, static_cast<std::size_t>(index - *found)};
}

void Entries::recount() {
  int start = 0;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    starts_[b] = start;
    start += static_cast<int>(blocks_[b].size());
  }
}

}  // namespace ui
