#include "windows/write_failure.h"

#include <string>

#include "text/cp1251.h"
#include "ui/dialog.h"

// The reason is the store's English text, ASCII but for a file name, which
// is already the program's single-byte text.
void reportWriteFailure(ui::CDialog& dialog, const registry::Status& failure) {
  const std::string& reason = failure.reason();
  dialog.MessageBox(text::cp1251("Не удалось сохранить изменения") + (reason.empty() ? "" : "\n" + reason),
                    text::cp1251("Attention"));
}
