/*
 * Keeps one list of open dialogs and boxes, oldest first, shared by the whole program. Opening
 * appends and closing erases from wherever the entry stands, so position alone tells what covers
 * what.
 */
#include "ui/open_windows.h"

#include <algorithm>

namespace ui::open_windows {
namespace {

// One open window: a dialog, or a box (dialog null, known by its Box).
struct Layer {
  CDialog* dialog;
  const Box* box;
};

std::vector<Layer>& layers() {
  static std::vector<Layer> open;
  return open;
}

std::vector<Layer>::iterator find(const CDialog& dialog) {
  return std::find_if(layers().begin(), layers().end(),
                      [&dialog](const Layer& layer) { return layer.dialog == &dialog; });
}

}  // namespace

Box::Box() {
  layers().push_back({nullptr, this});
}

Box::~Box() {
  auto& open = layers();
  // The constructor added this entry and close() matches only dialogs, so the search finds it;
  // erase must not be given end().
  open.erase(
      std::find_if(open.begin(), open.end(), [this](const Layer& layer) { return layer.box == this; }));
}

void open(CDialog& dialog) {
  if (!isOpen(dialog)) layers().push_back({&dialog, nullptr});
}

void close(const CDialog& dialog) {
  auto it = find(dialog);
  if (it != layers().end()) layers().erase(it);
}

bool isOpen(const CDialog& dialog) {
  return find(dialog) != layers().end();
}

bool isCovered(const CDialog& dialog) {
  auto it = find(dialog);
  // With A then B open, A is covered and B, the last, is not. The first test keeps end() from
  // being advanced.
  return it != layers().end() && it + 1 != layers().end();
}

std::vector<CDialog*> dialogs() {
  std::vector<CDialog*> out;
  for (const Layer& layer : layers())
    if (layer.dialog != nullptr) out.push_back(layer.dialog);
  return out;
}

}  // namespace ui::open_windows
