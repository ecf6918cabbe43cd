#include "windows/write_failure.h"

#include "text/cp1251.h"
#include "ui/dialog.h"

void reportWriteFailure(ui::CDialog& dialog) {
  dialog.MessageBox(text::cp1251("Не удалось сохранить изменения"), text::cp1251("Attention"));
}
