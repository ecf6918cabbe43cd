#pragma once
// The window's system menu, where the platform has one.

#include <string>
#include <vector>

namespace ui {

class SystemMenu {
 public:
  struct Item {
    unsigned command;  // 0 for a separator
    std::string text;  // Windows-1251
  };
  void AppendSeparator() { items_.push_back({0, {}}); }
  void AppendItem(unsigned command, const std::string& text) { items_.push_back({command, text}); }
  const std::vector<Item>& items() const { return items_; }

 private:
  std::vector<Item> items_;
};

}  // namespace ui
