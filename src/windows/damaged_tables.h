#pragma once

namespace ui {
class CDialog;
}

// Names, in one box, every table file that is there but is not the
// registry's table (no regular file, no "AB", a damaged header, another
// layout). The windows neither read such a file into their lists nor write
// it; this box is how the user learns why its records are not shown. Shows
// nothing when every table is sound or missing.
void reportDamagedTables(ui::CDialog& dialog);
