// Filling a list view from the top, as the car and result lists do with the
// newest row first: the cost per item must not grow with the list.

#include <benchmark/benchmark.h>

#include <string>

#include "ui/dialog.h"
#include "ui/headless/headless.h"

namespace {

void ListViewInsertAtTop(benchmark::State& state) {
  ui::headless::Session session;
  ui::DialogTemplate tmpl{1, "Bench", {0, 0, 100, 100}, "Arial", 10, 0, false, {}};
  ui::CDialog dialog(tmpl);
  ui::ListView* view = dialog.CreateListView(1, {0, 0, 500, 300}, true);
  for (int column = 0; column < 5; ++column) view->InsertColumn(column, "c", 100);
  const int items = static_cast<int>(state.range(0));
  for (auto _ : state) {
    view->DeleteAllItems();
    for (int i = 0; i < items; ++i) {
      view->InsertItem(0, "A123BC");
      for (int column = 1; column < 5; ++column) view->SetItemText(0, column, "some text of a cell");
    }
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ListViewInsertAtTop)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

}  // namespace
