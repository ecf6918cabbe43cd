/*
 * Wraps message handlers so that one flag, m_told, decides whether a failed read raises a box. A
 * box sets the flag, action() clears it before its handler and quietly() sets it, so read() speaks
 * at most once per user action. writeFailed() does not consult the flag.
 */
#include "windows/failure_boxes.h"

#include <string>
#include <utility>

#include "text/cp1251.h"
#include "ui/dialog.h"

ui::MessageMap::Handler FailureBoxes::action(ui::MessageMap::Handler handler) {
  return [this, handler = std::move(handler)] {
    m_told = false;
    handler();
  };
}

ui::MessageMap::Handler FailureBoxes::quietly(ui::MessageMap::Handler handler) {
  return [this, handler = std::move(handler)] {
    // Marked as told beforehand, so read() returns false without a box.
    m_told = true;
    handler();
    // Cleared again so that a later read outside both wrappers can be told.
    m_told = false;
  };
}

bool FailureBoxes::read(const registry::Status& status) {
  if (status.ok()) return true;
  if (!m_told) show("Не удалось прочитать базу", status);
  return false;
}

void FailureBoxes::writeFailed(const registry::Status& failure) {
  show(failure.code() == registry::Code::kUnknownOutcome ? "Изменения могли не сохраниться"
                                                         : "Не удалось сохранить изменения",
       failure);
}

// The reason is the registry's English text, ASCII but for a file name,
// which is already the program's single-byte text.
void FailureBoxes::show(const char* what, const registry::Status& failure) {
  m_told = true;
  const std::string& reason = failure.reason();
  m_owner.MessageBox(text::cp1251(what) + (reason.empty() ? "" : "\n" + reason), text::cp1251("Attention"));
}
