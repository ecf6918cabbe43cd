#include "windows/live_refresh.h"

#include "registry/registry.h"
#include "ui/dialog.h"

namespace {

// What the windows of this program learnt from the registry, shared since
// one answer is given once.
struct Shared {
  int pollers = 0;
  long changes = 0;  // changes taken, and returns of the connection
  bool lost = false;
};

Shared& shared() {
  static Shared state;
  return state;
}

}  // namespace

LiveRefresh::~LiveRefresh() {
  if (m_started) --shared().pollers;
}

void LiveRefresh::start(ui::CDialog& dialog) {
  Shared& state = shared();
  if (!m_started) {
    m_started = true;
    if (state.pollers++ == 0) {
      // The first window starts the registry's watch; what it answers now
      // is read by the window's own start anyway.
      state = Shared{1};
      static_cast<void>(registry::current().changedElsewhere());
    }
  }
  m_seen = state.changes;
  m_lost = state.lost;
  dialog.SetTimer(kTimer, kPeriodMs);
}

LiveRefresh::Found LiveRefresh::poll() {
  Shared& state = shared();
  const registry::Result<bool> changed = registry::current().changedElsewhere();
  if (!changed.ok()) {
    state.lost = true;
    m_failure = changed.status();
    if (m_lost) return Found::kNothing;
    m_lost = true;
    return Found::kLost;
  }
  if (state.lost) {
    state.lost = false;
    ++state.changes;
  }
  if (*changed) ++state.changes;
  const bool wasLost = m_lost;
  m_lost = false;
  if (state.changes == m_seen && !wasLost) return Found::kNothing;
  m_seen = state.changes;
  return wasLost ? Found::kBack : Found::kChange;
}
