#pragma once
// What another workstation changed shows by itself: a window asks the
// registry four times a second whether someone else changed it, and reads
// its lists again when so.
//
// One registry answers "changed" once per change, so only one window may
// ask at a time: the topmost, since a covered dialog gets no ticks. A change
// one window took is seen by every other window of this program at its next
// tick (a window under a reference list reads it when the list closes), and
// so is the connection coming back, after which every list is read again:
// what was sent meanwhile is lost.

#include "registry/status.h"

namespace ui {
class CDialog;
}

class LiveRefresh {
 public:
  // The dialog's timer id for the ticks.
  static constexpr int kTimer = 0x4C49;
  static constexpr int kPeriodMs = 250;

  enum class Found {
    kNothing,  // nothing new since this window last read
    kChange,   // another program changed the registry: read the lists again
    kLost,     // the registry cannot be asked (told once until it can)
    kBack,     // it can be asked again: read the lists again
  };

  LiveRefresh() = default;
  ~LiveRefresh();
  LiveRefresh(const LiveRefresh&) = delete;
  LiveRefresh& operator=(const LiveRefresh&) = delete;

  // Starts the ticks of `dialog` (in its OnInitDialog, before it reads).
  void start(ui::CDialog& dialog);
  // One tick's question.
  Found poll();
  // Why the registry could not be asked, after kLost.
  const registry::Status& failure() const { return m_failure; }

 private:
  bool m_started = false;
  bool m_lost = false;
  long m_seen = 0;
  registry::Status m_failure;
};
