/*
 * Asks the backend to open the help file and turns each of the two failures into its own box, so
 * the user learns whether the file or its viewer is missing.
 */
#include "windows/help.h"

#include "text/cp1251.h"
#include "ui/backend.h"
#include "ui/dialog.h"

void showHelp(ui::CDialog& owner) {
  switch (ui::backend().openDocument(kHelpFile)) {
    case ui::OpenResult::kOpened:
      break;
    case ui::OpenResult::kNoFile:
      owner.MessageBox(text::cp1251("Не найден файл справки Help.chm"), text::cp1251("Attention"));
      break;
    case ui::OpenResult::kNoViewer:
      owner.MessageBox(text::cp1251("Не найдена программа для просмотра справки Help.chm"),
                       text::cp1251("Attention"));
      break;
  }
}
