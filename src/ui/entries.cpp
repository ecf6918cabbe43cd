#include "ui/entries.h"

#include <algorithm>

#include "text/compare.h"

namespace ui {

namespace {

// A block splits in two past this size.
constexpr std::size_t kBlockLimit = 512;

bool before(const std::string& a, const std::string& b) {
  return text::collate(a, b) < 0;
}

}  // namespace

int Entries::insert(const std::string& text, bool sorted) {
  ++revision_;
  if (blocks_.empty()) {
    blocks_.push_back({text});
    starts_.push_back(0);
    size_ = 1;
    return 0;
  }
  std::size_t block = blocks_.size() - 1;
  std::size_t offset = blocks_[block].size();
  if (sorted) {
    // The first block whose last entry sorts after the text; upper_bound
    // within it puts the text after the entries equal to it.
    auto found = std::upper_bound(
        blocks_.begin(), blocks_.end(), text,
        [](const std::string& t, const std::vector<std::string>& b) { return before(t, b.back()); });
    if (found != blocks_.end()) block = static_cast<std::size_t>(found - blocks_.begin());
    auto& entries = blocks_[block];
    offset = static_cast<std::size_t>(std::upper_bound(entries.begin(), entries.end(), text, before) -
                                      entries.begin());
  }
  auto& entries = blocks_[block];
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(offset), text);
  const int index = starts_[block] + static_cast<int>(offset);
  ++size_;
  if (entries.size() > kBlockLimit) {
    std::vector<std::string> upper(std::make_move_iterator(entries.begin() + kBlockLimit / 2),
                                   std::make_move_iterator(entries.end()));
    entries.resize(kBlockLimit / 2);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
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
  auto& entries = blocks_[at.block];
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at.offset));
  if (entries.empty()) {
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

const std::string& Entries::at(int index) const {
  const Place p = locate(index);
  return blocks_[p.block][p.offset];
}

int Entries::firstStartingWith(const std::string& prefix) const {
  int index = 0;
  for (const auto& entries : blocks_) {
    for (const auto& entry : entries) {
      if (text::startsWithFolded(entry, prefix)) return index;
      ++index;
    }
  }
  return -1;
}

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
