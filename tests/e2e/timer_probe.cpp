// Dialogs with timers on the wx backend, so a test sees the ticks come from
// the toolkit's own event loops. The outer dialog's timers are set before
// its run; one of them opens an inner dialog over it, whose timer (set in
// its initialisation) ticks while the outer one's ticks are held; the inner
// dialog ends at its fifth tick, the outer one at its own sixth.
// Prints what it saw; exits 0 when that is so, 1 when not.

#include <algorithm>
#include <cstdio>
#include <functional>

#include "ui/dialog.h"
#include "ui/wx/wx_app.h"

namespace {

constexpr int kOuterTimer = 1, kInnerTimer = 2, kOpenTimer = 3;

ui::DialogTemplate dialogTemplate(const char* caption) {
  return ui::DialogTemplate{1, caption, {0, 0, 120, 40}, "Arial", 10, 0, false, {}};
}

class ProbeDialog : public ui::CDialog {
 public:
  using CDialog::CDialog;
  using CDialog::messageMap;
  std::function<void()> init;

 protected:
  bool OnInitDialog() override {
    if (init) init();
    return CDialog::OnInitDialog();
  }
};

struct Seen {
  int outer = 0, inner = 0;
  int outerWhileInnerOpen = 0;
  int depth = 0, deepest = 0;
  bool innerCoveredOuter = false;
};

void probe(Seen& seen) {
  const ui::DialogTemplate outerTemplate = dialogTemplate("Outer");
  const ui::DialogTemplate innerTemplate = dialogTemplate("Inner");
  ProbeDialog outer(outerTemplate);
  bool innerOpen = false;
  outer.messageMap().onTimer(kOuterTimer, [&] {
    seen.deepest = std::max(seen.deepest, ++seen.depth);
    ++seen.outer;
    if (innerOpen) ++seen.outerWhileInnerOpen;
    if (seen.outer == 6) outer.EndDialog(ui::kIdOk);
    --seen.depth;
  });
  // The inner dialog opens from a timer of its own: GLib does not run a
  // timer again inside its own handler, so the outer timer's handler could
  // not show that its ticks are held.
  outer.messageMap().onTimer(kOpenTimer, [&] {
    outer.KillTimer(kOpenTimer);
    ProbeDialog inner(innerTemplate);
    inner.init = [&] { inner.SetTimer(kInnerTimer, 30); };
    inner.messageMap().onTimer(kInnerTimer, [&] {
      seen.innerCoveredOuter = seen.innerCoveredOuter || outer.IsCovered();
      if (++seen.inner == 5) inner.EndDialog(ui::kIdOk);
    });
    innerOpen = true;
    inner.DoModal();
    innerOpen = false;
  });
  outer.SetTimer(kOuterTimer, 50);
  outer.SetTimer(kOpenTimer, 120);
  outer.DoModal();
}

}  // namespace

int main(int argc, char** argv) {
  Seen seen;
  const int status = ui::wx::runApplication(argc, argv, [&seen] { probe(seen); });
  std::printf(
      "outer ticks %d, inner ticks %d, outer ticks while the inner dialog was open %d, deepest %d, "
      "outer covered %s\n",
      seen.outer, seen.inner, seen.outerWhileInnerOpen, seen.deepest, seen.innerCoveredOuter ? "yes" : "no");
  const bool sound = status == 0 && seen.outer == 6 && seen.inner == 5 && seen.outerWhileInnerOpen == 0 &&
                     seen.deepest == 1 && seen.innerCoveredOuter;
  return sound ? 0 : 1;
}
