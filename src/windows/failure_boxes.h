#pragma once
// How a window tells what the registry could not do: a box owned by the
// window, caption "Attention", what failed on the first line and the
// registry's reason on the second. One user action may meet many failures
// of one cause (every read of a reload, when the server is gone or another
// program holds a table past the wait); the first is told, and the reads
// after it in the same action fail quietly.

#include "registry/status.h"
#include "ui/message_map.h"

namespace ui {
class CDialog;
}

class FailureBoxes {
 public:
  explicit FailureBoxes(ui::CDialog& owner) : m_owner(owner) {}

  // `handler` run as one user action: the failures it meets are told anew.
  // The dialog's start is an action of its own.
  ui::MessageMap::Handler action(ui::MessageMap::Handler handler);
  // `handler` run as the program's own, not the user's: the failures it
  // meets are told by no box (a window reading what others changed says
  // what it could not read on the window itself).
  ui::MessageMap::Handler quietly(ui::MessageMap::Handler handler);

  // Whether a read gave its value. When it did not, its failure is told,
  // unless this action told one already; the caller then leaves what the
  // window shows as it was.
  bool read(const registry::Status& status);
  template <class T>
  bool read(const registry::Result<T>& result) {
    return read(result.status());
  }

  // A change that was not stored, or that may or may not have been (the
  // connection was lost before its commit was confirmed): always told. The
  // caller reads its lists again.
  void writeFailed(const registry::Status& failure);

 private:
  void show(const char* what, const registry::Status& failure);

  ui::CDialog& m_owner;
  bool m_told = false;
};
